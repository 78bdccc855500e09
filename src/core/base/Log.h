#pragma once

#include <QString>
#include <QStringList>

namespace pendril {

// The program's log: one plain line per event, "Pendril: " + the text, written to standard
// error as data (never as a format). Tests divert the lines into memory with Log::Capture.
namespace Log {

void line(const QString& text);

// While an instance lives, log lines go to it instead of standard error (innermost wins).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Every captured line, each with its "Pendril: " prefix.
    QStringList lines() const;
    void clear();

private:
    friend void line(const QString& text);
    Capture* m_previous;
    QStringList m_lines;
};

} // namespace Log
} // namespace pendril
