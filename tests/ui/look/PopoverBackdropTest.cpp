/*
 * Checks PopoverBackdrop's tint for each scheme, its rounded outline and its partial repaints,
 * then PendrilWindow's palette and fill. shown composites the tint over the surface colour into a
 * single pixel, giving the colour the backdrop should show at its centre. An ApplicationScheme
 * sets the scheme for one loop pass, so each pass reads that scheme's colours. Each partial paint
 * is compared pixel for pixel with a whole paint of the same panel.
 */
#include "ui/look/PopoverBackdrop.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "ui/look/PendrilWindow.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QPainter>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pendril {
namespace {

using test::ApplicationScheme;
using test::near;
using test::pixel;

// The tint laid over the surface, as the backdrop shows it.
QColor shown(ColorScheme scheme)
{
    // A premultiplied 1 by 1 image lets QPainter blend the tint over the surface the same way it
    // does when painting the backdrop.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::color(Theme::Role::surface, scheme));
    QPainter painter(&image);
    painter.fillRect(image.rect(), PopoverBackdrop::tint(scheme));
    painter.end();
    return image.pixelColor(0, 0);
}

TEST(PopoverBackdrop, TintsTheSurfacePerSchemeInsideTheCorners)
{
    // Dark tints with black at alpha 0.75 and light with white at 0.88, each within 0.003 to allow
    // for 8-bit alpha.
    EXPECT_NEAR(PopoverBackdrop::tint(ColorScheme::dark).alphaF(), 0.75, 0.003);
    EXPECT_EQ(PopoverBackdrop::tint(ColorScheme::dark).rgb(), qRgb(0, 0, 0));
    EXPECT_NEAR(PopoverBackdrop::tint(ColorScheme::light).alphaF(), 0.88, 0.003);
    EXPECT_EQ(PopoverBackdrop::tint(ColorScheme::light).rgb(), qRgb(255, 255, 255));

    PopoverBackdrop backdrop;
    backdrop.resize(348, 300);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // A scheme change shows at the next paint, nothing rebuilt.
        const ApplicationScheme applied(scheme);
        const QImage image = test::render(backdrop);
        EXPECT_TRUE(near(pixel(image, {174, 150}), shown(scheme), 1)) << int(scheme);
        // (1, 1) and (346, 298) sit in the top-left and bottom-right corners of the 348 by 300
        // backdrop, outside its rounded outline, so they stay transparent.
        EXPECT_EQ(pixel(image, {1, 1}).alpha(), 0);
        EXPECT_EQ(pixel(image, {346, 298}).alpha(), 0);
    }
}

TEST(PopoverBackdrop, ARepaintOfAPartDrawsThePixelsOfAWholePaint)
{
    // Parts of a tall panel as small repaints expose them: inside, along each edge, across a
    // corner and the whole width.
    const QRect panel(0, 0, 348, 716);
    const qreal radius = 12;
    // Each part is clipped to the same rectangle, as a partial repaint would be, and must
    // reproduce the whole paint's pixels there: parts at x 0 touch the left edge, (0, 0, 30, 30)
    // crosses the top-left corner of radius 12, and the last part spans the full width.
    const QList<QRect> parts{{40, 100, 120, 50}, {0, 300, 20, 40},   {330, 650, 18, 60},
                             {0, 0, 30, 30},     {320, 690, 28, 26}, {0, 200, 348, 240}};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QImage whole(panel.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter painter(&whole);
        PopoverBackdrop::paint(painter, panel, radius, scheme);
        painter.end();
        for (const QRect& part : parts) {
            QImage pieces(panel.size(), QImage::Format_ARGB32_Premultiplied);
            pieces.fill(Qt::transparent);
            QPainter partial(&pieces);
            partial.setClipRect(part);
            // paint also receives the part rectangle, and its output inside that rectangle must
            // equal the whole paint.
            PopoverBackdrop::paint(partial, panel, radius, scheme, part);
            partial.end();
            EXPECT_EQ(pieces.copy(part), whole.copy(part))
                << int(scheme) << " " << part.x() << "," << part.y();
        }
    }
}

TEST(PendrilWindow, SurfaceAndTintFollowTheSchemeAndScrollAreasShowTheSurface)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pane = new QScrollArea;
    pane->setWidget(new QWidget);
    layout->addWidget(pane);
    PendrilWindow::apply(&window);
    // apply is called twice, and the window must still hold a single PendrilWindow child.
    PendrilWindow::apply(&window);
    EXPECT_EQ(window.findChildren<PendrilWindow*>().size(), 1);
    window.resize(300, 300);
    window.show();
    // A dialog over the window (a file dialog's list and its header) keeps its own fill: a
    // see-through header shows black on a desktop without compositing.
    QDialog dialog(&window);
    auto* list = new QTreeWidget;
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    (new QVBoxLayout(&dialog))->addWidget(list);
    dialog.resize(300, 200);
    dialog.show();

    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const ApplicationScheme applied(scheme);
        const QColor surface = Theme::color(Theme::Role::surface, scheme);
        // The palette's Window and Highlight roles must follow the scheme applied in this pass.
        EXPECT_EQ(window.palette().color(QPalette::Window), surface);
        EXPECT_EQ(window.palette().color(QPalette::Highlight),
                  Theme::color(Theme::Role::solidPrimary, scheme));
        const QImage image = window.grab().toImage();
        const QPoint insidePane = pane->geometry().center();
        // The pane's centre must show the surface colour, so the scroll area's viewport has no
        // fill of its own that differs from it.
        EXPECT_TRUE(near(pixel(image, insidePane), surface, 2)) << int(scheme);

        const QImage header = list->header()->grab().toImage();
        // The probe sits 4 pixels in from the header's right edge, halfway down.
        const QColor fill = pixel(header, {header.width() - 4, header.height() / 2});
        // A grey level above 24 rules out the near-black that a see-through header would show.
        EXPECT_GT(qGray(fill.rgb()), 24) << int(scheme) << " " << fill.name().toStdString();
    }
}

} // namespace
} // namespace pendril
