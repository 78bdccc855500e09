#include "LookStyle.h"

#include "Symbols.h"
#include "Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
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

} // namespace

LookStyle::LookStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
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
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void LookStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (element == CE_MenuItem) {
        if (const std::optional<QStyleOptionMenuItem> row = headingRow(option)) {
            QProxyStyle::drawControl(element, &*row, painter, widget);
            return;
        }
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

int LookStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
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
