/*
 * Checks PillButtonStyle's sizes and fonts for the prominent and plain variants. It also checks
 * how PillButton draws when disabled or pressed, and how it handles clicks. A size is the text's
 * advance in the variant's font plus fixed padding, and a short prominent label shows the minimum.
 * Rendering is probed with test::render and test::pixel against Theme colours.
 */
#include "WidgetImages.h"
#include "ui/look/PillButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace pendril {
namespace {

using test::near;
using test::pixel;
using Variant = PillButtonStyle::Variant;

TEST(PillButtonStyle, SizesKeepTheirMinimumsAndGrowWithTheText)
{
    // Short labels give the minimums: 116 by 38 for prominent, and a height of 34 for plain.
    EXPECT_EQ(PillButtonStyle::size(Variant::prominent, QStringLiteral("Start")), QSize(116, 38));
    EXPECT_EQ(PillButtonStyle::size(Variant::plain, QStringLiteral("Skip")).height(), 34);

    const QString longText = QStringLiteral("Start the long break now");
    const QFontMetrics prominent(PillButtonStyle::font(Variant::prominent));
    // A long label's width is its advance in the variant's own font plus 44 pixels for prominent;
    // plain adds 32, and "Skip" already comes to that sum.
    EXPECT_EQ(PillButtonStyle::size(Variant::prominent, longText).width(),
              prominent.horizontalAdvance(longText) + 44);
    const QFontMetrics plain(PillButtonStyle::font(Variant::plain));
    EXPECT_EQ(PillButtonStyle::size(Variant::plain, QStringLiteral("Skip")).width(),
              plain.horizontalAdvance(QStringLiteral("Skip")) + 32);

    EXPECT_EQ(PillButtonStyle::font(Variant::prominent).pixelSize(), 14);
    EXPECT_EQ(PillButtonStyle::font(Variant::prominent).weight(), QFont::DemiBold);
    EXPECT_EQ(PillButtonStyle::font(Variant::plain).pixelSize(), 13);
    EXPECT_EQ(PillButtonStyle::font(Variant::plain).weight(), QFont::Medium);
}

TEST(PillButtonStyle, DisabledChangesOnlyThePlainVariant)
{
    for (const Variant variant : {Variant::prominent, Variant::plain}) {
        PillButton button(variant, QStringLiteral("Reset"));
        button.resize(button.sizeHint());
        const QImage enabled = test::render(button);
        button.setEnabled(false);
        const QImage disabled = test::render(button);
        // Only the plain variant must render differently once disabled; the prominent pair must
        // match pixel for pixel.
        EXPECT_EQ(enabled == disabled, variant == Variant::prominent) << int(variant);
    }
}

TEST(PillButtonStyle, PressShrinksTheButtonAndDimsTheSolidFill)
{
    PillButton button(Variant::prominent, QStringLiteral("Start"));
    button.resize(button.sizeHint());
    const QColor solid = Theme::color(Theme::Role::solidPrimary, Theme::scheme());
    // A point on the capsule left of the text.
    EXPECT_TRUE(near(pixel(test::render(button), {14, 19}), solid));

    button.setDown(true);
    // An UpdateRequest is delivered directly, so the press is taken up before pressScale is read,
    // without running the event loop.
    QEvent poke(QEvent::UpdateRequest);
    QApplication::sendEvent(&button, &poke);
    EXPECT_DOUBLE_EQ(button.pressScale(), PillButtonStyle::pressedScale);
    const QImage pressed = test::render(button);
    // The point that showed the solid fill now reads at an alpha of about 0.82.
    EXPECT_NEAR(pixel(pressed, {14, 19}).alphaF(), 0.82, 0.01);
    // Shrunk about the centre: the leftmost column is now empty.
    EXPECT_EQ(pixel(pressed, {1, 19}).alpha(), 0);
}

TEST(PillButtonStyle, OnlyTheCapsuleTakesClicksAndAPressTakesFocusFirst)
{
    QWidget window;
    auto* editor = new QLineEdit(&window);
    auto* button = new PillButton(Variant::plain, QStringLiteral("Skip"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(editor);
    layout->addWidget(button);
    window.show();
    // The window is made active by hand so the line edit can really take focus before the typing.
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("25"));

    QStringList order;
    // QLineEdit emits editingFinished when it loses focus, so "committed" before "clicked" proves
    // the press moved focus to the button before the click fired.
    QObject::connect(editor, &QLineEdit::editingFinished, [&order] { order << "committed"; });
    QObject::connect(button, &QAbstractButton::clicked, [&order] { order << "clicked"; });

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(order, QStringList({"committed", "clicked"}));
    EXPECT_TRUE(button->hasFocus());

    // Outside the capsule, in the frame's corner: no click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
    // Only the first click counts, so the press at (1, 1) in the corner produced no clicked
    // signal.
    EXPECT_EQ(order.count(QStringLiteral("clicked")), 1);
}

} // namespace
} // namespace pendril
