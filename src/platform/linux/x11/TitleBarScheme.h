#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QWindow;

namespace pendril {

// Tells the X11 window manager whether the program's windows are light or dark, so that the
// title bars it draws match the windows under them and not the desktop's theme: the GTK theme
// variant ("light" or "dark", read by Mutter, GNOME Shell's window manager, and others) and KDE's
// colour-scheme hint (the path of a colour-scheme file of that lightness, read by KWin). Every
// top-level window of the application gets both before it is first shown, and all of them again
// at each switch. Off X11 it does nothing.
class TitleBarScheme : public QObject {
    Q_OBJECT

public:
    enum class Variant { light, dark };

    // The colour-scheme files KWin is pointed to; an empty path sets no KDE hint for that variant.
    struct KdeSchemes {
        QString light;
        QString dark;
    };

    // The desktop's own Breeze light and dark schemes where they are installed.
    static KdeSchemes installedKdeSchemes();

    // The GTK theme variant's value for a variant.
    static QByteArray gtkVariant(Variant variant);

    // Watches the application's windows from now on; nothing is set until the first variant.
    explicit TitleBarScheme(KdeSchemes kdeSchemes, QObject* parent = nullptr);

    // Marks every top-level window that exists now, and each one made later, with the variant.
    void setVariant(Variant variant);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mark(QWindow& window) const;

    KdeSchemes m_kdeSchemes;
    std::optional<Variant> m_variant;
};

} // namespace pendril
