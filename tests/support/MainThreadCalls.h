#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace pendril::test {

// Counts the queued calls the main thread runs while it lives (a signal from the bus is one),
// so a test can tell how much work a flood caused there without timing anything.
class MainThreadCalls : public QObject {
public:
    MainThreadCalls() { QCoreApplication::instance()->installEventFilter(this); }
    ~MainThreadCalls() override { QCoreApplication::instance()->removeEventFilter(this); }
    MainThreadCalls(const MainThreadCalls&) = delete;
    MainThreadCalls& operator=(const MainThreadCalls&) = delete;

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall) {
            ++m_count;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

} // namespace pendril::test
