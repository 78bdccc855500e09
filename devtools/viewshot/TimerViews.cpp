// The timer face and its settings controls, with the timer states worth looking at as fixtures.

#include "ViewRegistry.h"
#include "core/records/DurationPreset.h"
#include "core/storage/Defaults.h"
#include "core/storage/MemoryDefaults.h"
#include "settings/AppSettings.h"
#include "ui/look/ThemeForeground.h"
#include "ui/timer/PresetChips.h"
#include "ui/timer/SymbolGrid.h"
#include "ui/timer/SymbolPickerButton.h"
#include "ui/timer/TimerFace.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace pendril::viewshot {

namespace {

// A face with the settings it reads, kept alive as long as the view.
class FaceHost : public QWidget {
public:
    FaceHost()
        : m_settings(m_defaults)
        , m_face(new TimerFace(m_settings, this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(m_face, 0, Qt::AlignVCenter);
    }

    TimerFace& face() { return *m_face; }

private:
    MemoryDefaults m_defaults;
    AppSettings m_settings;
    TimerFace* m_face;
};

// "ring-running", "bar-paused", "minimal-idle" and so on: a look and a timer state. The preview
// is the timer settings' still copy: 14:32 left, 42 % done, the second session, not editable.
TimerFaceValues faceValues(const QString& fixture)
{
    TimerFaceValues values;
    values.cyclePosition = 2;
    values.cycleLength = 4;
    if (fixture == QLatin1String("preview")) {
        values.remaining = 872;
        values.progress = 0.42;
        return values;
    }
    const QStringList parts = fixture.split(QLatin1Char('-'));
    values.style = optionFromRawValue<TimerStyle>(parts.value(0)).value_or(TimerStyle::ring);
    const QString state = parts.value(1);
    values.remaining = 15 * 60;
    if (state == QLatin1String("idle")) {
        values.remaining = 25 * 60;
        values.onEditMinutes = [](qint64) {};
    } else {
        values.progress = 0.4;
        values.isRunning = state == QLatin1String("running");
        values.isPaused = state == QLatin1String("paused");
    }
    if (parts.value(2) == QLatin1String("break")) {
        values.phase = Phase::shortBreak;
        values.remaining = 3 * 60;
        values.progress = 0.4;
    }
    return values;
}

QWidget* face(const ViewContext& context, const QString& fixture)
{
    auto* host = new FaceHost;
    host->face().setReduceMotion(context.motion != nullptr && context.motion->reduceMotion());
    host->face().setValues(faceValues(fixture));
    return host;
}

QWidget* symbolGrid(const QString& fixture)
{
    // As the phase glyph's popover shows it: heading, then the grid.
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("FOCUS ICON"), panel);
    sectionLabel(*heading);
    layout->addWidget(heading);
    auto* grid = new SymbolGrid(panel);
    grid->setSelection(fixture == QLatin1String("none") ? QString() : fixture);
    layout->addWidget(grid);
    return panel;
}

QWidget* symbolPicker()
{
    // The timer settings' two rows: a chosen symbol and none.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* focus = new SymbolPickerButton(row);
    focus->setSelection(QStringLiteral("leaf"));
    auto* none = new SymbolPickerButton(row);
    layout->addWidget(focus);
    layout->addWidget(none);
    layout->addStretch();
    return row;
}

QWidget* presetChips(const QString& fixture)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* chips = new PresetChips(12, row);
    chips->setActive(fixture == QLatin1String("none") ? std::nullopt
                                                      : DurationPreset::matching(50, 10, 30));
    layout->addWidget(chips);
    layout->addStretch();
    return row;
}

} // namespace

void registerTimerViews(ViewRegistry& registry)
{
    QStringList faces{QStringLiteral("ring-running"), QStringLiteral("bar-paused"),
                      QStringLiteral("minimal-idle"), QStringLiteral("preview")};
    for (const TimerStyle style : allTimerStyles) {
        for (const char* state : {"idle", "running", "paused", "running-break", "paused-break"}) {
            const QString name = rawValue(style) + QLatin1Char('-') + QLatin1String(state);
            if (!faces.contains(name)) {
                faces << name;
            }
        }
    }
    registry.add({QStringLiteral("face"), faces, {348, 200}, face});
    registry.add({QStringLiteral("symbolgrid"),
                  {QStringLiteral("eye"), QStringLiteral("none"), QStringLiteral("moon")},
                  {254, 220},
                  [](const ViewContext&, const QString& fixture) { return symbolGrid(fixture); }});
    registry.add({QStringLiteral("symbolpicker"),
                  {QStringLiteral("normal")},
                  {200, 48},
                  [](const ViewContext&, const QString&) { return symbolPicker(); }});
    registry.add({QStringLiteral("presetchips"),
                  {QStringLiteral("active"), QStringLiteral("none")},
                  {348, 40},
                  [](const ViewContext&, const QString& fixture) { return presetChips(fixture); }});
}

} // namespace pendril::viewshot
