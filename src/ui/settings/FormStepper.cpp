/*
 * Builds a stepper that only shows values and reports intent. The − and + buttons, the arrow keys
 * and a screen reader's request for a new value all become stepPressed with a direction. The owner
 * then computes the new value with stepped() and sends it back through setValue. setValue is the
 * one place where the label, the buttons' enabled state and the accessible value change, so a
 * value that never comes back leaves the display as it was.
 */
#include "FormStepper.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/ThemeForeground.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace pendril {

namespace {

// One half of the stepper: a 22 × 22 rounded square with a − or +.
class StepButton : public QToolButton {
public:
    StepButton(const QString& text, const QString& name, QWidget* parent)
        : QToolButton(parent)
    {
        setText(text);
        setAccessibleName(name);
        setFixedSize(22, 22);
        setFont(Fonts::system(15, QFont::Medium));
        // Auto-repeat makes a held button emit clicked again and again, each click a further
        // stepPressed.
        setAutoRepeat(true);
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::attach(this);
        ReturnKey::clicks(*this);
    }

protected:
    // While pressed, the fill gets 0.08 more alpha. A disabled button keeps the resting fill and
    // draws its sign in the tertiary colour.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const ColorScheme scheme = Theme::scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        qreal fill = scheme == ColorScheme::dark ? 0.10 : 0.06;
        if (isEnabled() && isDown()) {
            fill += 0.08;
        }
        painter.fillPath(path, Theme::color(Theme::Role::primary, scheme, fill));
        painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, 0.10), 1));
        painter.drawPath(path);
        painter.setPen(
            Theme::color(isEnabled() ? Theme::Role::primary : Theme::Role::tertiary, scheme));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

FormStepper::FormStepper(qint64 minimum, qint64 maximum, qint64 step,
                         std::function<QString(qint64)> text, QWidget* parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_text(std::move(text))
    , m_label(new QLabel(this))
    , m_minus(new StepButton(QStringLiteral("\u2212"), QStringLiteral("Decrement"), this))
    , m_plus(new StepButton(QStringLiteral("+"), QStringLiteral("Increment"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Fonts::system(13));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ThemeForeground::bind(m_label, Theme::Role::secondary);
    layout->addWidget(m_label);
    layout->addSpacing(4);
    layout->addWidget(m_minus);
    layout->addWidget(m_plus);
    // Clicks only report a direction; m_value changes only through setValue.
    connect(m_minus, &QToolButton::clicked, this, [this] { emit stepPressed(-1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { emit stepPressed(+1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One control for the keyboard and for screen readers, as the desktop's spin boxes: Tab
    // stops on the stepper, the arrows step, and a reader hears its value as it changes. The
    // buttons are for the pointer.
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this);
    for (QToolButton* button : {m_minus, m_plus}) {
        button->setFocusPolicy(Qt::NoFocus);
    }
    // Reports a spin box to assistive tools. When the text is the row's label, the text serves as
    // the name; otherwise the accessible name is the name and the text the description. A
    // requested value becomes a single step toward it: a reader asking for 40 from 20, with a step
    // of 5, gets one stepPressed(+1), and the owner's stepped() decides the result.
    AccessibleTraits::attach(
        *this, {.role = QAccessible::SpinBox,
                .name = [this] { return m_textIsLabel ? m_label->text() : accessibleName(); },
                .description = [this] { return m_textIsLabel ? QString() : m_label->text(); },
                .value = AccessibleTraits::Value{.current = [this] { return double(m_value); },
                                                 .minimum = double(minimum),
                                                 .maximum = double(maximum),
                                                 .step = double(step),
                                                 .set =
                                                     [this](double wanted) {
                                                         if (wanted != double(m_value)) {
                                                             emit stepPressed(
                                                                 wanted > double(m_value) ? 1 : -1);
                                                         }
                                                     }},
                .leaf = [] { return true; }});
    // Starting at the minimum sets the label and the buttons' state before any stored value is
    // shown, and disables − right away.
    setValue(minimum);
}

void FormStepper::keyPressEvent(QKeyEvent* event)
{
    // Only bare or keypad keys step. A key with other modifiers goes on to QWidget, so shortcuts
    // still reach the widgets above.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Plus:
            // The buttons' enabled state doubles as the range check: at an end of the range, the
            // key is still accepted but does nothing.
            if (m_plus->isEnabled()) {
                emit stepPressed(+1);
            }
            event->accept();
            return;
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Minus:
            if (m_minus->isEnabled()) {
                emit stepPressed(-1);
            }
            event->accept();
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void FormStepper::setValue(qint64 value)
{
    // The accessible notice goes out only on a real change, so showing the same value again stays
    // silent for screen readers.
    const bool changed = value != m_value;
    m_value = value;
    // Without a text function, the plain number is shown.
    m_label->setText(m_text ? m_text(value) : QString::number(value));
    // When the minimum equals the maximum, both buttons are disabled.
    m_minus->setEnabled(value > m_minimum);
    m_plus->setEnabled(value < m_maximum);
    if (changed) {
        AccessibleNotice::valueChanged(*this, double(value));
    }
}

void FormStepper::showTextAsLabel()
{
    m_textIsLabel = true;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    ThemeForeground::bind(m_label, Theme::Role::primary);
    // The label takes the spare room inside the stepper, which keeps the buttons at the trailing
    // edge.
    if (auto* inside = qobject_cast<QBoxLayout*>(layout())) {
        inside->setStretchFactor(m_label, 1);
    }
    // The row's leading stretch gives way to the stepper.
    if (QWidget* row = parentWidget()) {
        // Zeroing the stretch of the row layout's first item and giving this widget a stretch
        // factor of 1 lets the stepper fill the row. With no parent, or a parent without a box
        // layout, the row is left as it is.
        if (auto* line = qobject_cast<QBoxLayout*>(row->layout())) {
            line->setStretch(0, 0);
            line->setStretchFactor(this, 1);
        }
    }
}

qint64 FormStepper::stepped(qint64 value, int direction) const
{
    // The settings' ranges are small, so one step never overflows.
    if (direction < 0) {
        // A value at or below the minimum stays put; otherwise it goes one step down, clamped.
        // Example: with range 5–120 and step 5, 7 goes to 5 (clamped from 2) and 5 stays 5. Going
        // up, 118 gives 120, 125 stays 125, and 7 gives 12, keeping it off-grid.
        return value <= m_minimum ? value : std::clamp(value - m_step, m_minimum, m_maximum);
    }
    return value >= m_maximum ? value : std::clamp(value + m_step, m_minimum, m_maximum);
}

} // namespace pendril
