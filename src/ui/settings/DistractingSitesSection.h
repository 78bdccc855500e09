#pragma once

#include "FormSection.h"
#include "platform/AccessibilitySwitch.h"
#include "ui/window/WindowEnvironment.h"

#include <QSet>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace pendril {

class AppCatalog;
class AppSettings;
class BrowserWatcher;
class FormCaption;
class FormListBlock;

// Sites a user often drifts to, each already in the form SiteRule::normalize gives: video,
// photo sharing, short messages, a forum, a social network, short videos, streaming, game
// streaming and technology news.
namespace SiteSuggestions {
const QStringList& common();
} // namespace SiteSuggestions

// "Distracting websites": the listed site rules with remove buttons, an entry field with "Add"
// and the suggestions not yet listed, and a warning when a browser refused to tell its page. The
// warning's button switches the desktop's accessibility support on, once the user said yes to
// what that does.
class DistractingSitesSection : public FormSection {
    Q_OBJECT

public:
    static constexpr qsizetype maxSites = 200;

    explicit DistractingSitesSection(const WindowEnvironment& environment,
                                     QWidget* parent = nullptr);

    // Normalizes the field's text and adds it; a text that names no site keeps the field and
    // shows why.
    void addDraft();
    // Appends the rule unless it is listed or the list is full; then nothing is written.
    void add(const QString& rule);
    void remove(const QString& rule);

    // The suggestions not listed, in their order.
    QStringList suggestions() const;
    // The refused browsers' names as one sentence part: sorted, joined the locale's way.
    static QString browserNames(const QSet<QString>& bundleIDs, const AppCatalog* catalog,
                                const QLocale& locale);

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* suggestionsButton() const { return m_suggestions; }
    FormCaption* invalidMessage() const { return m_invalid; }
    QWidget* refusedRow() const { return m_refusedRow; }
    QString refusedText() const;
    QPushButton* allowButton() const { return m_allow; }
    FormCaption* allowError() const { return m_allowError; }
    // The confirmation the button shows before anything is switched on.
    static Prompt allowPrompt();
    FormListBlock* rows() const { return m_rows; }

private:
    void showSites();
    void showRefused();
    void setInvalid(bool invalid);
    void confirmAllow();

    AppModel& m_model;
    AppSettings& m_settings;
    BrowserWatcher* m_browser;
    QLocale m_locale;
    FormListBlock* m_rows;
    QLineEdit* m_field = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_suggestions = nullptr;
    FormCaption* m_invalid = nullptr;
    QWidget* m_refusedRow = nullptr;
    QLabel* m_refusedLabel = nullptr;
    QPushButton* m_allow = nullptr;
    FormCaption* m_allowError = nullptr;
    std::shared_ptr<Prompter> m_prompter;
    std::unique_ptr<AccessibilitySwitch> m_access;
};

} // namespace pendril
