#pragma once

#include "shell/popover/PopoverAnchor.h"
#include "shell/tray/DialGlyph.h"
#include "shell/tray/MenuBarLabel.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace pendril {

// How the status button lays out its image and its title.
enum class ImagePosition { imageOnly, noImage, imageLeading };

// What the status button shows for a label content: the image, the title (after a space when
// it follows the image) and how the two are laid out. A tray that cannot show a title beside
// the icon shows the dial alone, so the dial's state comes along even when no image shows.
struct ButtonLook {
    std::optional<QImage> image;
    QString text;
    ImagePosition position = ImagePosition::imageOnly;
    // The clock text itself, empty when none shows.
    QString title;
    // The dial on its step.
    DialGlyph::State dial;
};

ButtonLook buttonLook(const MenuBarLabel::Content& content, const DialGlyph::State& dial = {});

// The program's item in the desktop's tray, as the status-item controller drives it.
class StatusButton : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setLook(const ButtonLook& look) = 0;
    // What a screen reader says for the item; the tray shows it as the tooltip.
    virtual void setAccessibleText(const QString& text) = 0;
    // Where the panel hangs from, as the tray tells it: the icon's geometry, or the point of the
    // last click; none when it tells nothing.
    virtual std::optional<TrayAnchor> anchor() const = 0;
    // Whether the tray shows the look's clock beside (or in place of) the dial now.
    virtual bool showsClock() const { return false; }
    // The menu for trays that show the item's menu themselves; the menu stays the caller's and
    // must outlive the button. Given before the first return to the event loop, it is there
    // when a tray first reads the item.
    virtual void setMenu(QMenu* /*menu*/) {}
    // Whether a tray shows the item now (announced by inTrayChanged).
    virtual bool inTray() const { return true; }
    // Whether, while no tray shows the item, a tray has taken it and is still reading it, as
    // one does for a few seconds after the start: it most likely shows it in a moment
    // (announced by inTrayChanged too).
    virtual bool trayReading() const { return false; }

    // The accessible text as of this moment, for a tray that reads the tooltip between two
    // redraws (while no clock shows, the program wakes only for the dial's steps). Must only
    // read: a tray may call it at any time.
    std::function<QString()> currentAccessibleText;

signals:
    void clockShownChanged();
    void inTrayChanged();
    // A left or right click on the item.
    void clicked();
    // The user chose an entry of the item's menu where the tray shows it, at the display
    // server's time the tray gave; told before the entry's action runs.
    void menuChosenAt(quint32 userTime);
};

} // namespace pendril
