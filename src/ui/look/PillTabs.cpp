/*
 * A segmented strip. `setItems` makes one PillTabSegment child per item; a click goes to `pick`,
 * and an arrow key goes through `step` to `pick`. `pick` calls `setSelection` and then emits
 * `activated` with the item's value. The selection is held as a value rather than an index, so it
 * outlives `setItems` and selects nothing when no item carries it. The strip paints the track and
 * a selection capsule that glides from the old rectangle to the new one as `m_glide` runs from 0
 * to 1; each segment paints only its title, with its colour blended by the same progress.
 */
#include "PillTabs.h"

#include "AccessibleTraits.h"
#include "CapsuleSurface.h"
#include "FocusRing.h"
#include "Fonts.h"
#include "Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace pendril {

namespace {

// `padding` insets the segments inside the track; `titlePadding` goes on each side of the widest
// title to give each segment's width.
constexpr int padding = 3;
constexpr int titlePadding = 12;

} // namespace

// One segment: a chrome-less button whose title the strip colours by selection.
class PillTabSegment : public QAbstractButton {
    Q_OBJECT

public:
    PillTabSegment(PillTabs* strip, int index)
        : QAbstractButton(strip)
        , m_strip(strip)
        , m_index(index)
    {
        // Click focus for now; `setSelection` makes the selected segment the one Tab stop.
        setFocusPolicy(Qt::ClickFocus);
        FocusRing::attach(this, FocusRing::capsule);
    }

    bool isSelected() const { return m_strip->selectedIndex() == m_index; }
    bool isChoice() const { return m_strip->presentsChoices(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The arrows move the selection, one segment at a time, as in a desktop's segmented
        // control; Space picks the focused segment as any button does.
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            // In a right-to-left layout Left steps forward and Right steps back; Up and Down keep
            // their direction.
            step = layoutDirection() == Qt::RightToLeft && event->key() == Qt::Key_Left ? 1 : -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            step = layoutDirection() == Qt::RightToLeft && event->key() == Qt::Key_Right ? -1 : 1;
            break;
        default:
            QAbstractButton::keyPressEvent(event);
            return;
        }
        // The event is accepted even when `step` finds no segment beyond the end, so an arrow at
        // either end does not travel on to the parent.
        event->accept();
        m_strip->step(m_index, step);
    }

    bool hitButton(const QPoint& position) const override
    {
        return CapsuleSurface::capsule(rect()).contains(position);
    }

    void paintEvent(QPaintEvent* /*event*/) override
    {
        const ColorScheme scheme = Theme::scheme();
        const bool selected = isSelected();
        QPainter painter(this);
        painter.setPen(Theme::mix(Theme::color(Theme::Role::secondary, scheme),
                                  Theme::color(Theme::Role::primary, scheme),
                                  selected ? m_strip->arrival() : 0.0));
        painter.setFont(m_strip->titleFont(selected));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextHideMnemonic | Qt::TextSingleLine,
                         text());
    }

private:
    PillTabs* m_strip;
    int m_index;
};

namespace {

// Presents a segment as a page tab that reports whether it is the selected one, or, in a
// picker of choices, as a radio button checked while selected: the state a screen reader speaks
// as the selection moves.
class SegmentAccessible : public QAccessibleWidget {
public:
    explicit SegmentAccessible(PillTabSegment* segment)
        : QAccessibleWidget(segment, QAccessible::PageTab)
    {
    }

    QAccessible::Role role() const override
    {
        // The role is asked each time, so calling `setPresentsChoices` after the segments exist
        // changes what a reader hears.
        return button()->isChoice() ? QAccessible::RadioButton : QAccessible::PageTab;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            return button()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.selectable = true;
        result.selected = button()->isSelected();
        if (button()->isChoice()) {
            result.checkable = true;
            result.checked = result.selected;
        }
        return result;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && button()->isEnabled()) {
            button()->click();
        }
    }

private:
    PillTabSegment* button() const { return static_cast<PillTabSegment*>(widget()); }
};

QAccessibleInterface* segmentAccessible(const QString& className, QObject* object)
{
    // Matching on the class name makes this factory answer for segments only; returning null lets
    // Qt ask other factories about any other object.
    if (className == QLatin1String(PillTabSegment::staticMetaObject.className())) {
        return new SegmentAccessible(static_cast<PillTabSegment*>(object));
    }
    return nullptr;
}

} // namespace

// `m_glide` starts at 1, so a selection drawn before any glide sits in place.
PillTabs::PillTabs(QWidget* parent)
    : QWidget(parent)
    , m_selectedFont(Fonts::system(12, QFont::DemiBold))
    , m_otherFont(Fonts::system(12, QFont::Medium))
    , m_glide(Spring(0.25, 0.85), 1.0)
{
    // The once-flag installs the factory once per process, however many strips are made.
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(segmentAccessible); });
    setPresentsChoices(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every glide step repaints the strip and each segment, because the titles blend by the same
    // progress as the capsule.
    connect(&m_glide, &SpringAnimation::valueChanged, this, [this] {
        update();
        for (PillTabSegment* segment : std::as_const(m_segments)) {
            segment->update();
        }
    });
}

void PillTabs::setItems(const QList<Item>& items)
{
    // All segments are deleted and made anew on each call, so pointers taken from `segments()`
    // before the call no longer hold.
    qDeleteAll(m_segments);
    m_segments.clear();
    m_items = items;
    for (int index = 0; index < m_items.size(); ++index) {
        auto* segment = new PillTabSegment(this, int(index));
        segment->setText(m_items[index].title);
        // `index` is captured by value, so each segment's click picks its own item.
        connect(segment, &QAbstractButton::clicked, this, [this, index] { pick(index); });
        segment->show();
        m_segments << segment;
    }
    // Reapplying the held value finds its index among the new items, resets the Tab stops and
    // snaps the glide; a value that no new item carries leaves no segment selected.
    setSelection(m_selection);
    layoutSegments();
    updateGeometry();
    update();
}

int PillTabs::selectedIndex() const
{
    for (int index = 0; index < m_items.size(); ++index) {
        // The first item with an equal value wins, so items with the same value always select the
        // earliest of them.
        if (m_items[index].value == m_selection) {
            return index;
        }
    }
    return -1;
}

void PillTabs::setPresentsChoices(bool on)
{
    m_choices = on;
    AccessibleTraits::attach(*this,
                             {.role = on ? QAccessible::Grouping : QAccessible::PageTabList});
}

void PillTabs::setSelection(const QVariant& value, bool animated)
{
    // Both are read before the value changes. `from` is where the capsule is drawn now, mid-glide
    // included, so a new glide starts from there without a jump.
    const QRectF from = selectionRect();
    const int before = selectedIndex();
    m_selection = value;
    const int selected = selectedIndex();
    if (selected != before) {
        // Both the segment that lost the selection and the one that gained it are announced; a -1
        // on either side is skipped.
        for (const int index : {before, selected}) {
            if (index >= 0 && index < m_segments.size()) {
                if (m_choices) {
                    AccessibleNotice::checkedChanged(*m_segments[index]);
                } else {
                    AccessibleNotice::selectedChanged(*m_segments[index]);
                }
            }
        }
    }
    // One stop for Tab: the selected segment (the first while none is); a click focuses any.
    const int tabStop = std::max(selected, 0);
    for (int index = 0; index < m_segments.size(); ++index) {
        m_segments[index]->setFocusPolicy(index == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        m_segments[index]->update();
    }
    // The glide runs only when it is asked for, the strip is shown, and there is a drawn rectangle
    // to leave and a different one to reach; otherwise, as on `setItems` or while hidden, the
    // capsule jumps to its place.
    if (animated && isVisible() && !from.isEmpty() && selected >= 0 &&
        from != segmentRect(selected)) {
        m_fromRect = from;
        // Jumping to 0 before animating restarts the progress from the saved rectangle, even when
        // a glide was still running.
        m_glide.jumpTo(0);
        m_glide.animateTo(1);
    } else {
        m_glide.jumpTo(1);
    }
    update();
}

void PillTabs::step(int from, int step)
{
    const int to = from + step;
    // At either end the step does nothing; it does not wrap around.
    if (to < 0 || to >= m_items.size()) {
        return;
    }
    QAbstractButton* leaving = m_segments[from];
    pick(to);
    // The focus goes with the selection; the owner may have refused the pick.
    const int selected = selectedIndex();
    if (selected >= 0 && m_segments[selected] != leaving) {
        FocusRing::handOver(leaving, m_segments[selected]);
    }
}

void PillTabs::pick(int index)
{
    // An index outside the items is ignored, and nothing is emitted.
    if (index < 0 || index >= m_items.size()) {
        return;
    }
    const QVariant value = m_items[index].value;
    // A user's pick glides. `activated` is emitted after the selection is set, so a handler that
    // sets another selection has the last word.
    setSelection(value, true);
    emit activated(value);
}

void PillTabs::setMinimumSegmentHeight(int height)
{
    m_minimumSegmentHeight = height;
    updateGeometry();
    // A new height reaches the layout through the size hint; the segments are placed again in the
    // current size.
    layoutSegments();
}

void PillTabs::setTitleFonts(const QFont& selected, const QFont& other)
{
    m_selectedFont = selected;
    m_otherFont = other;
    updateGeometry();
    update();
}

QList<QAbstractButton*> PillTabs::segments() const
{
    return {m_segments.begin(), m_segments.end()};
}

QSize PillTabs::sizeHint() const
{
    const QFontMetrics selected(m_selectedFont);
    const QFontMetrics other(m_otherFont);
    // For example, three items whose widest title is 40 px give a hint of 3 × (40 + 24) + 6 = 198
    // px wide.
    int widest = 0;
    for (const Item& item : m_items) {
        // Each title is measured in both fonts, since a segment switches font when selected, so
        // neither one is clipped.
        widest = std::max(
            {widest, selected.horizontalAdvance(item.title), other.horizontalAdvance(item.title)});
    }
    const int height = std::max({m_minimumSegmentHeight, selected.height(), other.height()});
    // Segments share the width equally, so the widest title sets every segment's width.
    return {int(m_items.size()) * (widest + 2 * titlePadding) + 2 * padding, height + 2 * padding};
}

QRectF PillTabs::segmentRect(int index) const
{
    if (m_items.isEmpty()) {
        return {};
    }
    // Widths are real numbers so that the segments tile the track: a 200 px strip of three gives
    // (200 − 6) / 3 ≈ 64.67 each, and `layoutSegments` rounds them to whole pixels.
    const qreal width = qreal(this->width() - 2 * padding) / qreal(m_items.size());
    return {padding + index * width, qreal(padding), width, qreal(height() - 2 * padding)};
}

QRectF PillTabs::selectionRect() const
{
    const int selected = selectedIndex();
    if (selected < 0) {
        return {};
    }
    const QRectF to = segmentRect(selected);
    const qreal t = m_glide.value();
    // At t = 1, or with no start rectangle, the capsule sits on the selected segment.
    if (t >= 1 || m_fromRect.isEmpty()) {
        return to;
    }
    // A linear blend: halfway (t = 0.5) from x 3 to x 67 gives x 35.
    const auto between = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return {between(m_fromRect.x(), to.x()), between(m_fromRect.y(), to.y()),
            between(m_fromRect.width(), to.width()), between(m_fromRect.height(), to.height())};
}

void PillTabs::layoutSegments()
{
    for (int index = 0; index < m_segments.size(); ++index) {
        m_segments[index]->setGeometry(segmentRect(index).toRect());
    }
}

void PillTabs::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Segments are placed by hand from the strip's width, so every resize lays them out again.
    layoutSegments();
}

void PillTabs::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is drawn first, the capsule goes over it, and the segments' titles, as child
    // widgets, go over both.
    CapsuleSurface::paint(painter, rect(), scheme, false);

    const QRectF selected = selectionRect();
    if (selected.isEmpty()) {
        return;
    }
    if (scheme == ColorScheme::light) {
        // A soft shadow one pixel down: the capsule drawn a little larger and fainter beneath.
        for (const qreal spread : {1.0, 0.5}) {
            painter.fillPath(CapsuleSurface::capsule(selected.translated(0, 1).adjusted(
                                 -spread, -spread, spread, spread)),
                             QColor::fromRgbF(0, 0, 0, float(0.12 * (1.5 - spread) / 1.5)));
        }
    }
    // The capsule is filled last, over its shadow.
    painter.fillPath(CapsuleSurface::capsule(selected),
                     Theme::color(Theme::Role::selectedSegment, scheme));
}

} // namespace pendril

#include "PillTabs.moc"
