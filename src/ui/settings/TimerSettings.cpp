/*
 * Builds the Timer pane's sections in order: durations with preset chips and number fields, the
 * automatic-start switches, the two symbol rows, and the style choice over a still preview face.
 * Each control goes through a binding made from an AppSettings getter, setter and change signal,
 * so the pane writes settings directly and redraws from their change signals. Connections to
 * settings use the widget they update as context, so they end with that widget rather than with
 * the pane. The preview is rebuilt from fixed sample values plus the current style and cycle
 * length whenever either of those changes.
 */
#include "TimerSettings.h"

#include "NumberField.h"
#include "settings/AppSettings.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/timer/PresetChips.h"
#include "ui/timer/SymbolPickerButton.h"
#include "ui/timer/TimerFace.h"

#include <QHBoxLayout>

namespace pendril {

namespace {

// The unit after the three phase-length fields; the cycle field shows "sessions" instead.
const QString minutesUnit = QStringLiteral("min");

} // namespace

TimerSettings::TimerSettings(AppSettings& settings, QWidget* parent)
    : SettingsForm(parent)
{
    FormSection* durations = addSection(QStringLiteral("Durations"));
    m_presets = new PresetChips(12);
    durations->addLabeled(QStringLiteral("Presets"), {m_presets});
    // The connections to the settings capture only the widgets they update: a field that
    // commits while the pane is taken down must not reach into the half-destroyed pane.
    const auto showPreset = [presets = m_presets, &settings] {
        presets->setActive(settings.activePreset());
    };
    showPreset();
    // This handler only applies the preset; it does not mark the chip itself. The highlight comes
    // from showPreset when the minute settings report a change.
    connect(m_presets, &PresetChips::selected, m_presets,
            [&settings](const DurationPreset& preset) { settings.apply(preset); });
    // Each of the three phase-length signals re-marks the active chip, so editing a field by hand
    // moves the highlight too. The cycle length is not connected here.
    for (const auto changed :
         {&AppSettings::focusMinutesChanged, &AppSettings::shortBreakMinutesChanged,
          &AppSettings::longBreakMinutesChanged}) {
        connect(&settings, changed, m_presets, showPreset);
    }

    // Adds a labelled NumberField to the Durations section and returns it so the pane can keep the
    // pointer. The minimum and maximum are handed to the field as its range.
    const auto addNumber = [durations](const QString& title, const Binding<qint64>& binding,
                                       qint64 minimum, qint64 maximum, const QString& unit) {
        auto* field = new NumberField(title, binding, minimum, maximum, unit);
        durations->addLabeled(title, {field});
        return field;
    };
    m_focus = addNumber(QStringLiteral("Focus"),
                        bind(settings, &AppSettings::focusMinutes, &AppSettings::setFocusMinutes,
                             &AppSettings::focusMinutesChanged),
                        1, 120, minutesUnit);
    m_shortBreak =
        addNumber(QStringLiteral("Short break"),
                  bind(settings, &AppSettings::shortBreakMinutes,
                       &AppSettings::setShortBreakMinutes, &AppSettings::shortBreakMinutesChanged),
                  1, 60, minutesUnit);
    m_longBreak =
        addNumber(QStringLiteral("Long break"),
                  bind(settings, &AppSettings::longBreakMinutes, &AppSettings::setLongBreakMinutes,
                       &AppSettings::longBreakMinutesChanged),
                  1, 60, minutesUnit);
    m_cycle = addNumber(QStringLiteral("Long break after"),
                        bind(settings, &AppSettings::sessionsBeforeLongBreak,
                             &AppSettings::setSessionsBeforeLongBreak,
                             &AppSettings::sessionsBeforeLongBreakChanged),
                        2, 8, QStringLiteral("sessions"));

    // The switches are not kept in members; their bindings alone tie them to the settings.
    FormSection* flow = addSection(QStringLiteral("Flow"));
    flow->addSwitch(QStringLiteral("Start breaks automatically"),
                    bind(settings, &AppSettings::autoStartBreaks, &AppSettings::setAutoStartBreaks,
                         &AppSettings::autoStartBreaksChanged));
    flow->addSwitch(QStringLiteral("Start focus sessions automatically"),
                    bind(settings, &AppSettings::autoStartFocus, &AppSettings::setAutoStartFocus,
                         &AppSettings::autoStartFocusChanged));

    FormSection* icon = addSection(QStringLiteral("Icon"),
                                   QStringLiteral("The small symbol above the time. You can also "
                                                  "click it in the timer to change it."));
    m_focusSymbol =
        addSymbolRow(*icon, QStringLiteral("Focus"), QStringLiteral("Focus icon"),
                     bind(settings, &AppSettings::focusSymbol, &AppSettings::setFocusSymbol,
                          &AppSettings::focusSymbolChanged));
    m_breakSymbol =
        addSymbolRow(*icon, QStringLiteral("Breaks"), QStringLiteral("Break icon"),
                     bind(settings, &AppSettings::breakSymbol, &AppSettings::setBreakSymbol,
                          &AppSettings::breakSymbolChanged));

    FormSection* style = addSection(QStringLiteral("Style"));
    // The segmented control that addSegmented returns is kept as m_style. Each option pairs a
    // TimerStyle with its label.
    m_style =
        style->addSegmented(QStringLiteral("Timer style"),
                            QList<FormOption<TimerStyle>>{
                                {TimerStyle::ring, QStringLiteral("Ring")},
                                {TimerStyle::bar, QStringLiteral("Bar")},
                                {TimerStyle::minimal, QStringLiteral("Minimal")},
                            },
                            bind(settings, &AppSettings::timerStyle, &AppSettings::setTimerStyle,
                                 &AppSettings::timerStyleChanged));
    // The preview sits in a row widget of its own so it can be centred horizontally, with 6 px
    // above and below.
    auto* previewRow = new QWidget;
    auto* previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(0, 6, 0, 6);
    m_preview = new TimerFace(settings, previewRow);
    // A still picture: it takes no clicks, so its clock and glyph cannot be edited here.
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A still picture: nothing in it is a stop for Tab either.
    // To a screen reader one picture, not a clock with a time left that is not real.
    AccessibleTraits::attach(*m_preview,
                             {.role = QAccessible::Graphic,
                              .name = [] { return QStringLiteral("Timer style preview"); },
                              .leaf = [] { return true; }});
    previewLayout->addWidget(m_preview, 0, Qt::AlignHCenter);
    style->addWidget(previewRow);
    // Like showPreset, it captures only the preview and the settings. findChildren searches
    // recursively, so nested parts of the face lose Tab focus as well.
    const auto showPreview = [preview = m_preview, &settings] {
        preview->setValues(previewValues(settings));
        // A still picture: nothing in it is a stop for Tab either (the clock makes itself one
        // again with each new value).
        preview->setFocusPolicy(Qt::NoFocus);
        for (QWidget* part : preview->findChildren<QWidget*>()) {
            part->setFocusPolicy(Qt::NoFocus);
        }
    };
    // Called once here because the connections below fire only on later changes.
    showPreview();
    connect(&settings, &AppSettings::timerStyleChanged, m_preview, showPreview);
    // The style and the cycle length are the only settings previewValues reads, so these two
    // signals keep the picture current.
    connect(&settings, &AppSettings::sessionsBeforeLongBreakChanged, m_preview, showPreview);
}

// Creates a symbol button that shows the binding's current value, writes the user's pick back, and
// follows later changes of the setting.
SymbolPickerButton* TimerSettings::addSymbolRow(FormSection& section, const QString& label,
                                                const QString& pickerName,
                                                const Binding<QString>& binding)
{
    auto* button = new SymbolPickerButton;
    button->setPickerName(pickerName);
    // While the selection is set from the setting, the button emits nothing. This keeps a setting
    // change from echoing back through picked.
    const auto show = [button, binding] {
        const QSignalBlocker blocker(button);
        button->setSelection(binding.get());
    };
    show();
    // The lambda captures a copy of the binding, since the reference parameter does not outlive
    // this call.
    connect(button, &SymbolPickerButton::picked, button,
            [binding](const QString& name) { binding.set(name); });
    binding.follow(button, show);
    section.addLabeled(label, {button});
    return button;
}

// Everything except the style and the cycle length is fixed, so the picture changes only when
// those two settings do.
TimerFaceValues TimerSettings::previewValues(const AppSettings& settings)
{
    TimerFaceValues values;
    values.style = settings.timerStyle();
    values.remaining = previewRemaining;
    values.progress = previewProgress;
    values.phase = Phase::focus;
    values.isRunning = false;
    values.isPaused = false;
    values.cyclePosition = previewCyclePosition;
    values.cycleLength = settings.sessionsBeforeLongBreak();
    return values;
}

} // namespace pendril
