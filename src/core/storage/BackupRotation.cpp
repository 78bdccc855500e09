#include "core/storage/BackupRotation.h"

#include <QStringView>

#include <algorithm>

namespace pendril::BackupRotation {

namespace {

const QString extension = QStringLiteral(".json");

// Whether the text has the shape of the pattern: 'd' a digit, any other character itself.
bool fits(QStringView text, QStringView pattern)
{
    if (text.size() != pattern.size()) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool ok =
            pattern[i] == u'd' ? (text[i] >= u'0' && text[i] <= u'9') : text[i] == pattern[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The date (yyyy-MM-dd) or date and time (yyyy-MM-dd-HHmmss) at the end of the name before its
// ".json"; empty when there is none.
QString stamp(const QString& name)
{
    QStringView stem(name);
    if (stem.endsWith(extension)) {
        stem.chop(extension.size());
    }
    // The longer form first: it begins further left, where a search finds it first.
    for (const QStringView pattern : {u"dddd-dd-dd-dddddd", u"dddd-dd-dd"}) {
        if (stem.size() >= pattern.size() && fits(stem.right(pattern.size()), pattern)) {
            return stem.right(pattern.size()).toString();
        }
    }
    return {};
}

QStringList staleNames(const QStringList& names, const QString& prefix, qsizetype keep)
{
    struct Entry {
        QString stamp;
        QString name;
    };
    QList<Entry> family;
    for (const QString& name : names) {
        if (name.startsWith(prefix) && name.endsWith(extension)) {
            family.append({stamp(name), name});
        }
    }
    if (family.size() <= keep) {
        return {};
    }
    // Stamps have fixed widths, so text order is time order; equal stamps keep listing order.
    std::stable_sort(family.begin(), family.end(),
                     [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; });
    QStringList stale;
    for (qsizetype i = 0; i < family.size() - keep; ++i) {
        stale.append(family[i].name);
    }
    return stale;
}

} // namespace

QStringList namesToDelete(const QStringList& names)
{
    return staleNames(names, dailyPrefix, keepDaily) +
           staleNames(names, preUpdatePrefix, keepPreUpdate) +
           staleNames(names, safetyPrefix, keepSafety);
}

} // namespace pendril::BackupRotation
