#pragma once

#include "platform/MouseDownMonitor.h"
#include "platform/linux/x11/XcbConnection.h"

#include <memory>

class QSocketNotifier;

namespace pendril {

// Presses as the X server's input extension (XInput 2.1 or later) reports them raw to a listener
// on the root window: every press reaches it, whichever client has the pointer grabbed, and
// nothing reaches the other clients differently for it. Over a connection of its own.
class X11MouseDownMonitor : public MouseDownMonitor {
    Q_OBJECT

public:
    // Unavailable without an X server or without the extension.
    explicit X11MouseDownMonitor(std::shared_ptr<XcbConnection> connection,
                                 QObject* parent = nullptr);

    bool available() const override { return m_connection != nullptr; }
    void setWatching(bool watching) override;
    void readPending() override;

    // Whether a raw press of this button is a click: wheel steps (4 to 7) come as presses too.
    static bool isClickButton(std::uint32_t button);

private:
    void readEvents();

    std::shared_ptr<XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    std::uint8_t m_opcode = 0;
    bool m_watching = false;
};

} // namespace pendril
