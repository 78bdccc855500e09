// Hostile settings files, opened as the program's start opens them (on the main thread, before
// the tray), and the one write that follows a change (the quit's). Goal: a file of any size
// costs the start milliseconds, not seconds ("peakMB" counts what opening it made resident
// beyond what the process held before).

#include "ProcessMemory.h"
#include "platform/linux/files/DefaultsFile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace pendril;
namespace ProcessMemory = pendril::bench::ProcessMemory;

namespace {

// One text value of 120 MB, the size that held the start for seconds.
QByteArray hugeText()
{
    return R"({"a": {"type": "string", "value": ")" + QByteArray(120'000'000, 'x') + "\"}}";
}

// As many small entries, each about 35 bytes.
QByteArray entries(int count)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text.append(',');
        }
        text.append("\"k" + QByteArray::number(i) + "\":{\"type\":\"int\",\"value\":1}");
    }
    text.append('}');
    return text;
}

QByteArray millionKeys()
{
    return entries(1'000'000);
}

// About the largest file that is still read.
QByteArray largestRead()
{
    return entries(static_cast<int>(DefaultsFile::maxFileSize / 36));
}

template <QByteArray (*make)()> const QByteArray& cached()
{
    static const QByteArray text = make();
    return text;
}

template <QByteArray (*make)()> void openSettings(benchmark::State& state)
{
    const QByteArray& text = cached<make>();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    double most = 0;
    double saveMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Opening sets a refused file aside: start from the one file again.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile::remove(dir.filePath(name));
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("couldn't write the file");
            return;
        }
        file.close();
        ProcessMemory::returnFree();
        ProcessMemory::resetPeak();
        const std::size_t base = ProcessMemory::resident();
        state.ResumeTiming();
        DefaultsFile defaults(path);
        state.PauseTiming();
        most = std::max(most, double(ProcessMemory::peak() - base));
        // Without an application object a change is written at once, as the quit writes it.
        QElapsedTimer save;
        save.start();
        defaults.setValue(QStringLiteral("changed"), true);
        saveMs = std::max(saveMs, double(save.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["peakMB"] = most / 1e6;
    state.counters["fileMB"] = double(text.size()) / 1e6;
    state.counters["saveMs"] = saveMs;
}

BENCHMARK(openSettings<hugeText>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(openSettings<millionKeys>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(openSettings<largestRead>)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
