#pragma once

#include "ViewRegistry.h"

#include <QImage>
#include <QString>

class QWidget;

#include <optional>
#include <variant>

namespace pendril::viewshot {

struct Request {
    QString view;
    // Empty: the view's first fixture.
    QString fixture;
    ColorScheme scheme = ColorScheme::light;
    // Empty: the view's own size.
    QSize size;
    bool reduceMotion = false;
    // Set: the whole main window on this pane, from a pane fixture, instead of `view`.
    QString pane = {};
    // "KEY=VALUE" settings stored before a pane is drawn.
    QStringList settings = {};
};

// `content` at the top of a plain widget, `margin` pixels in from each side.
QWidget* padded(QWidget* content, int margin);

// The moment every view is drawn at.
QDateTime fixedNow();

// Builds the view in the requested scheme, lets it lay out and settle, and draws it at the
// screen's scale. An unknown view or fixture gives a one-line error instead.
std::variant<QImage, QString> render(const ViewRegistry& registry, const Request& request);

// "WxH" with both positive, or none.
std::optional<QSize> parseSize(const QString& text);

} // namespace pendril::viewshot
