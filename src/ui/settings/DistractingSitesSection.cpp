/*
 * Runs the settings form's list of distracting websites. An entry field with Add, and a
 * Suggestions menu, put normalized rules into the app settings, and each listed rule gets a row
 * whose remove action takes it out again. Rows and suggestions are redrawn from the settings'
 * change signal rather than after each edit, so they follow the list however it changed. A second
 * row warns when browsers refused to be checked, or when accessibility is off while sites are
 * listed, and offers to turn accessibility on after a prompt; it redraws on changes to the
 * settings, the browser watcher or the accessibility switch.
 */
#include "DistractingSitesSection.h"

#include "AppDisplayName.h"
#include "FormCaption.h"
#include "FormCard.h"
#include "FormLineEdit.h"
#include "FormListBlock.h"
#include "ListSetting.h"
#include "SettingsTexts.h"
#include "app/AppModel.h"
#include "core/records/AppUsage.h"
#include "core/text/SiteRule.h"
#include "focus/BrowserWatcher.h"
#include "focus/FocusGuard.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/PlainText.h"
#include "ui/look/SymbolLabel.h"
#include "ui/look/ThemeForeground.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace pendril {

namespace {

// Trimmed of spaces and tabs only: a line break still counts as something typed.
bool blank(const QString& text)
{
    // all_of is true on an empty range, so an empty field counts as blank; "\n" does not, and
    // leaves Add enabled.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

} // namespace

const QStringList& SiteSuggestions::common()
{
    // Built once, on the first call; the order matters, because the placeholder uses item 1 and
    // the invalid-site message uses item 0.
    static const QStringList sites{
        QStringLiteral("youtube.com"),
        QStringLiteral("instagram.com"),
        QStringLiteral("x.com"),
        QStringLiteral("reddit.com"),
        QStringLiteral("facebook.com"),
        QStringLiteral("tiktok.com"),
        QStringLiteral("netflix.com"),
        QStringLiteral("twitch.tv"),
        QStringLiteral("news.ycombinator.com"),
    };
    return sites;
}

DistractingSitesSection::DistractingSitesSection(const WindowEnvironment& environment,
                                                 QWidget* parent)
    : FormSection(QStringLiteral("Distracting websites"), SettingsTexts::distractingSitesFooter,
                  parent)
    , m_model(*environment.model)
    , m_settings(environment.model->settings())
    , m_browser(environment.model->focusGuard() ? &environment.model->focusGuard()->browserWatcher()
                                                : nullptr)
    , m_locale(environment.locale)
    , m_rows(new FormListBlock(QStringLiteral(
          "No websites yet. Add the ones that pull you away, like video or social sites.")))
    , m_prompter(environment.prompter)
    , m_access(environment.makeAccessibilitySwitch ? environment.makeAccessibilitySwitch()
                                                   : nullptr)
{
    // The rows block comes first; the entry row, the invalid caption, the refusal row and its
    // error caption are added below it in that order.
    addWidget(m_rows);

    // The form's own rounded field, as every other entry of the panes.
    m_field = new FormLineEdit;
    m_field->setAccessibleName(QStringLiteral("Add Website"));
    // Reads "e.g. instagram.com".
    m_field->setPlaceholderText(QStringLiteral("e.g. ") + SiteSuggestions::common().at(1));
    m_field->setMinimumWidth(200);
    m_add = makeButton(QStringLiteral("Add"));
    // Add starts disabled, since the field starts empty; the textChanged handler below enables it
    // once the text stops being blank.
    m_add->setEnabled(false);
    m_suggestions = makeButton(QStringLiteral("Suggestions"));
    // The menu belongs to the button and is refilled by showSites each time the list changes.
    m_suggestions->setMenu(new QMenu(m_suggestions));
    MenuOpening::follow(*m_suggestions);
    m_suggestions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QWidget* entry = addLabeled({}, {m_field, m_add, m_suggestions});
    m_rows->setAddControl(m_field);
    fillFromLeadingEdge(entry, m_field);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Any edit clears the invalid-site message, so the warning only lasts until the next
        // keystroke.
        setInvalid(false);
        m_add->setEnabled(!blank(text));
    });
    connect(m_field, &QLineEdit::returnPressed, this, &DistractingSitesSection::addDraft);
    connect(m_add, &QPushButton::clicked, this, &DistractingSitesSection::addDraft);

    m_invalid = addCaption();
    FormCard::attachToPrevious(m_invalid);

    m_refusedRow = new QWidget;
    auto* refused = new QHBoxLayout(m_refusedRow);
    refused->setContentsMargins(FormCard::horizontalPadding, 6, FormCard::horizontalPadding, 6);
    refused->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.circle"), 12,
                                       Theme::Role::secondary, m_refusedRow));
    m_refusedLabel = new QLabel(m_refusedRow);
    m_refusedLabel->setFont(Fonts::caption());
    m_refusedLabel->setWordWrap(true);
    ThemeForeground::bind(m_refusedLabel, Theme::Role::secondary);
    refused->addWidget(m_refusedLabel, 1);
    m_allow = makeButton(SettingsTexts::allowBrowsers);
    // Without an accessibility switch the Allow button stays visible but is disabled with a
    // tooltip, and nothing listens for switch changes.
    if (m_access) {
        connect(m_allow, &QPushButton::clicked, this, &DistractingSitesSection::confirmAllow);
        connect(m_access.get(), &AccessibilitySwitch::changed, this,
                &DistractingSitesSection::showRefused);
    } else {
        m_allow->setEnabled(false);
        m_allow->setToolTip(SettingsTexts::notAvailableHere);
    }
    refused->addWidget(m_allow);
    addWidget(m_refusedRow);
    m_allowError = addCaption();
    FormCard::attachToPrevious(m_allowError);

    // Both slots run on each list change: showRefused depends on the list too, because the
    // accessibility warning only applies while sites are listed.
    connect(&m_settings, &AppSettings::distractingSitesChanged, this,
            &DistractingSitesSection::showSites);
    connect(&m_settings, &AppSettings::distractingSitesChanged, this,
            &DistractingSitesSection::showRefused);
    if (m_browser != nullptr) {
        connect(m_browser, &BrowserWatcher::deniedBrowsersChanged, this,
                &DistractingSitesSection::showRefused);
    }
    // First draw, before any signal has come.
    showSites();
    showRefused();
}

void DistractingSitesSection::addDraft()
{
    const QString draft = m_field->text();
    // A draft that normalizes is added and the field is cleared.
    if (const std::optional<QString> rule = SiteRule::normalize(draft)) {
        add(*rule);
        // Emptied also when nothing was added: the site is listed either way, or cannot be.
        m_field->clear();
        return;
    }
    // A draft that does not normalize shows the message only if something was typed, so pressing
    // Return in an empty field clears the message rather than raising it.
    setInvalid(!blank(draft));
}

void DistractingSitesSection::add(const QString& rule)
{
    // Only the settings are changed here; the change signal then redraws the rows and the menu.
    ListSetting::add(m_settings, &AppSettings::distractingSites, &AppSettings::setDistractingSites,
                     rule, maxSites);
}

void DistractingSitesSection::remove(const QString& rule)
{
    ListSetting::remove(m_settings, &AppSettings::distractingSites,
                        &AppSettings::setDistractingSites, rule);
}

QStringList DistractingSitesSection::suggestions() const
{
    QStringList left;
    for (const QString& site : SiteSuggestions::common()) {
        // Suggestions already listed are left out, in the order of common().
        if (!m_settings.distractingSites().contains(site)) {
            left << site;
        }
    }
    return left;
}

QString DistractingSitesSection::browserNames(const QSet<QString>& bundleIDs,
                                              const AppCatalog* catalog, const QLocale& locale)
{
    QStringList names;
    for (const QString& id : bundleIDs) {
        names << appDisplayName(catalog, id);
    }
    // Sorted so the sentence does not depend on QSet's iteration order, then joined the locale's
    // way.
    std::sort(names.begin(), names.end());
    return locale.createSeparatedList(names);
}

QString DistractingSitesSection::refusedText() const
{
    return m_refusedLabel->text();
}

void DistractingSitesSection::showSites()
{
    QList<FormListBlock::Entry> entries;
    for (const QString& rule : m_settings.distractingSites()) {
        // Each row's remove action captures its rule by value, so it removes that text even after
        // the list has been redrawn.
        entries.push_back({QStringLiteral("globe"), {}, rule, [this, rule] { remove(rule); }});
    }
    m_rows->set(entries);

    QMenu* menu = m_suggestions->menu();
    menu->clear();
    const QStringList left = suggestions();
    for (const QString& site : left) {
        menu->addAction(FormRows::controlText(site), this, [this, site] { add(site); });
    }
    // The button is hidden once every suggestion is listed, rather than offering an empty menu.
    m_suggestions->setVisible(!left.isEmpty());
}

void DistractingSitesSection::showRefused()
{
    const QSet<QString> denied = m_browser ? m_browser->deniedBrowsers() : QSet<QString>();
    // Once it is on, a browser leaves the warning with its next answer; nothing more to ask.
    const bool on = m_access && m_access->isOn();
    // Listed sites go unchecked while accessibility is off, whether or not a browser was in
    // front during a focus session yet.
    const bool off = m_access && !on && !m_settings.distractingSites().isEmpty();
    // Refused browsers take precedence over the accessibility warning. When neither applies, the
    // label keeps its old text, but the row is hidden below.
    if (!denied.isEmpty()) {
        PlainText::setLabel(*m_refusedLabel,
                            QStringLiteral("Pendril isn't allowed to check ") +
                                browserNames(denied, m_model.appCatalog(), m_locale) +
                                QLatin1Char('.') +
                                (on ? u' ' + SettingsTexts::browsersFollowOnceOn : QString()));
    } else if (off) {
        PlainText::setLabel(*m_refusedLabel, SettingsTexts::sitesNeedAccessibility);
    }
    // Hidden with the focus, the button would hand it to the next control: a site's remove
    // button, which the next Space would press.
    if (on && m_allow->hasFocus()) {
        m_field->setFocus(Qt::OtherFocusReason);
    }
    m_allow->setVisible(!on);
    m_refusedRow->setVisible(!denied.isEmpty() || off);
    // The allow error is cleared once the row has nothing to warn about, or once accessibility is
    // on.
    if ((denied.isEmpty() && !off) || on) {
        m_allowError->setMessage({});
    }
}

Prompt DistractingSitesSection::allowPrompt()
{
    return {QStringLiteral("Turn on accessibility?"),
            QStringLiteral(
                "Pendril reads the address of the front tab through the desktop's accessibility "
                "support. Turning it on affects the whole session, not just Pendril: every app "
                "then describes its windows to assistive tools, and busy web pages can use "
                "noticeably more processor time. On GNOME it stays on in later sessions, until "
                "you turn it off in the accessibility settings.\n\nA browser that is already "
                "open may follow only after it is restarted."),
            {{QStringLiteral("Turn On"), Prompt::Role::normal},
             {QStringLiteral("Cancel"), Prompt::Role::cancel}}};
}

void DistractingSitesSection::confirmAllow()
{
    if (!m_prompter || !m_access) {
        return;
    }
    m_prompter->ask(this, allowPrompt(), [self = QPointer(this)](qsizetype choice) {
        // The section may be gone by the time the answer comes, so the QPointer is checked first;
        // only answer 0, Turn On, goes further.
        if (!self || choice != 0) {
            return;
        }
        // An earlier error is cleared before trying again, and a new one is shown only if switchOn
        // reports one.
        self->m_allowError->setMessage({});
        self->m_access->switchOn([self](const std::optional<QString>& error) {
            if (self && error) {
                self->m_allowError->setMessage(*error);
            }
        });
    });
}

void DistractingSitesSection::setInvalid(bool invalid)
{
    // With the first suggestion the message reads "…something like youtube.com."; an empty string
    // clears it.
    m_invalid->setMessage(invalid ? QStringLiteral("That doesn't look like a website. Try "
                                                   "something like ") +
                                        SiteSuggestions::common().at(0) + QLatin1Char('.')
                                  : QString());
}

} // namespace pendril
