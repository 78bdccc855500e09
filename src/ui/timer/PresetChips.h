#pragma once

#include "core/records/DurationPreset.h"

#include <QAbstractButton>
#include <QVector>
#include <QWidget>

#include <optional>

namespace pendril {

// One chip of the preset row: the preset's title on a capsule, stronger when active.
class PresetChip : public QAbstractButton {
    Q_OBJECT

public:
    PresetChip(const DurationPreset& preset, int fontSize, QWidget* parent = nullptr);

    const DurationPreset& preset() const { return m_preset; }
    QFont chipFont() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    DurationPreset m_preset;
    int m_fontSize;
};

// The built-in duration presets as a row of chips, the one matching the current lengths
// highlighted. A click only reports the preset; the owner applies it.
class PresetChips : public QWidget {
    Q_OBJECT

public:
    explicit PresetChips(int fontSize, QWidget* parent = nullptr);

    void setActive(const std::optional<DurationPreset>& active);
    const QVector<PresetChip*>& chips() const { return m_chips; }

signals:
    void selected(const pendril::DurationPreset& preset);

private:
    QVector<PresetChip*> m_chips;
};

} // namespace pendril
