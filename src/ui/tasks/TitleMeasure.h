#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringView>

#include <array>

namespace pendril {

// A task title's width on one line, estimated from the advance of each of its characters in the
// title's font, each measured once: a long list learns which titles take a second line without
// shaping them all (100,000 titles in milliseconds, where shaping takes most of a second).
// Kerning and ligatures are left out, so a title within a few pixels of a row's width may come out
// a line off; the rows made for the screen measure their titles exactly.
class TitleMeasure {
public:
    // Counting stops past this width: no row is as wide, and a title of megabytes costs no more
    // than a short one.
    static constexpr float widest = 8192;

    explicit TitleMeasure(const QFont& font);

    // The estimated width of `title` drawn on one line (line breaks and tabs as spaces, as the
    // row shows them), blanks at its end left out, as a line break leaves them; at most `widest`.
    float width(QStringView title);

private:
    float advance(char32_t codePoint);

    QFontMetricsF m_metrics;
    // The first code points (Latin, Greek, Cyrillic, Hebrew, Arabic...) in a table, the rest by
    // hash; negative until measured.
    std::array<float, 0x800> m_low;
    QHash<char32_t, float> m_high;
};

} // namespace pendril
