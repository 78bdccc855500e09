#include "LookStyle.h"

#include "Symbols.h"
#include "Theme.h"
#include "platform/Compositing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <optional>

namespace pendril {

namespace {

// A menu's section heading (a separator with a title) as the row it is drawn as: the menu's own
// row with the title in the secondary level, semibold, never highlighted.
std::optional<QStyleOptionMenuItem> headingRow(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || item->menuItemType != QStyleOptionMenuItem::Separator ||
        item->text.isEmpty()) {
        return std::nullopt;
    }
    QStyleOptionMenuItem row(*item);
    row.menuItemType = QStyleOptionMenuItem::Normal;
    row.checkType = QStyleOptionMenuItem::NotCheckable;
    row.state &= ~QStyle::State_Selected;
    row.font.setWeight(QFont::DemiBold);
    row.fontMetrics = QFontMetrics(row.font);
    const QColor secondary = Theme::color(Theme::Role::secondary, Theme::scheme());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
            row.palette.setColor(group, role, secondary);
        }
    }
    return row;
}

// The row under the pointer or the keyboard in a menu (or a picker's list drawn as one), drawn
// plain over the look's rounded highlight: its title and marks in the highlighted text colour.
std::optional<QStyleOptionMenuItem> highlightedRow(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || item->menuItemType == QStyleOptionMenuItem::Separator ||
        !item->state.testFlag(QStyle::State_Selected) ||
        !item->state.testFlag(QStyle::State_Enabled)) {
        return std::nullopt;
    }
    QStyleOptionMenuItem row(*item);
    row.state &= ~QStyle::State_Selected;
    const QColor ink = item->palette.color(QPalette::Active, QPalette::HighlightedText);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
            row.palette.setColor(group, role, ink);
        }
    }
    return row;
}

// A menu item whose icon is its checkmark (the current choice, checked too for a screen reader)
// as drawn: its icon alone, where the style would set a checked icon on a sunken square.
std::optional<QStyleOptionMenuItem> iconMarkedRow(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || item->checkType != QStyleOptionMenuItem::NonExclusive ||
        !item->checked || item->icon.isNull()) {
        return std::nullopt;
    }
    QStyleOptionMenuItem row(*item);
    row.checkType = QStyleOptionMenuItem::NotCheckable;
    row.checked = false;
    return row;
}

constexpr qreal highlightRadius = 5;
// Room between a tooltip's edge and its text.
constexpr int tooltipFrame = 4;

bool isTooltip(const QWidget* widget)
{
    return widget != nullptr && widget->inherits("QTipLabel");
}

// A menu or a tooltip: a window of its own over the others, in the look's raised colours.
bool floats(const QWidget* widget)
{
    return qobject_cast<const QMenu*>(widget) != nullptr || isTooltip(widget);
}

// A desktop's theme gives menus and tooltips palettes of its own (its light tooltip in a dark
// scheme, say), and gives them again when it changes: the look's palette is set over them.
void takeScheme(QWidget* widget)
{
    const QPalette wanted = Theme::palette(Theme::scheme());
    if (!widget->testAttribute(Qt::WA_SetPalette) || widget->palette() != wanted) {
        widget->setPalette(wanted);
    }
}

} // namespace

LookStyle::LookStyle(CompositingProbe compositing)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_compositing(compositing ? std::move(compositing) : CompositingProbe(compositingManagerRuns))
{
}

void LookStyle::apply()
{
    if (!isApplied()) {
        // A style sheet set over the application would draw over the look whatever its style.
        if (!qApp->styleSheet().isEmpty()) {
            qApp->setStyleSheet(QString());
        }
        if (qobject_cast<LookStyle*>(QApplication::style()) == nullptr) {
            QApplication::setStyle(new LookStyle);
        }
    }
}

bool LookStyle::isApplied()
{
    return qobject_cast<LookStyle*>(QApplication::style()) != nullptr &&
           qApp->styleSheet().isEmpty();
}

void LookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const
{
    // In a list the highlighted row already shows where the keyboard is (the pickers' pop-up
    // lists); a frame around it is the style's, not the look's.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractItemView*>(widget) != nullptr) {
        return;
    }
    switch (element) {
    case PE_PanelMenu:
        drawFloatingPanel(painter, option->rect, widget, menuRadius);
        return;
    case PE_FrameMenu:
        // The panel draws the edge, following its corners.
        return;
    case PE_PanelTipLabel:
        drawFloatingPanel(painter, option->rect, widget, tooltipRadius);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void LookStyle::drawFloatingPanel(QPainter* painter, const QRect& rect, const QWidget* widget,
                                  qreal radius) const
{
    const ColorScheme scheme = Theme::scheme();
    const QColor& fill = Theme::color(Theme::Role::raised, scheme);
    const QColor edge = Theme::over(Theme::color(Theme::Role::raisedEdge, scheme), fill);
    // Only a translucent window shows what it leaves unpainted, and only while a compositing
    // manager runs: without one those pixels are black, so every pixel is painted instead.
    const bool rounded = widget != nullptr && widget->isWindow() &&
                         widget->testAttribute(Qt::WA_TranslucentBackground) && m_compositing();
    painter->save();
    if (rounded) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        painter->fillRect(rect, edge);
        painter->fillRect(rect.adjusted(1, 1, -1, -1), fill);
    }
    painter->restore();
}

void LookStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (element == CE_MenuItem) {
        if (const std::optional<QStyleOptionMenuItem> row = iconMarkedRow(option)) {
            drawControl(element, &*row, painter, widget);
            return;
        }
        if (const std::optional<QStyleOptionMenuItem> row = headingRow(option)) {
            QProxyStyle::drawControl(element, &*row, painter, widget);
            return;
        }
        if (const std::optional<QStyleOptionMenuItem> row = highlightedRow(option)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(option->palette.color(QPalette::Active, QPalette::Highlight));
            painter->drawRoundedRect(QRectF(option->rect), highlightRadius, highlightRadius);
            painter->restore();
            QProxyStyle::drawControl(element, &*row, painter, widget);
            return;
        }
    }
    // The panel under a menu's rows is painted whole already; painting its empty part again
    // would fill the corners a rounded menu leaves clear.
    if (element == CE_MenuEmptyArea) {
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize LookStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (type == CT_MenuItem) {
        if (const std::optional<QStyleOptionMenuItem> row = headingRow(option)) {
            // The menu measures a separator as a line; the heading's row measures as its title.
            const QSize title(row->fontMetrics.horizontalAdvance(row->text),
                              row->fontMetrics.height());
            return QProxyStyle::sizeFromContents(type, &*row, title, widget);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int LookStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return menuMargin;
    case PM_MenuPanelWidth:
        return 1;
    case PM_ToolTipLabelFrameWidth:
        return tooltipFrame;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int LookStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    // A tooltip is as solid as a menu: its text stays crisp over whatever lies beneath.
    if (hint == SH_ToolTipLabel_Opacity) {
        return 255;
    }
    if (hint == SH_Menu_AllowActiveAndDisabled) {
        return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon LookStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                              const QWidget* widget) const
{
    const char16_t* symbol = nullptr;
    switch (standardIcon) {
    case SP_MessageBoxWarning:
        symbol = u"exclamationmark.triangle";
        break;
    case SP_MessageBoxCritical:
        symbol = u"exclamationmark.circle";
        break;
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    const int side = pixelMetric(PM_MessageBoxIconSize, option, widget);
    const QColor& ink = Theme::color(Theme::Role::primary, Theme::scheme());
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(Symbols::pixmap(symbol, side, Symbols::Weight::regular, ink, ratio));
    }
    return icon;
}

void LookStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (!floats(widget)) {
        return;
    }
    // Rounded corners need a window that shows through where nothing is painted; the window
    // takes that only before it is made (a menu and a tooltip are polished before they show).
    if (!widget->testAttribute(Qt::WA_WState_Created) && m_compositing()) {
        widget->setAttribute(Qt::WA_TranslucentBackground);
    }
    takeScheme(widget);
    widget->installEventFilter(this);
}

void LookStyle::unpolish(QWidget* widget)
{
    if (floats(widget)) {
        widget->removeEventFilter(this);
    }
    QProxyStyle::unpolish(widget);
}

bool LookStyle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ApplicationPaletteChange:
        if (auto* widget = qobject_cast<QWidget*>(watched); floats(widget)) {
            takeScheme(widget);
        }
        break;
    default:
        break;
    }
    return QProxyStyle::eventFilter(watched, event);
}

void LookStyle::unpolish(QApplication* application)
{
    QProxyStyle::unpolish(application);
    // Another style or a style sheet takes this one's place. The look comes back once that
    // change is over, never inside it.
    if (!QCoreApplication::closingDown()) {
        QTimer::singleShot(0, application, [] { apply(); });
    }
}

} // namespace pendril
