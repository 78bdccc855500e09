#include "FormPopup.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pendril {

namespace {

constexpr int popupHeight = 24;
constexpr int leading = 10;
constexpr int chevron = 10;
constexpr int trailing = 8;
constexpr int gap = 8;
constexpr int maximumTextWidth = 240;

} // namespace

FormPopup::FormPopup(QWidget* parent)
    : QComboBox(parent)
{
    setFont(Fonts::system(13));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Items can arrive after the first layout (a list read in the background): the layout is
    // told each time, so a picker never stays at the width of its first items.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FocusRing::attach(this);
    // Read after the row's label as the chosen item ("Show, Dial and time, combo box"): a reader
    // takes a labelled picker's value from the text it shows.
    AccessibleTraits::attach(*this,
                             {.role = QAccessible::ComboBox,
                              .name = [this] { return currentText(); },
                              .text = [this] { return currentText(); },
                              // Once made, at the first opening: asking Qt for it would
                              // make it in the middle of a reader's query.
                              .popupList = [this] { return findChild<QAbstractItemView*>(); }});
}

void FormPopup::keyPressEvent(QKeyEvent* event)
{
    // Return opens the list as Space does, as pop-up buttons do on the desktop.
    if (ReturnKey::isPlain(*event)) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

QSize FormPopup::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int index = 0; index < count(); ++index) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(index)));
    }
    // A long outside name is cut short rather than pushing the row's label away.
    widest = std::min(widest, maximumTextWidth);
    // Advances are fractional: a pixel to spare keeps the widest title whole.
    return {leading + widest + 1 + gap + chevron + trailing, popupHeight};
}

void FormPopup::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    painter.fillPath(path, Theme::color(Theme::Role::primary, scheme,
                                        scheme == ColorScheme::dark ? 0.10 : 0.06));
    painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, 0.10), 1));
    painter.drawPath(path);
    const QColor ink =
        Theme::color(isEnabled() ? Theme::Role::primary : Theme::Role::tertiary, scheme);
    painter.setPen(ink);
    painter.setFont(font());
    const QRect textRect(leading, 0, width() - leading - gap - chevron - trailing, popupHeight);
    painter.drawText(
        textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font()).elidedText(currentText(), Qt::ElideRight, textRect.width()));
    Symbols::paint(
        painter,
        QRectF(width() - trailing - chevron, (popupHeight - chevron) / 2.0, chevron, chevron),
        u"chevron.down", Symbols::Weight::bold, Theme::color(Theme::Role::secondary, scheme));
}

} // namespace pendril
