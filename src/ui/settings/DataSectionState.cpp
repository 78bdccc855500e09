/*
 * Builds the data section's texts and prompts from a backup, the backup list, the locale and the
 * calendar, and keeps no state of its own: each function returns a string or a Prompt value that
 * the section shows. Dates go through the calendar for the user's local date or time and are then
 * formatted for the locale. The export file name is the one exception, using the C locale. Each
 * prompt lists its buttons in the order that the header's choice constants index.
 */
#include "DataSectionState.h"

#include "core/text/TextRules.h"
#include "core/time/LocaleFormat.h"

#include <QFileInfo>

#include <algorithm>

namespace pendril::DataSectionState {

QString exportFileName(const QDateTime& now, const Calendar& calendar)
{
    // The C locale keeps the pattern and digits fixed, so the name always reads yyyy-MM-dd in
    // ASCII digits whatever the user's own formats are; only the day comes from the calendar.
    return QStringLiteral("Pendril Backup ") +
           QLocale::c().toString(calendar.date(now), QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

QString fileSource(const QString& path)
{
    // QFileInfo::fileName drops the folders, so "/tmp/a.json" is shown as “a.json”.
    return QStringLiteral("\u201C") + QFileInfo(path).fileName() + QStringLiteral("\u201D");
}

QString backupSource(const QString& kind)
{
    // The kind is lowered to fit mid-sentence, so a kind of "ABC" reads "the abc backup".
    return QStringLiteral("the ") + kind.toLower() + QStringLiteral(" backup");
}

QString confirmationTitle(const QString& source)
{
    return QStringLiteral("Bring back data from ") + source + QLatin1Char('?');
}

QString describe(const PendrilBackup& backup, const QLocale& locale, const Calendar& calendar)
{
    QStringList parts;
    parts << backup.summary() + QStringLiteral(", saved ") +
                 LocaleFormat::abbreviatedDateTime(calendar.local(backup.exportedAt), locale) +
                 QStringLiteral(" by Pendril ") + backup.appVersion + QLatin1Char('.');
    // The span is only built when there are sessions, since minmax_element on an empty range
    // returns end iterators that must not be dereferenced; the compare uses start times only, so
    // the span runs from the earliest start to the latest start.
    if (!backup.sessions.isEmpty()) {
        const auto [first, last] = std::minmax_element(
            backup.sessions.cbegin(), backup.sessions.cend(),
            [](const FocusSession& a, const FocusSession& b) { return a.start < b.start; });
        parts << QStringLiteral("History from ") +
                     LocaleFormat::abbreviatedDate(calendar.date(first->start), locale) +
                     QStringLiteral(" to ") +
                     LocaleFormat::abbreviatedDate(calendar.date(last->start), locale) +
                     QLatin1Char('.');
    }
    parts << QStringLiteral(
        "Replace uses the backup's tasks, history and settings. Merge adds its tasks and history "
        "to yours and keeps your settings. Either way, a copy of your current data is kept "
        "first.");
    // The summary, the optional history span and the Replace/Merge explanation become one
    // paragraph joined by single spaces.
    return parts.join(QLatin1Char(' '));
}

Prompt importPrompt(const QString& source, const PendrilBackup& backup, const QLocale& locale,
                    const Calendar& calendar)
{
    // The button order must match replaceChoice (0) and mergeChoice (1) in the header; Cancel is
    // answer 2.
    return {confirmationTitle(source),
            describe(backup, locale, calendar),
            {{QStringLiteral("Replace Current Data"), Prompt::Role::destructive},
             {QStringLiteral("Merge"), Prompt::Role::normal},
             {QStringLiteral("Cancel"), Prompt::Role::cancel}}};
}

Prompt resetPrompt()
{
    // Reset Statistics comes first so that answer 0 matches resetChoice.
    return {QStringLiteral("Reset all statistics?"),
            QStringLiteral("This clears your session history, streak and heatmap. Your tasks "
                           "stay. A backup is kept first, so you can bring it back with Restore."),
            {{QStringLiteral("Reset Statistics"), Prompt::Role::destructive},
             {QStringLiteral("Cancel"), Prompt::Role::cancel}}};
}

Prompt alert(Failure failure, const QString& text)
{
    QString title;
    switch (failure) {
    case Failure::exportData:
        title = QStringLiteral("Couldn't export your data");
        break;
    case Failure::bringBack:
        title = QStringLiteral("Couldn't bring back that data");
        break;
    case Failure::reset:
        title = QStringLiteral("Couldn't reset statistics");
        break;
    }
    return {title, TextRules::caption(text), {{QStringLiteral("OK"), Prompt::Role::cancel}}};
}

QList<RestoreItem> restoreItems(const QList<BackupManager::Entry>& entries, const QLocale& locale,
                                const Calendar& calendar)
{
    // An empty list still yields one item, the noBackups title with an empty path, so the menu
    // never comes out empty.
    if (entries.isEmpty()) {
        return {{noBackups, {}}};
    }
    QList<RestoreItem> items;
    items.reserve(entries.size());
    const QString separator = QStringLiteral(" \u00B7 ");
    // Each title reads kind · saved date and time · summary, and the item keeps the entry's path
    // so that a chosen item can be tied back to its file.
    for (const BackupManager::Entry& entry : entries) {
        items << RestoreItem{
            entry.kind() + separator +
                LocaleFormat::abbreviatedDateTime(calendar.local(entry.backup.exportedAt), locale) +
                separator + entry.backup.summary(),
            entry.path};
    }
    return items;
}

} // namespace pendril::DataSectionState
