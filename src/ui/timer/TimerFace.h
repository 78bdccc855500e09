#pragma once

#include "ui/look/SpringAnimation.h"
#include "ui/look/Theme.h"
#include "ui/timer/TimerFaceState.h"

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

namespace pendril {

class AppSettings;
class CycleDashes;
class EditableTime;
class PhaseGlyph;

// The large timer of the popover, and the still preview of the timer settings: a ring, a bar or
// the digits alone, with the phase glyph, the clock, the cycle dashes and a caption. It keeps no
// timer state: the host passes the values on every change.
class TimerFace : public QWidget {
    Q_OBJECT

public:
    // `settings` (the phase symbols) must outlive the face.
    explicit TimerFace(AppSettings& settings, QWidget* parent = nullptr);

    void setValues(TimerFaceValues values);
    void setReduceMotion(bool on);

    const TimerFaceValues& values() const { return m_values; }
    const TimerFaceState& state() const { return m_state; }
    // The progress drawn now, which follows the values' progress by the state's animation.
    double shownProgress() const { return m_progress; }

    PhaseGlyph* glyph() const { return m_glyph; }
    EditableTime* time() const { return m_time; }
    CycleDashes* dashes() const { return m_dashes; }

    // Where each part sits for a look, in the face's coordinates.
    struct Layout {
        QRectF glyph;
        QRectF time;
        QRectF dashes;
        QRectF caption;
        QRectF ring; // the 184-point bezel frame; empty unless ring
        QRectF bar;  // the 220 x 12 frame; empty unless bar
    };
    Layout layoutFor(TimerStyle style) const;

    // The clock's size for a text in a look: the designed size, or the largest smaller one at
    // which the text fits the look's space (inside the ring's track, within the bar, within the
    // row), so the hours form never runs over the ring.
    int timeSizeFor(TimerStyle style, const QString& text) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Layout layoutFor(TimerStyle style, QSizeF time) const;
    bool timeFits(TimerStyle style, const QString& text, int size) const;
    void moveProgress(double target);
    void placeChildren();
    void paintLook(QPainter& painter, TimerStyle style, const Layout& layout,
                   const QRectF& exposed) const;
    void paintRing(QPainter& painter, const QRectF& frame) const;
    const QPixmap& ringBackground(ColorScheme scheme, qreal devicePixelRatio) const;
    const QImage& arcLayer(double progress, const QColor& primary, qreal ratio) const;
    const QImage& headSprite(ColorScheme scheme, qreal ratio) const;
    void paintBar(QPainter& painter, const QRectF& frame) const;
    void paintCaption(QPainter& painter, const QRectF& rect) const;

    TimerFaceValues m_values;
    TimerFaceState m_state;
    bool m_reduceMotion = false;
    // Whether the face has been drawn since it was last shown: values it catches up to as it
    // comes back on screen show at once.
    bool m_drawnSinceShown = false;

    PhaseGlyph* m_glyph;
    EditableTime* m_time;
    CycleDashes* m_dashes;

    double m_progress = 0;
    QVariantAnimation m_linearProgress;
    SpringAnimation m_springProgress;
    SpringAnimation m_opacity;
    // A change of look: 0 shows the previous style, 1 the current one.
    TimerStyle m_previousStyle = TimerStyle::ring;
    SpringAnimation m_styleChange;
    mutable QPixmap m_ringBackground;
    mutable ColorScheme m_ringBackgroundScheme = ColorScheme::light;
    // The arc as last drawn, and what it was drawn for: a repaint that leaves the arc as it was
    // (the pulsing cycle dash below it, sixty times a second) copies it without drawing it anew.
    mutable QImage m_arcLayer;
    mutable double m_arcLayerProgress = -1;
    mutable QRgb m_arcLayerColor = 0;
    mutable QImage m_headSprite;
    mutable ColorScheme m_headSpriteScheme = ColorScheme::light;
    QString m_previousCaption;
    SpringAnimation m_captionChange;
    // The last fitted clock size and what it was fitted for; the digits take cells of one width,
    // so the text's length stands for the text.
    struct FittedTime {
        TimerStyle style = TimerStyle::ring;
        qsizetype length = -1;
        int size = 0;
    };
    mutable FittedTime m_fittedTime;
    // The current look's layout as the children were last placed: measuring it takes text
    // layout, which a frame of the rolling clock or the pulsing dash need not redo.
    Layout m_layout;
};

} // namespace pendril
