#pragma once

#include "PillButtonStyle.h"
#include "SpringAnimation.h"

#include <QAbstractButton>

namespace pendril {

// A capsule button of the timer controls, drawn by PillButtonStyle. Pressed, it shrinks a little
// with a short spring; only the capsule takes clicks. It takes focus on press, so a field being
// edited (the minutes editor) commits before the click acts.
class PillButton : public QAbstractButton {
    Q_OBJECT

public:
    using Variant = PillButtonStyle::Variant;

    explicit PillButton(Variant variant, const QString& text = {}, QWidget* parent = nullptr);

    Variant variant() const { return m_variant; }

    // The scale drawn now, springing between PillButtonStyle::pressedScale and 1.
    double pressScale() const { return m_scale.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    Variant m_variant;
    SpringAnimation m_scale;
};

} // namespace pendril
