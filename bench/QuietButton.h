#pragma once

#include "shell/tray/StatusButton.h"

#include <benchmark/benchmark.h>

namespace pendril::bench {

// A tray item that takes what it is given and draws nowhere.
class QuietButton : public StatusButton {
public:
    void setLook(const ButtonLook& look) override { benchmark::DoNotOptimize(look.text); }
    void setAccessibleText(const QString& text) override { benchmark::DoNotOptimize(text); }
    std::optional<TrayAnchor> anchor() const override { return TrayAnchor{{700, 0, 20, 24}}; }
};

} // namespace pendril::bench
