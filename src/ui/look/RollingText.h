#pragma once

#include "ui/look/SpringAnimation.h"
#include "ui/look/Theme.h"

#include <QString>
#include <QWidget>

namespace pendril {

// A short text whose changed digits roll up into place, as a number counting up does: the new
// digit rises from below while the old one leaves upwards. Digits take cells of one width so a
// changing number never jitters. Used for the statistics' values.
class RollingText : public QWidget {
    Q_OBJECT

public:
    explicit RollingText(QWidget* parent = nullptr);

    // Rolls to the new text when the widget shows, else changes it at once.
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setRole(Theme::Role role);
    Theme::Role role() const { return m_role; }
    bool isRolling() const { return m_roll.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintText(QPainter& painter, const QString& text, double shift, double opacity,
                   const QString& other, bool changedOnly) const;
    double cellWidth(QChar c) const;

    QString m_text;
    QString m_previous;
    Theme::Role m_role = Theme::Role::primary;
    // 0 while the previous text shows, 1 once the new one has rolled in.
    SpringAnimation m_roll;
};

} // namespace pendril
