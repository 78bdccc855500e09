#pragma once

#include "shell/StatusButton.h"

#include <QColor>
#include <QSystemTrayIcon>

namespace pendril {

// The status button in the desktop's tray (StatusNotifierItem over D-Bus where a host runs,
// XEmbed otherwise). A tray icon cannot show text beside it, so the title is drawn into the icon
// image; the accessibility text is the tooltip. Both clicks toggle: there is no context menu.
class SystemTrayButton : public StatusButton {
    Q_OBJECT

public:
    explicit SystemTrayButton(QObject* parent = nullptr);

    void setLook(const ButtonLook& look) override;
    void setAccessibleText(const QString& text) override;
    QRect anchor() const override;

    // The look drawn as one image: the tinted dial, then the title in the same colour.
    static QImage compose(const ButtonLook& look, const QColor& tint, qreal devicePixelRatio);

private:
    QSystemTrayIcon m_tray;
};

} // namespace pendril
