/*
 * Builds the Do Not Disturb settings section and keeps it in step with AppSettings and the
 * focus-mode controller. The constructor lays out the switch, a status row, an install and refresh
 * button row, the two shortcut pickers, the breaks switch with an error line under it, and a help
 * disclosure. It then ties each controller and settings change signal it uses to showState.
 * showState is the one place that redraws: it reads the switch and the controller's problem, shows
 * or hides rows, fills both pickers and picks the footer. A null controller is handled throughout:
 * the section then reports no problem, offers empty pickers and its buttons do nothing.
 */
#include "FocusModeSection.h"

#include "FormCaption.h"
#include "FormCard.h"
#include "FormDisclosure.h"
#include "ShortcutPicker.h"
#include "app/AppModel.h"
#include "focus/FocusModeController.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/SymbolLabel.h"
#include "ui/look/Symbols.h"
#include "ui/look/ThemeForeground.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pendril {

namespace {

const QColor orange(0xff, 0x95, 0x00);
const QColor green(0x34, 0xc7, 0x59);

} // namespace

// m_wasOn starts from the stored switch, so the first focusModeEnabledChanged can tell a real
// off-to-on change from a repeated on.
FocusModeSection::FocusModeSection(const WindowEnvironment& environment, QWidget* parent)
    : FormSection(QStringLiteral("Do Not Disturb"), {}, parent)
    , m_settings(environment.model->settings())
    , m_controller(environment.model->focusMode())
    , m_desktop(environment.desktop)
    , m_shortcutsFolder(environment.shortcutsFolder)
    , m_wasOn(m_settings.focusModeEnabled())
{
    m_enable =
        addSwitch(QStringLiteral("Turn on Do Not Disturb during focus"),
                  bind(m_settings, &AppSettings::focusModeEnabled,
                       &AppSettings::setFocusModeEnabled, &AppSettings::focusModeEnabledChanged));

    m_statusRow = new QWidget;
    auto* status = new QHBoxLayout(m_statusRow);
    status->setContentsMargins(FormCard::horizontalPadding, 8, FormCard::horizontalPadding, 8);
    status->setSpacing(8);
    m_statusIcon = new SymbolLabel({}, 16, Theme::Role::secondary, m_statusRow);
    status->addWidget(m_statusIcon, 0, Qt::AlignTop);
    m_statusText = new QLabel(m_statusRow);
    m_statusText->setWordWrap(true);
    m_statusText->setFont(Fonts::system(12));
    ThemeForeground::bind(m_statusText, Theme::Role::primary);
    status->addWidget(m_statusText, 1);
    addWidget(m_statusRow);

    QPushButton* install = makeButton(QStringLiteral("Add Do Not Disturb Shortcuts"));
    QPushButton* refreshButton = makeButton(QStringLiteral("Refresh"));
    m_buttonRow = addLabeled({}, {install, refreshButton});
    fillFromLeadingEdge(m_buttonRow, nullptr);
    // When the row has a horizontal layout, the trailing stretch takes the spare width so the two
    // buttons keep their natural size at the leading edge.
    if (auto* layout = qobject_cast<QHBoxLayout*>(m_buttonRow->layout())) {
        layout->addStretch(1);
    }
    // Only asks the controller to install; nothing is redrawn here, so the section changes only
    // once the controller emits one of the signals connected below.
    connect(install, &QPushButton::clicked, this, [this] {
        if (m_controller != nullptr) {
            m_controller->installBundledShortcuts();
        }
    });
    connect(refreshButton, &QPushButton::clicked, this, &FocusModeSection::refresh);

    m_onPicker = new ShortcutPicker(QStringLiteral("Turn on with"),
                                    bind(m_settings, &AppSettings::focusOnShortcut,
                                         &AppSettings::setFocusOnShortcut,
                                         &AppSettings::focusOnShortcutChanged));
    QWidget* onRow = addLabeled(m_onPicker->title(), {m_onPicker});
    m_offPicker = new ShortcutPicker(QStringLiteral("Turn off with"),
                                     bind(m_settings, &AppSettings::focusOffShortcut,
                                          &AppSettings::setFocusOffShortcut,
                                          &AppSettings::focusOffShortcutChanged));
    QWidget* offRow = addLabeled(m_offPicker->title(), {m_offPicker});
    m_keep = addSwitch(QStringLiteral("Keep it on during breaks"),
                       bind(m_settings, &AppSettings::keepFocusModeDuringBreaks,
                            &AppSettings::setKeepFocusModeDuringBreaks,
                            &AppSettings::keepFocusModeDuringBreaksChanged));
    // Under "Keep it on during breaks", as part of the same row.
    m_lastErrorRow = new QWidget;
    auto* errorLine = new QHBoxLayout(m_lastErrorRow);
    errorLine->setContentsMargins(FormCard::horizontalPadding, 0, FormCard::horizontalPadding, 8);
    errorLine->setSpacing(4);
    auto* warning = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), 11,
                                    Theme::Role::secondary, m_lastErrorRow);
    errorLine->addWidget(warning, 0, Qt::AlignTop);
    m_lastError = new FormCaption({}, m_lastErrorRow);
    errorLine->addWidget(m_lastError, 1);
    FormCard::attachToPrevious(m_lastErrorRow);
    addWidget(m_lastErrorRow);

    m_help = addDisclosure(QStringLiteral("Use your own shortcuts"));
    auto* steps = new QWidget;
    auto* stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(FormCard::horizontalPadding, 4, FormCard::horizontalPadding, 8);
    stepsLayout->setSpacing(6);
    auto* first = new QLabel(QStringLiteral(
        "1. In the Shortcuts folder, add an executable script that turns Do Not Disturb on, and "
        "a second one that turns it off. <b>Pendril Focus On</b> and <b>Pendril Focus Off</b> "
        "show how."));
    // Rich text only so the two script names render bold; the second step is set to plain text so
    // its words are never read as markup.
    first->setTextFormat(Qt::RichText);
    auto* second = new QLabel(
        QStringLiteral("2. Choose them above. Pendril runs them when a session starts and ends."));
    second->setTextFormat(Qt::PlainText);
    for (QLabel* step : {first, second}) {
        step->setWordWrap(true);
        step->setFont(Fonts::caption());
        ThemeForeground::bind(step, Theme::Role::secondary);
        stepsLayout->addWidget(step);
    }
    m_openShortcuts = makeButton(QStringLiteral("Open Shortcuts"));
    auto* buttonLine = new QHBoxLayout;
    buttonLine->setContentsMargins(0, 2, 0, 0);
    buttonLine->addWidget(m_openShortcuts);
    buttonLine->addStretch();
    stepsLayout->addLayout(buttonLine);
    m_help->addWidget(steps);
    connect(m_openShortcuts, &QPushButton::clicked, this, &FocusModeSection::openShortcuts);

    // These rows hide together when the switch is off; the switch's parent is taken so its whole
    // row hides, not just the control. The button row and the error row stay out of this list
    // because showState gives them their own conditions.
    m_whileOn = {m_statusRow, onRow, offRow, m_keep->parentWidget(), m_help};

    // Without a controller no controller signals are connected; the settings connections and the
    // first showState below still run.
    if (m_controller != nullptr) {
        connect(m_controller, &FocusModeController::shortcutsChanged, this,
                &FocusModeSection::showState);
        connect(m_controller, &FocusModeController::problemChanged, this,
                &FocusModeSection::showState);
        connect(m_controller, &FocusModeController::lastErrorChanged, this,
                &FocusModeSection::showState);
    }
    connect(&m_settings, &AppSettings::focusModeEnabledChanged, this, [this] {
        const bool on = m_settings.focusModeEnabled();
        // Only off → on while shown asks for the list again.
        if (on && !m_wasOn && isVisible()) {
            refresh();
        }
        // Stored after the check, so a second "on" signal while already on does not refresh again.
        m_wasOn = on;
        showState();
    });
    connect(&m_settings, &AppSettings::focusOnShortcutChanged, this, &FocusModeSection::showState);
    connect(&m_settings, &AppSettings::focusOffShortcutChanged, this, &FocusModeSection::showState);
    // First draw, so the rows match the stored settings before any signal arrives.
    showState();
}

QString FocusModeSection::footer(bool problem)
{
    // The longer text explains the bundled shortcuts and goes with the install button, which
    // showState shows only while there is a problem.
    return problem ? QStringLiteral(
                         "Pendril switches Do Not Disturb by running two shortcuts, small scripts "
                         "in its Shortcuts folder. Add Do Not Disturb Shortcuts puts Pendril's own "
                         "two there, and Pendril picks them up.")
                   : QStringLiteral("Pendril switches Do Not Disturb by running your shortcuts. "
                                    "It only turns it off when it turned it on.");
}

FocusModeSection::Status FocusModeSection::status(const std::optional<QString>& problem)
{
    if (problem) {
        return {QStringLiteral("exclamationmark.circle.fill"), orange, *problem};
    }
    return {QStringLiteral("checkmark.circle.fill"), green,
            QStringLiteral("Ready. Starting a focus session turns on Do Not Disturb.")};
}

void FocusModeSection::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example when the window is restored;
    // only shows caused inside the application, as when the section is made visible, refresh.
    FormSection::showEvent(event);
    // Each time the section comes into view, whether or not the switch is on.
    if (!event->spontaneous()) {
        refresh();
    }
}

void FocusModeSection::refresh()
{
    if (m_controller != nullptr) {
        m_controller->refreshShortcuts();
    }
}

std::optional<QString> FocusModeSection::problem() const
{
    // A problem counts only while the switch is on: with the switch off, or with no controller,
    // the status is "Ready" and the footer is the short one.
    if (!m_settings.focusModeEnabled() || m_controller == nullptr) {
        return std::nullopt;
    }
    return m_controller->problem();
}

void FocusModeSection::showState()
{
    const bool on = m_settings.focusModeEnabled();
    const std::optional<QString> currentProblem = problem();
    for (QWidget* row : m_whileOn) {
        row->setVisible(on);
    }
    const Status shown = status(currentProblem);
    m_statusIcon->setPicture(
        Symbols::pixmap(shown.symbol, 16, Symbols::Weight::bold, shown.color, devicePixelRatioF()));
    // The problem may name a shortcut of any length: one caption of it.
    PlainText::setLabel(*m_statusText, PlainText::forCaption(shown.text));
    // The install and refresh buttons appear only when the switch is on and a problem exists, e.g.
    // on with no shortcuts found.
    m_buttonRow->setVisible(on && currentProblem.has_value());

    // Both pickers get the same list; with no controller they get an empty one.
    const QStringList names = m_controller ? m_controller->shortcuts() : QStringList();
    m_onPicker->setShortcuts(names);
    m_offPicker->setShortcuts(names);

    const std::optional<QString> error =
        m_controller ? m_controller->lastError() : std::optional<QString>();
    // The last error shows only when the switch is on, an error exists and there is no current
    // problem, so a problem in the status row and an older run error never appear together.
    m_lastError->setMessage(on && error && !currentProblem ? *error : QString());
    // Visibility follows the caption's text, so an error that is an empty string also keeps the
    // row hidden.
    m_lastErrorRow->setVisible(!m_lastError->text().isEmpty());
    setFooter(footer(currentProblem.has_value()));
}

void FocusModeSection::openShortcuts()
{
    // Nothing to open without a folder path or a desktop to open it with.
    if (m_shortcutsFolder.isEmpty() || !m_desktop) {
        return;
    }
    // Private to the user: the scripts there run with the user's rights.
    if (!QDir().exists(m_shortcutsFolder)) {
        // mkpath makes any missing parents with default permissions; the folder itself is made by
        // mkdir so that it alone gets owner-only read, write and execute.
        QDir().mkpath(QFileInfo(m_shortcutsFolder).absolutePath());
        QDir().mkdir(m_shortcutsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_desktop->openFile(m_shortcutsFolder);
}

} // namespace pendril
