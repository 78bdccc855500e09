// The popover over a long task list, from ten tasks to 100,000 (an import accepts that many):
// its first opening (views made, laid out and painted), scrolling the list a page at a time, and
// the memory the views hold for the tasks. Offscreen.

#include "ProcessMemory.h"
#include "QuietButton.h"
#include "app/AppModel.h"
#include "core/records/TaskList.h"
#include "core/storage/JSONStore.h"
#include "core/storage/MemoryDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/popover/PopoverPanel.h"
#include "shell/tray/StatusItemController.h"
#include "ui/popover/PopoverView.h"
#include "ui/tasks/TaskListView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

using namespace pendril;
using pendril::bench::QuietButton;
namespace ProcessMemory = pendril::bench::ProcessMemory;

namespace {

// `count` tasks as a long list holds them: mostly short open tasks, some long enough for two
// lines, every seventh with an estimate, every tenth done.
TaskList manyTasks(int count)
{
    const QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    QList<TaskItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QUuid::createUuid();
        task.title = i % 5 == 0
                         ? QStringLiteral("Read chapter %1 of the long report and write down what "
                                          "the figures say about the second quarter")
                               .arg(i)
                         : QStringLiteral("Task number %1").arg(i);
        task.createdAt = start.addSecs(i);
        task.estimatedPomodoros = i % 7 == 0 ? 3 : 0;
        task.completedPomodoros = i % 7 == 0 ? 1 : 0;
        if (i % 10 == 9) {
            task.isDone = true;
            task.completedAt = start.addSecs(count + i);
        }
        items << task;
    }
    return TaskList(std::move(items));
}

// A data folder holding `count` tasks and no history, made once per count.
QString dataFolder(int count)
{
    static QTemporaryDir root;
    static QMap<int, QString> folders;
    if (!folders.contains(count)) {
        const QString folder = root.path() + QStringLiteral("/tasks-%1/Pendril").arg(count);
        QDir().mkpath(folder);
        JSONStore<TaskList>(folder + QStringLiteral("/tasks.json")).save(manyTasks(count));
        folders.insert(count, folder);
    }
    return folders.value(count);
}

AppEnvironment environment(int count)
{
    AppEnvironment env;
    auto defaults = std::make_shared<MemoryDefaults>();
    // An ordinary start: the build of the last launch, so no pre-update backup.
    defaults->setValue(QStringLiteral("lastRunBuild"), QStringLiteral("1"));
    env.defaults = defaults;
    env.dataDirectory = dataFolder(count);
    env.bundle = Bundle{QStringLiteral("1.0"), QStringLiteral("1"), std::nullopt};
    env.worker = makeSystemWorker();
    return env;
}

// The program up to its tray item, with its data read: what is there before the first opening.
std::unique_ptr<AppDelegate> started(int count)
{
    auto delegate = std::make_unique<AppDelegate>(environment(count));
    delegate->applicationDidFinishLaunching(std::make_unique<QuietButton>());
    delegate->model().awaitData();
    QApplication::processEvents();
    return delegate;
}

TaskListView& taskList(StatusItemController& item)
{
    return *static_cast<PopoverView*>(item.panel().content())->taskList();
}

// The first opening of the popover on the Tasks tab: its views made, laid out and painted. The
// counters give what the open popover holds beyond the model, in all and per task.
void popoverOpen(benchmark::State& state)
{
    const int count = int(state.range(0));
    double viewBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<AppDelegate> delegate = started(count);
        ProcessMemory::returnFree();
        const std::size_t before = ProcessMemory::allocated();
        state.ResumeTiming();
        StatusItemController& item = *delegate->statusItem();
        item.open();
        benchmark::DoNotOptimize(item.panel().grab());
        state.PauseTiming();
        viewBytes = double(ProcessMemory::allocated()) - double(before);
        item.close();
        delegate.reset();
        state.ResumeTiming();
    }
    state.counters["viewKiB"] = viewBytes / 1024.0;
    state.counters["viewBytesPerTask"] = viewBytes / count;
}
BENCHMARK(popoverOpen)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One page further down the open list (back to the top after the last page), painted.
void popoverScroll(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::unique_ptr<AppDelegate> delegate = started(count);
    StatusItemController& item = *delegate->statusItem();
    item.open();
    TaskListView& list = taskList(item);
    QScrollBar& bar = *list.scrollArea().verticalScrollBar();
    QApplication::processEvents();
    benchmark::DoNotOptimize(item.panel().grab());
    ProcessMemory::resetPeak();
    const std::size_t resident = ProcessMemory::resident();
    for (auto _ : state) {
        bar.setValue(bar.value() >= bar.maximum() ? 0 : bar.value() + bar.pageStep());
        QApplication::processEvents();
        benchmark::DoNotOptimize(list.grab());
    }
    state.counters["pages"] = double(bar.maximum()) / std::max(1, bar.pageStep());
    state.counters["peakGrowthKiB"] = (double(ProcessMemory::peak()) - double(resident)) / 1024.0;
    item.close();
}
BENCHMARK(popoverScroll)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
