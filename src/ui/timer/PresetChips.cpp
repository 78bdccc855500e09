/*
 * Builds a row of capsule buttons, one for each DurationPreset::all() entry, in that order. A
 * click undoes the toggle that a checkable button makes and only emits selected. The checked state
 * changes only through setActive, which is given the preset that matches the current lengths. A
 * checked chip paints a stronger fill and a semibold title.
 */
#include "ui/timer/PresetChips.h"

#include "ui/look/FocusRing.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pendril {

namespace {

// Space on each side of the title, inside the capsule.
constexpr int sidePadding = 10;

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

PresetChip::PresetChip(const DurationPreset& preset, int fontSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_preset(preset)
    , m_fontSize(fontSize)
{
    setCheckable(true);
    setAutoExclusive(false);
    setText(preset.title());
    setToolTip(preset.summary());
    setAccessibleName(preset.summary());
    // A click takes the focus, so a number field being edited commits before the preset applies.
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, FocusRing::capsule);
    ReturnKey::clicks(*this);
}

QFont PresetChip::chipFont() const
{
    // Semibold while checked; sizeHint always measures semibold, so the width fits both weights.
    return Fonts::system(m_fontSize, isChecked() ? QFont::DemiBold : QFont::Medium);
}

QSize PresetChip::sizeHint() const
{
    // Sized for the semibold title, so highlighting a chip does not move its neighbours.
    const QFontMetrics metrics(Fonts::system(m_fontSize, QFont::DemiBold));
    // Height is at least the font size plus 11: a 13-point chip is 24 high unless the font's line
    // height is taller.
    return {metrics.horizontalAdvance(text()) + 2 * sidePadding,
            std::max(m_fontSize + 11, metrics.height())};
}

bool PresetChip::hitButton(const QPoint& pos) const
{
    return capsule(QRectF(rect())).contains(pos);
}

void PresetChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme();
    const bool active = isChecked();
    painter.fillPath(capsule(QRectF(rect())),
                     Theme::color(Theme::Role::primary, scheme, active ? 0.16 : 0.06));
    painter.setFont(chipFont());
    painter.setPen(Theme::color(active ? Theme::Role::primary : Theme::Role::secondary, scheme));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

PresetChips::PresetChips(int fontSize, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const DurationPreset& preset : DurationPreset::all()) {
        auto* chip = new PresetChip(preset, fontSize, this);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        connect(chip, &QAbstractButton::clicked, this, [this, chip] {
            // The highlight follows the settings, not the click.
            chip->setChecked(!chip->isChecked());
            emit selected(chip->preset());
        });
        m_chips.append(chip);
    }
}

void PresetChips::setActive(const std::optional<DurationPreset>& active)
{
    for (PresetChip* chip : std::as_const(m_chips)) {
        const DurationPreset& preset = chip->preset();
        // A chip is checked only when all three minute counts match, so a preset compared by value
        // still lights its chip. nullopt unchecks every chip, and two presets with equal minutes
        // would both light.
        chip->setChecked(active && active->focusMinutes == preset.focusMinutes &&
                         active->shortBreakMinutes == preset.shortBreakMinutes &&
                         active->longBreakMinutes == preset.longBreakMinutes);
        chip->update();
    }
}

} // namespace pendril
