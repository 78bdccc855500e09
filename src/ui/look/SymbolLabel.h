#pragma once

#include "Theme.h"

#include <QWidget>

namespace pendril {

// A symbol drawn in a theme colour, square, at a fixed side; follows scheme changes.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, int side, Theme::Role role, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setRole(Theme::Role role);
    // Drawn instead of the symbol when not null (an app's icon).
    void setPicture(const QPixmap& picture);

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_side;
    Theme::Role m_role;
    QPixmap m_picture;
};

} // namespace pendril
