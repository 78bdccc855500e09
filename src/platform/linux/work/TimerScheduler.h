#pragma once

#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace pendril {

// The scheduler on Qt's precise single-shot timers, each owned by its task's context object.
class TimerScheduler : public QObject, public Scheduler {
    Q_OBJECT

public:
    using QObject::QObject;

    Token schedule(double seconds, QObject* context, std::function<void()> action) override;
    void cancel(Token token) override;

private:
    Token m_lastToken = 0;
    QHash<Token, QPointer<QTimer>> m_timers;
};

} // namespace pendril
