#include "PopoverPlaceholder.h"

#include "app/AppModel.h"
#include "core/time/TimeFormat.h"
#include "shell/WindowCoordinator.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pendril {

PopoverPlaceholder::PopoverPlaceholder(AppModel& model, WindowCoordinator& windows, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_phase(new QLabel(this))
    , m_time(new QLabel(this))
    , m_toggle(new QPushButton(this))
{
    m_phase->setAlignment(Qt::AlignCenter);
    m_time->setAlignment(Qt::AlignCenter);
    QFont clock = m_time->font();
    clock.setPixelSize(40);
    m_time->setFont(clock);

    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    auto* statistics = new QPushButton(QStringLiteral("Statistics"), this);
    auto* settings = new QPushButton(QStringLiteral("Settings…"), this);
    auto* quit = new QPushButton(QStringLiteral("Quit Pendril"), this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_toggle);
    controls->addWidget(reset);
    auto* window = new QHBoxLayout;
    window->addWidget(statistics);
    window->addWidget(settings);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_phase);
    layout->addWidget(m_time);
    layout->addLayout(controls);
    layout->addLayout(window);
    layout->addWidget(quit);

    TimerEngine& engine = model.engine();
    connect(m_toggle, &QPushButton::clicked, &engine, [&engine] { engine.toggle(); });
    connect(reset, &QPushButton::clicked, &engine, [&engine] { engine.reset(); });
    connect(statistics, &QPushButton::clicked, &windows,
            [&windows] { windows.show(Pane::statistics); });
    connect(settings, &QPushButton::clicked, &windows, [&windows] { windows.showSettings(); });
    connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    for (const auto signal : {&TimerEngine::phaseChanged, &TimerEngine::statusChanged,
                              &TimerEngine::nowChanged, &TimerEngine::plannedDurationChanged}) {
        connect(&engine, signal, this, &PopoverPlaceholder::showState);
    }
    showState();
}

void PopoverPlaceholder::showState()
{
    const TimerEngine& engine = m_model.engine();
    m_phase->setText(title(engine.phase()));
    m_time->setText(TimeFormat::clock(engine.remaining()));
    m_toggle->setText(engine.isRunning()  ? QStringLiteral("Pause")
                      : engine.isPaused() ? QStringLiteral("Resume")
                                          : QStringLiteral("Start"));
}

} // namespace pendril
