#include "ui/look/LookStyle.h"

#include "../ApplicationScheme.h"
#include "../WidgetImages.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QToolTip>

#include <memory>
#include <vector>

namespace pendril {
namespace {

using Theme::Role;

// The look as the program's style, with a compositing manager that runs while `compositing` says.
void applyLook(const std::shared_ptr<bool>& compositing)
{
    QApplication::setStyle(new LookStyle([compositing] { return *compositing; }));
}

QWidget* shownTooltip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Hides the tooltip at once (hideText() leaves it a moment, and the next text would reuse it).
void hideTooltip()
{
    QToolTip::hideText();
    if (QWidget* tip = shownTooltip()) {
        tip->hide();
    }
}

QWidget* showTooltip()
{
    QToolTip::showText(QPoint(200, 200), QStringLiteral("Reset the timer to switch phases"));
    return shownTooltip();
}

TEST(LookStyle, MenusAndTooltipsTakeTheSchemesColoursOverTheDesktopThemes)
{
    applyLook(std::make_shared<bool>(false));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        test::ApplicationScheme applied(scheme);
        // The desktop's theme gives menus and tooltips palettes of its own, here the other
        // scheme's, as a light desktop does while Pendril shows its dark scheme.
        const QPalette desktop =
            Theme::palette(scheme == ColorScheme::light ? ColorScheme::dark : ColorScheme::light);
        QApplication::setPalette(desktop, "QMenu");
        QToolTip::setPalette(desktop);
        const QColor& raised = Theme::color(Role::raised, scheme);

        QMenu menu;
        QAction* first = menu.addAction(QStringLiteral("Statistics…"));
        QAction* second = menu.addAction(QStringLiteral("Settings…"));
        menu.popup(QPoint(100, 100));
        menu.setActiveAction(second);
        EXPECT_EQ(menu.palette().color(QPalette::Active, QPalette::Text),
                  Theme::color(Role::primary, scheme));
        const QImage picture = test::render(menu);
        // Beside the first row's title, the panel; at the start of the active row, the
        // highlight, clear of its rounded corner.
        const QRect firstRow = menu.actionGeometry(first);
        const QRect activeRow = menu.actionGeometry(second);
        EXPECT_GE(firstRow.left(), LookStyle::menuMargin);
        EXPECT_GE(firstRow.top(), LookStyle::menuMargin);
        EXPECT_TRUE(test::near(test::pixel(picture, {firstRow.right() - 2, firstRow.center().y()}),
                               raised));
        EXPECT_TRUE(test::near(test::pixel(picture, {activeRow.left() + 3, activeRow.center().y()}),
                               Theme::color(Role::solidPrimary, scheme)));
        menu.hide();

        QWidget* tip = showTooltip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->palette().color(QPalette::Inactive, QPalette::ToolTipText),
                  Theme::color(Role::primary, scheme));
        EXPECT_EQ(tip->palette().color(QPalette::Inactive, QPalette::ToolTipBase), raised);
        EXPECT_TRUE(test::near(test::pixel(test::render(*tip), {2, tip->height() / 2}), raised));
        hideTooltip();
    }
}

// The current choice's checkmark is its icon, and the item is checked too, for a screen reader:
// drawn, it is the icon alone, as an item that is not checked, highlighted or not.
TEST(LookStyle, AnItemMarkedByItsIconDrawsAsTheIconAlone)
{
    applyLook(std::make_shared<bool>(false));
    test::ApplicationScheme applied(ColorScheme::light);
    QPixmap mark(16, 16);
    mark.fill(Qt::black);
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "highlighted" : "plain");
        std::vector<QImage> pictures;
        for (const bool checked : {false, true}) {
            QMenu menu;
            QAction* item = menu.addAction(QIcon(mark), QStringLiteral("Write"));
            item->setIconVisibleInMenu(true);
            item->setCheckable(checked);
            item->setChecked(checked);
            menu.addAction(QStringLiteral("Read"));
            menu.popup(QPoint(100, 100));
            if (active) {
                menu.setActiveAction(item);
            }
            pictures.push_back(test::render(menu).copy(menu.actionGeometry(item)));
            menu.hide();
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

TEST(LookStyle, MenusAndTooltipsAreRoundedOnlyWhileACompositorDrawsThem)
{
    struct Case {
        const char* name;
        bool compositingWhenMade;
        bool compositingWhenPainted;
        bool rounded;
    };
    const Case cases[] = {
        {"a compositing manager runs", true, true, true},
        {"none runs", false, false, false},
        // A window made translucent before the compositing manager stopped: every pixel is
        // painted, as no corner may show black.
        {"it stopped since", true, false, false},
    };
    const auto compositing = std::make_shared<bool>(false);
    applyLook(compositing);
    test::ApplicationScheme applied(ColorScheme::dark);
    const QColor& raised = Theme::color(Role::raised, ColorScheme::dark);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *compositing = c.compositingWhenMade;
        QMenu menu;
        menu.addAction(QStringLiteral("Focus"));
        menu.popup(QPoint(100, 100));
        QWidget* tip = showTooltip();
        ASSERT_NE(tip, nullptr);
        *compositing = c.compositingWhenPainted;
        for (QWidget* floating : {static_cast<QWidget*>(&menu), tip}) {
            SCOPED_TRACE(floating->metaObject()->className());
            EXPECT_EQ(floating->testAttribute(Qt::WA_TranslucentBackground), c.compositingWhenMade);
            const QImage picture = test::render(*floating);
            const QPoint last(picture.width() - 1, picture.height() - 1);
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(last.x(), 0), QPoint(0, last.y()), last}) {
                EXPECT_EQ(test::pixel(picture, corner).alpha(), c.rounded ? 0 : 255)
                    << corner.x() << "," << corner.y();
            }
            // Inside the corner's curve, the panel either way.
            EXPECT_TRUE(test::near(test::pixel(picture, {2, picture.height() / 2}), raised));
        }
        // A new tooltip is made for the next case, polished with its compositing.
        hideTooltip();
        menu.hide();
    }
}

} // namespace
} // namespace pendril
