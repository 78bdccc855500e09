/*
 * Turns a dial state into an SVG icon and the name it goes by. Both public pairs first put the
 * state on its step with DialGlyph::rounded, so name and drawing agree. DialMark lays out the
 * shapes in a 16-point frame, pathData turns each outline into SVG path data, and number writes
 * every coordinate. The symbolic variant colours through currentColor under the ColorScheme-Text
 * class; the inked variant uses one fixed fill and its own break opacity.
 */
#include "DialIconFile.h"

#include "DialMark.h"

#include <QPainterPath>
#include <QRectF>

#include <cmath>

namespace pendril::DialIconFile {

namespace {

// What a renderer that recolours nothing draws: a dark grey that reads on a light panel.
constexpr char defaultColor[] = "#232629";

QString styleName(DialGlyph::State::Style style)
{
    using Style = DialGlyph::State::Style;
    switch (style) {
    case Style::idle:
        return QStringLiteral("idle");
    case Style::running:
        return QStringLiteral("running");
    case Style::paused:
        return QStringLiteral("paused");
    case Style::onBreak:
        return QStringLiteral("break");
    }
    // Reached only by a value outside the four enumerators.
    return QStringLiteral("idle");
}

// Rounds to thousandths, then trims trailing zeros and a bare point: 2.5004 gives "2.500", then
// "2.5"; 3.0 gives "3"; a tiny negative that rounds to "-0" is written as "0".
QByteArray number(double value)
{
    // Three decimals are far below a pixel at any panel size; the C locale's point always.
    QByteArray text = QByteArray::number(std::round(value * 1000) / 1000, 'f', 3);
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray pathData(const QPainterPath& path)
{
    QByteArray data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // Each MoveTo after the first closes the subpath before it with Z.
            if (!data.isEmpty()) {
                data += "Z";
            }
            data += "M" + number(e.x) + " " + number(e.y);
            break;
        case QPainterPath::LineToElement:
            data += "L" + number(e.x) + " " + number(e.y);
            break;
        case QPainterPath::CurveToElement:
            // A curve's first control point; the two CurveToData elements that follow add its
            // second control point and its end.
            data += "C" + number(e.x) + " " + number(e.y);
            break;
        case QPainterPath::CurveToDataElement:
            data += " " + number(e.x) + " " + number(e.y);
            break;
        }
    }
    if (!data.isEmpty()) {
        data += "Z";
    }
    return data;
}

// For example, paused at 0.5 with the drift dot gives step 60 and "pendril-dial-paused-60-drift".
QString baseName(const DialGlyph::State& state)
{
    const DialGlyph::State on = DialGlyph::rounded(state);
    const int step = int(std::lround(on.remaining * DialGlyph::steps));
    return QStringLiteral("pendril-dial-") + styleName(on.style) + u'-' + QString::number(step) +
           (on.drifting ? QStringLiteral("-drift") : QString());
}

// `fill`: the attributes that colour each part.
QByteArray drawing(const DialMark& mark, const QByteArray& head, const QByteArray& fill)
{
    const QByteArray side = QByteArray::number(DialGlyph::points);
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" +
                     side + "\" viewBox=\"0 0 " + side + " " + side + "\">\n" + head;
    // The break's dimming is set once on the group, not multiplied into each shape's own opacity.
    svg += "<g opacity=\"" + number(mark.groupOpacity()) + "\">\n";
    for (const DialMark::Shape& shape :
         mark.shapes(QRectF(0, 0, DialGlyph::points, DialGlyph::points))) {
        svg += "<path " + fill + " fill-rule=\"evenodd\" opacity=\"" + number(shape.opacity) +
               "\" d=\"" + pathData(shape.outline) + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

} // namespace

QString iconName(const DialGlyph::State& state)
{
    return baseName(state) + QStringLiteral("-symbolic");
}

QByteArray document(const DialGlyph::State& state)
{
    return drawing(DialMark{DialGlyph::rounded(state), DialGlyph::lineWidth},
                   "<style type=\"text/css\" id=\"current-color-scheme\">.ColorScheme-Text{color:" +
                       QByteArray(defaultColor) + ";}</style>\n",
                   "class=\"ColorScheme-Text\" fill=\"currentColor\"");
}

// A red ink gives "…-ink-ff0000"; with no "-symbolic", hosts draw it in that colour as it is.
QString iconName(const DialGlyph::State& state, const QColor& ink)
{
    return baseName(state) + QStringLiteral("-ink-") + ink.name(QColor::HexRgb).mid(1);
}

QByteArray document(const DialGlyph::State& state, const QColor& ink, double breakOpacity)
{
    DialMark mark{DialGlyph::rounded(state), DialGlyph::lineWidth};
    // Takes effect only through groupOpacity, so only for the onBreak style.
    mark.breakOpacity = breakOpacity;
    return drawing(mark, {}, "fill=\"" + ink.name(QColor::HexRgb).toLatin1() + '"');
}

} // namespace pendril::DialIconFile
