#pragma once

#include <QProxyStyle>

#include <functional>

class QApplication;

namespace pendril {

// The one Qt style the program's widgets are drawn with, whatever style the desktop sets (a
// style override, a platform theme such as qt6ct or the desktop's own): Fusion, which takes every
// colour from the look kit's palette. On top of it the look's keyboard ring stands in for the
// style's focus frames, so a control shows one ring, the look's, and a pop-up list none; and a
// menu's section heading is a row of its own over its group, with the room of any first row.
// Menus and tooltips float in the look's raised colours whatever palette the desktop's theme gives
// them, with the look's rounded corners and room round their rows; rounded only where a
// compositing manager draws their translucent windows, square and fully painted elsewhere.
//
// Once applied it stays: a desktop that sets another style or a style sheet while the program
// runs (a theme applying its settings late, or changed in the desktop's settings) gets the look
// back on the next turn of the event loop.
class LookStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Whether a compositing manager runs now; by default the desktop is asked.
    using CompositingProbe = std::function<bool()>;

    explicit LookStyle(CompositingProbe compositing = {});

    static constexpr qreal menuRadius = 8;
    static constexpr qreal tooltipRadius = 6;
    // The room between a menu's edge and its rows, on every side.
    static constexpr int menuMargin = 5;

    // Makes the look the application's style, unless it is already.
    static void apply();
    // Whether the application draws with the look now (a style sheet over it is foreign).
    static bool isApplied();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    // The arrows stop on a menu's disabled items too, so a screen reader says they are
    // unavailable instead of skipping them without a word.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    // An alert's sign is the look's symbol, not the desktop icon theme's.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
    using QProxyStyle::unpolish;
    void unpolish(QApplication* application) override;
    void unpolish(QWidget* widget) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel of a menu or tooltip: rounded where its window shows through, else square.
    void drawFloatingPanel(QPainter* painter, const QRect& rect, const QWidget* widget,
                           qreal radius) const;

    CompositingProbe m_compositing;
};

} // namespace pendril
