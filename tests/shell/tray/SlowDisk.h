#pragma once

// A disk as slow as a test likes, for the tray's icon folder.

#include "shell/tray/DialIconFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace pendril::test {

// Writes off the main thread wait until the disk is opened. Writes on the main thread are
// counted and go through (a main thread that waited would hang the test).
class SlowDisk {
public:
    DialIconFolder::WriteFile writer()
    {
        return [this](const QString& path, const QByteArray& bytes) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                ++mainThreadWrites;
            } else {
                std::unique_lock lock(m_mutex);
                m_opened.wait(lock, [this] { return m_open; });
            }
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

    // Only the main thread touches it.
    int mainThreadWrites = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

} // namespace pendril::test
