// The tray item's label is worked out on every tick while a phase runs, so it must stay cheap:
// with the dial taken from the cache, well under 20 µs. A dial not yet cached is drawn once per
// step; one drawing should stay under a millisecond.

#include "app/AppModel.h"
#include "core/storage/Defaults.h"
#include "core/storage/MemoryDefaults.h"
#include "shell/tray/DialGlyph.h"
#include "shell/tray/DialMark.h"
#include "shell/tray/MenuBarLabel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace pendril;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "pendril_menu_bar_label_bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_UNUSED(offscreen);
    static QApplication app(argc, argv);
    return app;
}

// The label over a running focus phase, as the tray item asks for it each second.
void contentWhileRunning(benchmark::State& state)
{
    application();
    QTemporaryDir root;
    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(14, 0), Qt::UTC);
    AppEnvironment env;
    env.clock = [&now] { return now; };
    env.defaults = std::make_shared<MemoryDefaults>();
    env.dataDirectory = root.path() + QStringLiteral("/Pendril");
    AppModel model(std::move(env));
    model.engine().toggle();
    now = now.addSecs(100);
    model.engine().tick();
    // The dial of this moment is in the cache from here on.
    benchmark::DoNotOptimize(MenuBarLabel::content(model));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MenuBarLabel::content(model));
        benchmark::DoNotOptimize(MenuBarLabel::accessibilityLabel(model));
    }
}
BENCHMARK(contentWhileRunning)->Unit(benchmark::kMicrosecond);

// One dial drawn at twice the pixels, as a step not seen before costs.
void drawDial(benchmark::State& state)
{
    application();
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    int step = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const DialGlyph::State dial{(step++ % DialGlyph::steps) / double(DialGlyph::steps),
                                    DialGlyph::State::Style::onBreak, true};
        DialMark{dial}.paint(painter, QRectF(0, 0, DialGlyph::points, DialGlyph::points));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(drawDial)->Unit(benchmark::kMicrosecond);

} // namespace
