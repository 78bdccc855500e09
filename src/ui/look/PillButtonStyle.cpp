/*
 * Sizes and draws the capsule buttons from a per-variant table of font size, weight, padding and
 * minimum size. `font` and `size` both read that table. `paint` scales the whole drawing about the
 * rectangle's centre by the state's scale, then fills the capsule and writes the text.
 */
#include "PillButtonStyle.h"

#include "CapsuleSurface.h"
#include "Fonts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace pendril::PillButtonStyle {

namespace {

struct Metrics {
    int fontSize;
    QFont::Weight weight;
    int padding;
    int minWidth;
    int minHeight;
};

Metrics metricsFor(Variant variant)
{
    if (variant == Variant::prominent) {
        return {14, QFont::DemiBold, 22, 116, 38};
    }
    return {13, QFont::Medium, 16, 0, 34};
}

// The text as it shows: "&&" is one '&', a lone '&' marks nothing.
QString shown(const QString& text)
{
    QString result = text;
    return result.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

QFont font(Variant variant)
{
    const Metrics metrics = metricsFor(variant);
    return Fonts::system(metrics.fontSize, metrics.weight);
}

QSize size(Variant variant, const QString& text)
{
    const Metrics metrics = metricsFor(variant);
    const QFontMetrics fm(font(variant));
    // For example, a plain button whose text is 60 px wide gets max(0, 60 + 2 × 16) = 92 px wide,
    // and 34 tall unless the font's line is taller.
    return {std::max(metrics.minWidth, fm.horizontalAdvance(shown(text)) + 2 * metrics.padding),
            std::max(metrics.minHeight, fm.height())};
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, Variant variant, State state,
           ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating to the centre, scaling, and translating back shrinks the drawing about its
    // centre: at 0.96 a 100 px wide button draws 96 px wide, 2 px in from each side.
    painter.translate(rect.center());
    painter.scale(state.scale, state.scale);
    painter.translate(-rect.center());

    QColor textColor;
    if (variant == Variant::prominent) {
        painter.fillPath(
            CapsuleSurface::capsule(rect),
            Theme::color(Theme::Role::solidPrimary, scheme, state.pressed ? 0.82 : 1.0));
        textColor = Theme::color(Theme::Role::onSolidPrimary, scheme);
    } else {
        CapsuleSurface::paint(painter, rect, scheme, state.pressed);
        textColor =
            Theme::color(state.enabled ? Theme::Role::primary : Theme::Role::tertiary, scheme);
    }
    painter.setPen(textColor);
    painter.setFont(font(variant));
    // With mnemonics hidden, "&&" is drawn as one '&', which is the text `size` measured through
    // `shown`.
    painter.drawText(rect, Qt::AlignCenter | Qt::TextHideMnemonic | Qt::TextSingleLine, text);
    // Restoring undoes the scale, pen and font, so the caller's painter comes back as it was.
    painter.restore();
}

} // namespace pendril::PillButtonStyle
