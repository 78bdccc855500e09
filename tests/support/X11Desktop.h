#pragma once

// A desktop for tests on a virtual X server of their own (support/run-on-x-server). The test is
// the window manager: it publishes the client list and the active window on the root, and
// receives the requests sent to the window manager. The apps are child processes
// (pendril-x11-test-client, whose path PENDRIL_X11_TEST_CLIENT gives), so the server knows them by
// their own pids.

#include "platform/linux/x11/XcbConnection.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>

#include <cstdlib>
#include <deque>
#include <memory>
#include <ostream>
#include <xcb/xcb.h>

namespace pendril::test {

using Window = XcbConnection::Window;

struct Client {
    std::unique_ptr<QProcess> process;
    QList<Window> windows;
    qint64 pid = 0;
};

struct Message {
    Window window;
    QByteArray type;
    std::uint32_t first;

    friend bool operator==(const Message&, const Message&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Message& message)
{
    return out << message.window << ' ' << message.type.constData() << ' ' << message.first;
}

class Desktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_wm) << "no X server: run under support/run-on-x-server";
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_wm->get(), m_wm->root(), XCB_CW_EVENT_MASK, &mask);
        m_ownWindow = xcb_generate_id(m_wm->get());
        xcb_create_window(m_wm->get(), XCB_COPY_FROM_PARENT, m_ownWindow, m_wm->root(), 0, 0, 10,
                          10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        setRoot("_NET_SUPPORTING_WM_CHECK", {m_ownWindow});
    }

    void TearDown() override
    {
        for (Client& client : m_clients) {
            client.process->closeWriteChannel();
            client.process->waitForFinished(20000);
        }
    }

    const Client& launch(const QStringList& arguments)
    {
        Client client;
        client.process = std::make_unique<QProcess>();
        client.process->start(QStringLiteral(PENDRIL_X11_TEST_CLIENT), arguments);
        EXPECT_TRUE(client.process->waitForStarted(20000));
        const QDeadlineTimer deadline(20000);
        while (!client.process->canReadLine() && !deadline.hasExpired()) {
            client.process->waitForReadyRead(100);
        }
        for (const QByteArray& id : client.process->readLine().simplified().split(' ')) {
            client.windows << id.toUInt();
        }
        client.pid = client.process->processId();
        m_clients.push_back(std::move(client));
        return m_clients.back();
    }

    void setRoot(const char* property, const QList<Window>& windows)
    {
        xcb_change_property(m_wm->get(), XCB_PROP_MODE_REPLACE, m_wm->root(), m_wm->atom(property),
                            XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(windows.size()),
                            windows.constData());
        sync();
    }

    // Waits until the server has carried out every request sent so far, so that a request from
    // another connection sees their effect.
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_wm->get(), xcb_get_input_focus(m_wm->get()), nullptr));
    }

    // Whether some client follows the window's properties. The test clients never do, and the
    // X11 front-app source follows the active window it last read: so this tells when the source
    // has read a change that, rightly, changes nothing it reports.
    bool propertiesFollowed(Window window)
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_wm->get(), xcb_get_window_attributes(m_wm->get(), window), nullptr);
        const bool followed = attributes != nullptr &&
                              (attributes->all_event_masks & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
        std::free(attributes);
        return followed;
    }

    void removeFromRoot(const char* property)
    {
        xcb_delete_property(m_wm->get(), m_wm->root(), m_wm->atom(property));
        sync();
    }

    // The requests the window manager received, once there are `count` of them.
    QList<Message> messages(qsizetype count)
    {
        const QDeadlineTimer deadline(20000);
        while (m_messages.size() < count && !deadline.hasExpired()) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_wm->get())) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    const auto name = xcb_get_atom_name_reply(
                        m_wm->get(), xcb_get_atom_name(m_wm->get(), message->type), nullptr);
                    m_messages.append({message->window,
                                       QByteArray(xcb_get_atom_name_name(name),
                                                  xcb_get_atom_name_name_length(name)),
                                       message->data.data32[0]});
                    std::free(name);
                }
                std::free(event);
            }
            test::runEventLoop(5);
        }
        return m_messages;
    }

    std::shared_ptr<XcbConnection> m_wm = XcbConnection::open();
    Window m_ownWindow = 0;
    std::deque<Client> m_clients;
    QList<Message> m_messages;
};

} // namespace pendril::test
