// How long one repaint of the timer face takes in each look: the face repaints every second
// while the popover is open, so each look should stay well under a few milliseconds.

#include "core/storage/MemoryDefaults.h"
#include "settings/AppSettings.h"
#include "ui/look/SpringAnimation.h"
#include "ui/look/Theme.h"
#include "ui/timer/TimerFace.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QImage>

#include <memory>

namespace {

using namespace pendril;

// Static locals are initialised in declaration order on the first call, so QT_QPA_PLATFORM is set
// before the one QApplication is built and reads it. Later calls return that same application.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "pendril_timer_face_bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_UNUSED(offscreen);
    static QApplication app(argc, argv);
    SpringAnimation::setLandAtOnce(true);
    return app;
}

// Builds one face from default settings with fixed values: 600 s left, 60% progress, running,
// cycle position 2. It is 316 wide at the style's own height. Only the fill and the render inside
// the loop are timed.
void paintLook(benchmark::State& state, TimerStyle style)
{
    application();
    MemoryDefaults defaults;
    AppSettings settings(defaults);
    TimerFace face(settings);
    TimerFaceValues values;
    values.style = style;
    values.remaining = 600;
    values.progress = 0.6;
    values.isRunning = true;
    values.cyclePosition = 2;
    face.setValues(values);
    face.resize(316, TimerFaceState::heightFor(style));

    // The image is twice the widget's size with a device pixel ratio of 2, so the face paints at
    // double density. A 316-wide face gives a 632-pixel-wide image.
    QImage image(face.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const QColor surface = Theme::color(Theme::Role::surface, ColorScheme::light);
    for (auto _ : state) {
        // Refilling with the light surface colour on each pass makes every render start from the
        // same pixels instead of drawing over the last one.
        image.fill(surface);
        face.render(&image, {}, {}, QWidget::DrawChildren);
        // Passing the pixels to DoNotOptimize keeps the render from being dropped as unused work.
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_TimerFaceRing(benchmark::State& state)
{
    paintLook(state, TimerStyle::ring);
}
void BM_TimerFaceBar(benchmark::State& state)
{
    paintLook(state, TimerStyle::bar);
}
void BM_TimerFaceMinimal(benchmark::State& state)
{
    paintLook(state, TimerStyle::minimal);
}

} // namespace

BENCHMARK(BM_TimerFaceRing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerFaceBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerFaceMinimal)->Unit(benchmark::kMicrosecond);
