#include "MonoSwitch.h"

#include "FocusRing.h"

#include "CapsuleSurface.h"
#include "Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace pendril {

namespace {

constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int knobInset = 2;
constexpr int labelSpacing = 12;

// The row as a check box: its label as the name, its value as checked, toggled by "press" and
// "toggle".
class SwitchAccessible : public QAccessibleWidget {
public:
    explicit SwitchAccessible(MonoSwitch* control)
        : QAccessibleWidget(control, QAccessible::CheckBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            // A label shown with its '&' doubled is named as written.
            const QString name = control()->accessibleName();
            return name.isEmpty() ? control()->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = true;
        result.checked = control()->isChecked();
        return result;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }

    void doAction(const QString& action) override
    {
        if ((action == toggleAction() || action == pressAction()) && control()->isEnabled()) {
            control()->click();
        }
    }

private:
    MonoSwitch* control() const { return static_cast<MonoSwitch*>(widget()); }
};

QAccessibleInterface* switchAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(MonoSwitch::staticMetaObject.className())) {
        return new SwitchAccessible(static_cast<MonoSwitch*>(object));
    }
    return nullptr;
}

} // namespace

MonoSwitch::MonoSwitch(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_position(Spring(0.2, 0.85), 0.0)
{
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(switchAccessible); });
    setCheckable(true);
    setText(label);
    // Tab reaches it and Space flips it, as every switch of the desktop.
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, [](const QWidget& control) {
        return FocusRing::Shape{QRectF(static_cast<const MonoSwitch&>(control).trackRect()), -1};
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_position, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QRect MonoSwitch::trackRect() const
{
    return {width() - trackWidth, (height() - trackHeight) / 2, trackWidth, trackHeight};
}

QSize MonoSwitch::sizeHint() const
{
    if (text().isEmpty()) {
        return {trackWidth, trackHeight};
    }
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + labelSpacing + trackWidth,
            std::max(trackHeight, metrics.height())};
}

// The knob follows the value, not the click or the toggled signal: a change from a setting
// reset slides the same way, also when it is made under a signal blocker.
void MonoSwitch::checkStateSet()
{
    QAbstractButton::checkStateSet();
    followValue();
}

void MonoSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    followValue();
}

void MonoSwitch::followValue()
{
    const double target = isChecked() ? 1.0 : 0.0;
    if (isVisible()) {
        m_position.animateTo(target);
    } else {
        m_position.jumpTo(target);
    }
}

bool MonoSwitch::hitButton(const QPoint& position) const
{
    return CapsuleSurface::capsule(trackRect()).contains(position);
}

void MonoSwitch::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    const qreal t = m_position.value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The label is drawn as it is whether or not the switch is enabled.
    if (!text().isEmpty()) {
        painter.setPen(Theme::color(Theme::Role::primary, scheme));
        painter.setFont(font());
        const QRect labelRect(0, 0, trackRect().left() - labelSpacing, height());
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic,
                         text());
    }

    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QRectF track = trackRect();
    painter.fillPath(CapsuleSurface::capsule(track),
                     Theme::mix(Theme::color(Theme::Role::primary, scheme, 0.12),
                                Theme::color(Theme::Role::solidPrimary, scheme), t));
    CapsuleSurface::paintHairline(painter, track, scheme);

    const qreal diameter = trackHeight - 2 * knobInset;
    const qreal leftCentre = knobInset + diameter / 2;
    const QPointF centre(track.left() + leftCentre + (trackWidth - 2 * leftCentre) * t,
                         track.center().y());
    painter.setPen(Qt::NoPen);
    // Shadow: black 0.25, one pixel soft, half a pixel down.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.12f));
    painter.drawEllipse(centre + QPointF(0, 0.5), diameter / 2 + 1, diameter / 2 + 1);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f));
    painter.drawEllipse(centre + QPointF(0, 0.5), diameter / 2 + 0.5, diameter / 2 + 0.5);
    painter.setBrush(
        Theme::mix(QColor(Qt::white), Theme::color(Theme::Role::onSolidPrimary, scheme), t));
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

} // namespace pendril
