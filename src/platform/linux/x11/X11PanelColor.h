#pragma once

#include "XcbConnection.h"

#include <QColor>
#include <QList>
#include <QRect>

#include <memory>
#include <optional>

namespace pendril {

// The colour of the desktop panel behind the tray, read off the screen: around an XEmbed icon,
// the corners of the icon's own square (what shows beside the dial); otherwise the panels' (the
// dock windows') pixels. None where nothing can be read: no X server, no panel among its windows
// (a compositor that draws its own), or a panel with no one colour (a picture).
class X11PanelColor {
public:
    // Over a connection for requests and replies (it reads no events), which others may share
    // on the same thread.
    explicit X11PanelColor(std::shared_ptr<XcbConnection> connection);

    // `icon`: where the program's XEmbed icon is, in the X screen's pixels, when known.
    std::optional<QColor> read(const std::optional<QRect>& icon = std::nullopt);

    // The colour most of `pixels` share (a few steps of difference count as one colour): the
    // average of those; none when no colour holds a third of them.
    static std::optional<QColor> dominant(const QList<QRgb>& pixels);

private:
    QList<QRect> panels();
    // The screen's pixels in `rect`, clipped to the screen; none in a pixel format not read here.
    QList<QRgb> pixels(const QRect& rect);

    std::shared_ptr<XcbConnection> m_connection;
};

} // namespace pendril
