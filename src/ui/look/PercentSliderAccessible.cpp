#include "PercentSliderAccessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace pendril {

namespace {

const char* const percentProperty = "pendrilPercentSlider";

class PercentSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PercentSlider(QSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        // Drawn fully transparent it is not there to the eye; with the focus it fades in.
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(slider()->graphicsEffect());
        if (effect != nullptr && effect->isEnabled() && effect->opacity() <= 0 &&
            !slider()->hasFocus()) {
            result.invisible = true;
        }
        return result;
    }

    QVariant currentValue() const override
    {
        const int span = slider()->maximum() - slider()->minimum();
        if (span <= 0) {
            return 0;
        }
        return int(std::lround(100.0 * (slider()->value() - slider()->minimum()) / span));
    }

    void setCurrentValue(const QVariant& value) override
    {
        const double percent = std::clamp(value.toDouble(), 0.0, 100.0);
        const int span = slider()->maximum() - slider()->minimum();
        // A move asked by the screen reader is the user's own, as a key press would be: a
        // tracking slider reports it as it moves.
        slider()->setSliderPosition(slider()->minimum() + int(std::lround(percent * span / 100)));
        if (!slider()->hasTracking()) {
            slider()->triggerAction(QAbstractSlider::SliderMove);
        }
    }

    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
};

QAccessibleInterface* percentSlider(const QString&, QObject* object)
{
    auto* slider = qobject_cast<QSlider*>(object);
    if (slider != nullptr && slider->property(percentProperty).toBool()) {
        return new PercentSlider(slider);
    }
    return nullptr;
}

} // namespace

void PercentSliderAccessible::present(QSlider& slider)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(percentSlider); });
    slider.setProperty(percentProperty, true);
    // The keys step it as a reader counts it: an arrow a whole percent, a page ten. The fine
    // range's own steps (a thousandth) move it by nothing a reader or an eye can tell.
    const int span = slider.maximum() - slider.minimum();
    slider.setSingleStep(std::max(1, span / 100));
    slider.setPageStep(std::max(1, span / 10));
    // An event sent before (a new name, a new range) may have made the plain slider's interface:
    // it goes, so the next question gets this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&slider);
    if (made != nullptr && dynamic_cast<PercentSlider*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace pendril
