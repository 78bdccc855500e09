#pragma once

#include "ui/look/SpringAnimation.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <QWidget>

namespace pendril {

// The remaining time as a clock whose digits roll down as it counts. Digits sit in cells of one
// width so the clock never jitters; with Reduce Motion on they change in place. Only the changed
// digits move, inside the line the digits fill, so nothing rolls over the views above or below.
class TimeText : public QWidget {
    Q_OBJECT

public:
    explicit TimeText(QWidget* parent = nullptr);

    void setRemaining(double seconds);
    void setPointSize(int size);
    void setReduceMotion(bool on) { m_reduceMotion = on; }

    double remaining() const { return m_remaining; }
    const QString& text() const { return m_text; }
    // What a screen reader says of it: the clock text and " remaining".
    QString spokenText() const { return m_text + QStringLiteral(" remaining"); }
    // The text the last change rolls from: the one on screen when it came, so values that came
    // and went between two frames never show.
    const QString& previousText() const { return m_previous; }
    int pointSize() const { return m_size; }
    // Whether changed digits are still rolling into place.
    bool isRolling() const { return m_roll.isMoving(); }
    // The line the digits fill, across the widget: rolling digits are drawn inside it only.
    QRectF lineRect() const;
    // What a frame of the roll repaints: the changed digits' cells on the line (the whole widget
    // when the text's length changed), and those of a roll still in flight.
    QRect rollArea() const { return m_rollArea; }

    // The clock's font at a size: semibold, letters drawn 2 % of the size closer together.
    static QFont font(int size);
    // The advance of each character of `text` in the clock's layout: every digit takes the
    // widest digit's cell.
    static QVector<double> cellWidths(const QString& text, const QFont& font);
    // The size the clock takes for `text` at a point size.
    static QSizeF textSize(const QString& text, int size);
    // The band the digits' ink fills when the clock is drawn in `area`, full width.
    static QRectF lineRect(const QFont& font, const QRectF& area);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The time between two frames of the roll.
    static constexpr int rollFrameMs = 33;

signals:
    // A frame of the roll is about to be drawn: what changes nearby may draw with it.
    void rollFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void paintText(QPainter& painter, const QString& text, double shift, double opacity,
                   const QString& other, bool changedOnly, const QRect& exposed);
    void paintRollFrame();
    // The cells that differ between the text rolled from and the text rolled to, on the line.
    QRect changedCells() const;
    // The clock's font at the current size and the cells of `text` in it, kept from frame to
    // frame: a roll draws many frames of the same two texts.
    const QFont& clockFont() const;
    const QVector<double>& cells(const QString& text) const;
    // One character laid out once in the clock's font: no frame shapes text anew.
    const QStaticText& glyphText(QChar c) const;

    double m_remaining = 0;
    QString m_text;
    QString m_previous;
    // Whether the current text has been on screen; until it has, a new text replaces it as the
    // roll's destination and the roll still starts from what was shown before.
    bool m_shown = false;
    // Whether the clock has been drawn since it was last shown: the time it catches up to as it
    // comes back on screen shows at once, not rolled to from a time long gone.
    bool m_drawnSinceShown = false;
    int m_size = 40;
    bool m_reduceMotion = false;
    // The line for the size and widget size it was measured at: a roll draws many frames.
    mutable QRectF m_line;
    mutable int m_lineSize = 0;
    mutable QSize m_lineArea;
    // 0 while the previous text shows, 1 once the new one has rolled in.
    SpringAnimation m_roll;
    // What the roll in flight has drawn in: a change mid-roll still clears its cells.
    QRect m_rollArea;
    mutable int m_fontSize = 0;
    mutable QFont m_font;
    struct Cells {
        QString text;
        QVector<double> widths;
    };
    // The two texts a roll draws, at m_fontSize.
    mutable Cells m_cells[2];
    mutable int m_nextCells = 0;
    mutable QHash<QChar, QStaticText> m_glyphs;
};

} // namespace pendril
