#pragma once

#include "platform/FolderWatch.h"

#include <QSet>
#include <QStringList>

#include <limits>

namespace pendril::test {

// Folder watches held in memory: the test names folders that cannot be watched and how many
// watches there are to be had (as the system's limit on a user's watches), and reports changes
// by hand. Every try to add a watch is counted.
class FakeFolderWatch : public FolderWatch {
public:
    // Folders refused a watch, as for a folder the user may not read.
    QSet<QString> refused;
    // The watches to be had; more are refused.
    qsizetype limit = std::numeric_limits<qsizetype>::max();
    // Each folder as often as a watch was asked for it.
    QStringList tries;
    QStringList watched;
    ChangeHandler handler;
    // Why the last refusal happened.
    QString error;

    bool add(const QString& folder) override
    {
        tries << folder;
        if (refused.contains(folder)) {
            error = QStringLiteral("refused");
            return false;
        }
        if (watched.size() >= limit) {
            error = QStringLiteral("no watch left");
            return false;
        }
        watched << folder;
        return true;
    }

    void remove(const QString& folder) override { watched.removeAll(folder); }

    void clear() override { watched.clear(); }

    QStringList folders() const override { return watched; }

    void setChangeHandler(ChangeHandler changed) override { handler = std::move(changed); }

    QString lastError() const override { return error; }

    // What the system reports for a change in a watched folder; nothing for others.
    void reportChange(const QString& folder) const
    {
        if (watched.contains(folder) && handler) {
            handler(folder);
        }
    }
};

} // namespace pendril::test
