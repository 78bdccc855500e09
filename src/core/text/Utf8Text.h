#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace pendril {

// Text from valid UTF-8, every character kept. QString::fromUtf8 drops a leading U+FEFF as a
// byte order mark (the common case, without one, stays on its fast path); inside a string read from
// a file it is a character like any other (a title may begin with it, or be nothing else), so it is
// kept here. A mark in front of a whole file is the file reader's business.
inline QString utf8Text(QByteArrayView utf8)
{
    constexpr QByteArrayView mark("\xEF\xBB\xBF");
    if (!utf8.startsWith(mark)) {
        return QString::fromUtf8(utf8);
    }
    // Not the mark plus fromUtf8 of the rest: that would drop a second mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

} // namespace pendril
