#pragma once

#include <QWidget>

namespace pendril {

// Holds a row of capsule surfaces that would be rendered as one material where a glass material
// exists. There is none here, so it is a plain container and draws nothing of its own.
class GlassGroup : public QWidget {
    Q_OBJECT

public:
    explicit GlassGroup(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
};

} // namespace pendril
