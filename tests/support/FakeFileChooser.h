#pragma once

#include "platform/FileChooser.h"

#include <QStringList>

namespace pendril::test {

// A chooser that answers every request at once with `answer` (a path, or nothing for Cancel)
// and records what it was asked: "save <name> <label>" or "open <label>".
class FakeFileChooser : public FileChooser {
public:
    std::optional<QString> answer;
    QStringList requests;

    void chooseFileToSave(const QString& suggestedName, const QString& acceptLabel,
                          Reply reply) override
    {
        requests << QStringLiteral("save ") + suggestedName + QLatin1Char(' ') + acceptLabel;
        reply(answer);
    }

    void chooseFileToOpen(const QString& acceptLabel, Reply reply) override
    {
        requests << QStringLiteral("open ") + acceptLabel;
        reply(answer);
    }
};

} // namespace pendril::test
