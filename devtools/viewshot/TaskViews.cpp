// The task list and its pieces, on a model of their own filled with sample tasks.

#include "ViewRegistry.h"
#include "app/AppModel.h"
#include "core/storage/Defaults.h"
#include "core/storage/MemoryDefaults.h"
#include "ui/look/PopoverBackdrop.h"
#include "ui/popover/PopoverView.h"
#include "ui/tasks/AddTaskField.h"
#include "ui/tasks/CheckCircle.h"
#include "ui/tasks/SessionDots.h"
#include "ui/tasks/TaskListView.h"
#include "ui/tasks/TaskRow.h"
#include "ui/tasks/TaskRowStack.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace pendril::viewshot {

namespace {

// An application model on a temporary folder, alive as long as the view that shows it.
class ModelHost : public QWidget {
public:
    explicit ModelHost(const ViewContext& context)
    {
        AppEnvironment environment;
        environment.clock = context.clock;
        environment.defaults = std::make_shared<MemoryDefaults>();
        environment.dataDirectory = m_folder.path() + QStringLiteral("/Pendril");
        m_model = std::make_unique<AppModel>(std::move(environment));
        m_motion = context.motion;
    }
    ~ModelHost() override
    {
        // The views go before the model they watch.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }

    AppModel& model() { return *m_model; }
    const MotionPreference* motion() const { return m_motion; }

    // Adds a task; returns its id.
    QUuid add(const QString& title, qint64 estimate = 0, qint64 completed = 0, bool done = false)
    {
        m_model->addTask(title);
        const TaskItem added = m_model->tasks().open().last();
        if (estimate > 0 || completed > 0) {
            TaskList tasks = m_model->tasks();
            QList<TaskItem> items = tasks.items();
            for (TaskItem& item : items) {
                if (item.id == added.id) {
                    item.estimatedPomodoros = estimate;
                    item.completedPomodoros = completed;
                }
            }
            m_model->setTasks(TaskList(items));
        }
        if (done) {
            m_model->toggleTask(added.id);
        }
        return added.id;
    }

    void fill(const QString& fixture)
    {
        if (fixture == QLatin1String("empty")) {
            return;
        }
        if (fixture == QLatin1String("100k")) {
            fillHundredThousand();
            return;
        }
        const QUuid current = add(QStringLiteral("Draft the chapter outline"), 4, 2);
        add(QStringLiteral("Review pull request #42 & reply to the comments about naming"), 2);
        add(QStringLiteral("Plan tomorrow"));
        if (fixture == QLatin1String("many")) {
            for (const char* title : {"Call the dentist", "Read two papers on spaced repetition",
                                      "Water the plants", "Update the budget sheet"}) {
                add(QString::fromUtf8(title), 1);
            }
        }
        add(QStringLiteral("Email Sam the slides"), 1, 1, true);
        add(QStringLiteral("Stretch"), 0, 0, true);
        m_model->setCurrentTaskID(current);
        m_model->tasks();
        // The re-sort after the ticks, as it would be after the short delay.
        TaskList sorted = m_model->tasks();
        sorted.normalize();
        m_model->setTasks(sorted);
    }

private:
    // 100,000 tasks, as an import may bring: short and long titles, some estimated, every tenth
    // done, one title of a megabyte, the third one current.
    void fillHundredThousand()
    {
        const QDateTime created = m_model->clock()();
        QList<TaskItem> items;
        items.reserve(100000);
        for (int index = 0; index < 100000; ++index) {
            TaskItem task;
            task.id = QUuid::createUuid();
            task.title = index == 4 ? QStringLiteral("A title of a megabyte ").repeated(1 << 16)
                         : index % 5 == 0
                             ? QStringLiteral("Task %1: read the chapter and write down what the "
                                              "figures say about the second quarter")
                                   .arg(index + 1)
                             : QStringLiteral("Task %1").arg(index + 1);
            task.createdAt = created;
            task.estimatedPomodoros = index % 7 == 0 ? 3 : 0;
            task.completedPomodoros = index % 7 == 0 ? 1 : 0;
            if (index % 10 == 9) {
                task.isDone = true;
                task.completedAt = created;
            }
            items << task;
        }
        TaskList tasks(items);
        tasks.normalize();
        m_model->setTasks(tasks);
        m_model->setCurrentTaskID(m_model->tasks().items().at(2).id);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<AppModel> m_model;
    const MotionPreference* m_motion = nullptr;
};

QWidget* taskList(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    host->fill(fixture);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TaskListView(host->model(), host->motion(), host));
    return host;
}

// The whole popover on its backdrop: "running-focus", "idle-empty", "many-tasks",
// "100k-tasks" (scrolled to the middle with "100k-tasks-middle", to the end with
// "100k-tasks-end") and "progress-tab".
QWidget* popover(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    host->fill(fixture == QLatin1String("idle-empty")      ? QStringLiteral("empty")
               : fixture == QLatin1String("many-tasks")    ? QStringLiteral("many")
               : fixture.startsWith(QLatin1String("100k")) ? QStringLiteral("100k")
                                                           : QStringLiteral("some"));
    if (fixture == QLatin1String("running-focus")) {
        host->model().engine().toggle();
    }
    auto* backdrop = new PopoverBackdrop(host);
    auto* view = new PopoverView(
        host->model(), nullptr, host->motion(), [] {}, host);
    if (fixture == QLatin1String("progress-tab")) {
        view->setTab(PopoverTab::progress, false);
    }
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 0, Qt::AlignTop);
    view->adjustSize();
    host->resize(view->size());
    backdrop->resize(view->size());
    backdrop->lower();
    if (fixture == QLatin1String("100k-tasks-middle") ||
        fixture == QLatin1String("100k-tasks-end")) {
        // Once shown and laid out.
        const bool end = fixture.endsWith(QLatin1String("end"));
        QMetaObject::invokeMethod(
            view,
            [view, end] {
                QScrollBar* bar = view->taskList()->scrollArea().verticalScrollBar();
                bar->setValue(end ? bar->maximum() : bar->maximum() / 2);
            },
            Qt::QueuedConnection);
    }
    return host;
}

QWidget* taskRow(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    QUuid id;
    if (fixture == QLatin1String("open")) {
        id = host->add(QStringLiteral("Plan tomorrow"));
    } else if (fixture == QLatin1String("current")) {
        id = host->add(QStringLiteral("Draft the chapter outline"), 4, 2);
        host->model().setCurrentTaskID(id);
    } else if (fixture == QLatin1String("done")) {
        id = host->add(QStringLiteral("Email Sam the slides"), 3, 5, true);
    } else if (fixture == QLatin1String("markup")) {
        id = host->add(QStringLiteral("50% <b>R&D</b> %1"), 2, 1);
    } else if (fixture == QLatin1String("megabyte")) {
        // Past what a rename keeps, as an import may bring: set directly.
        id = host->add(QStringLiteral("placeholder"), 3, 1);
        TaskItem task = *host->model().tasks()[id];
        task.title = QStringLiteral("A title of a megabyte ").repeated(1 << 16);
        host->model().setTasks(TaskList({task}));
    } else {
        id = host->add(QStringLiteral("Review pull request #42 and reply to every comment about "
                                      "naming, the tests and the layout of the settings file"),
                       8, 3);
        host->model().setCurrentTaskID(id);
    }
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(TaskRowStack::sideMargin, 0, TaskRowStack::sideMargin, 0);
    auto* row = new TaskRow(host->model(), *host->model().tasks()[id], host);
    layout->addWidget(row, 0, Qt::AlignVCenter);
    if (fixture == QLatin1String("editing")) {
        row->startRenaming();
    }

    return host;
}

QWidget* checkCircles()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);
    for (const bool on : {false, true}) {
        auto* circle = new CheckCircle(row);
        circle->setOn(on);
        layout->addWidget(circle);
    }
    layout->addStretch();
    return row;
}

QWidget* sessionDots(const QString& fixture)
{
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    const auto add = [&](qint64 done, qint64 total) {
        auto* dots = new SessionDots(row);
        dots->setValues(done, total);
        layout->addWidget(dots, 0, Qt::AlignLeft);
    };
    if (fixture == QLatin1String("huge")) {
        add(3, std::numeric_limits<qint64>::max());
    } else {
        add(0, 3);
        add(2, 4);
        add(5, 3);
        add(1, 8);
    }
    return row;
}

QWidget* addTask(const ViewContext& context, const QString& fixture)
{
    auto* host = new ModelHost(context);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* field = new AddTaskField(host->model(), host);
    layout->addWidget(field);
    if (fixture == QLatin1String("typed")) {
        field->lineEdit().setText(QStringLiteral("Buy oat milk"));
    }
    return host;
}

} // namespace

void registerTaskViews(ViewRegistry& registry)
{
    registry.add({QStringLiteral("popover"),
                  {QStringLiteral("running-focus"), QStringLiteral("idle-empty"),
                   QStringLiteral("many-tasks"), QStringLiteral("100k-tasks"),
                   QStringLiteral("100k-tasks-middle"), QStringLiteral("100k-tasks-end"),
                   QStringLiteral("progress-tab")},
                  {348, 707},
                  popover});
    registry.add({QStringLiteral("tasklist"),
                  {QStringLiteral("some"), QStringLiteral("empty"), QStringLiteral("many")},
                  {348, 236},
                  taskList});
    registry.add({QStringLiteral("taskrow"),
                  {QStringLiteral("long"), QStringLiteral("open"), QStringLiteral("current"),
                   QStringLiteral("done"), QStringLiteral("markup"), QStringLiteral("megabyte"),
                   QStringLiteral("editing")},
                  {348, 60},
                  taskRow});
    registry.add({QStringLiteral("checkcircle"),
                  {QStringLiteral("both")},
                  {120, 34},
                  [](const ViewContext&, const QString&) { return checkCircles(); }});
    registry.add({QStringLiteral("sessiondots"),
                  {QStringLiteral("some"), QStringLiteral("huge")},
                  {200, 80},
                  [](const ViewContext&, const QString& fixture) { return sessionDots(fixture); }});
    registry.add({QStringLiteral("addtask"),
                  {QStringLiteral("empty"), QStringLiteral("typed")},
                  {348, 54},
                  addTask});
}

} // namespace pendril::viewshot
