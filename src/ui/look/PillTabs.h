#pragma once

#include "SpringAnimation.h"

#include <QFont>
#include <QList>
#include <QVariant>
#include <QWidget>

class QAbstractButton;

namespace pendril {

class PillTabSegment;

// A segmented control on one capsule: the selected segment sits on a raised capsule that glides
// to the segment the user picks. The strip shows the selection it is given and reports a pick;
// the owner decides what the selection becomes.
class PillTabs : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QVariant value;
        QString title;
    };

    explicit PillTabs(QWidget* parent = nullptr);

    // Replaces the segments; the values must differ from one another.
    void setItems(const QList<Item>& items);
    const QList<Item>& items() const { return m_items; }

    // The selected value. One that names no item shows no selected capsule. `animated` glides
    // the capsule from where it is; otherwise it jumps.
    void setSelection(const QVariant& value, bool animated = false);
    const QVariant& selection() const { return m_selection; }
    int selectedIndex() const;

    void setMinimumSegmentHeight(int height);
    // A picker of choices (a setting) rather than tabs: to assistive technologies a group of
    // radio buttons, the selected one checked; named by the strip's accessible name.
    void setPresentsChoices(bool on);
    bool presentsChoices() const { return m_choices; }

    // The titles' fonts for the selected segment and the others.
    void setTitleFonts(const QFont& selected, const QFont& other);

    // The rectangle the selection capsule is drawn in now (empty when nothing is selected).
    QRectF selectionRect() const;

    // The segment buttons, in item order (for tests and accessibility).
    QList<QAbstractButton*> segments() const;

    // How far the selection capsule has arrived at the selected segment, 0 to 1: the selected
    // title turns from secondary to primary with it.
    qreal arrival() const { return m_glide.value(); }
    const QFont& titleFont(bool selected) const { return selected ? m_selectedFont : m_otherFont; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user pressed a segment (also the selected one); the strip has already moved to it.
    void activated(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSegments();
    void pick(int index);
    // The keyboard's move from segment `from` by `step` segments.
    void step(int from, int step);
    friend class PillTabSegment;
    QRectF segmentRect(int index) const;

    QList<Item> m_items;
    QList<PillTabSegment*> m_segments;
    QVariant m_selection;
    int m_minimumSegmentHeight = 24;
    bool m_choices = false;
    QFont m_selectedFont;
    QFont m_otherFont;
    // The capsule glides from m_fromRect to the selected segment as the spring goes 0 → 1.
    SpringAnimation m_glide;
    QRectF m_fromRect;
};

} // namespace pendril
