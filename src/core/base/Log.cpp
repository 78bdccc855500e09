#include "core/base/Log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace pendril::Log {

namespace {
// The one process-wide sink, like the standard error it stands for; guarded because the few
// worker threads may log too.
QMutex sinkMutex;
Capture* currentCapture = nullptr;
} // namespace

void line(const QString& text)
{
    const QString full = QStringLiteral("Pendril: ") + text;
    QMutexLocker locker(&sinkMutex);
    if (currentCapture) {
        currentCapture->m_lines.append(full);
        return;
    }
    const QByteArray bytes = full.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

Capture::Capture()
{
    QMutexLocker locker(&sinkMutex);
    m_previous = currentCapture;
    currentCapture = this;
}

Capture::~Capture()
{
    QMutexLocker locker(&sinkMutex);
    currentCapture = m_previous;
}

QStringList Capture::lines() const
{
    QMutexLocker locker(&sinkMutex);
    return m_lines;
}

void Capture::clear()
{
    QMutexLocker locker(&sinkMutex);
    m_lines.clear();
}

} // namespace pendril::Log
