#pragma once

#include "core/records/Phase.h"
#include "ui/look/SpringAnimation.h"
#include "ui/timer/SymbolPopover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>

namespace pendril {

class AppSettings;

// The small icon on the timer face that names the kind of phase: the user's focus or break
// symbol, a pause symbol while paused, or a faint dot for no icon. A click opens the symbol grid
// for the kind of phase shown.
class PhaseGlyph : public QAbstractButton {
    Q_OBJECT

public:
    // `settings` must outlive the glyph.
    explicit PhaseGlyph(AppSettings& settings, QWidget* parent = nullptr);

    void setState(Phase phase, bool isPaused);

    // The symbol drawn for these values; empty for the no-icon dot.
    static QString symbolFor(Phase phase, bool isPaused, const QString& focusSymbol,
                             const QString& breakSymbol);
    // "FOCUS ICON" or "BREAK ICON": the popover's heading.
    static QString headingFor(Phase phase);

    QString symbol() const;
    bool isHovering() const { return m_hovering; }
    SymbolPopover* popover() const { return m_popover; }

    QSize sizeHint() const override { return {26, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const QString& settingShown() const;
    void openPopover();
    void symbolMayHaveChanged();
    void paintContent(QPainter& painter, const QString& name, double opacity) const;

    AppSettings& m_settings;
    Phase m_phase = Phase::focus;
    bool m_paused = false;
    bool m_hovering = false;
    QString m_shown;
    QString m_previous;
    // Cross-fade from the previous symbol: 0 shows it, 1 the current one.
    SpringAnimation m_fade;
    QPointer<SymbolPopover> m_popover;
};

} // namespace pendril
