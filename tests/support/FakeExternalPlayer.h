#pragma once

#include "platform/ExternalPlayer.h"

#include <QStringList>

namespace pendril::test {

// An outside player that records what it is asked, each call as one line: "open", "pause",
// "play" (resume) or "play " + the playlist text.
class FakeExternalPlayer : public ExternalPlayer {
public:
    explicit FakeExternalPlayer(bool installed = true)
        : installed(installed)
    {
    }

    bool installed;
    QStringList calls;

    bool isInstalled() const override { return installed; }
    void open() override { calls << QStringLiteral("open"); }
    void play(const std::optional<QString>& playlist) override
    {
        calls << (playlist ? QStringLiteral("play ") + *playlist : QStringLiteral("play"));
    }
    void pause() override { calls << QStringLiteral("pause"); }
};

} // namespace pendril::test
