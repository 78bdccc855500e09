#pragma once

#include <QAbstractButton>
#include <QString>
#include <QVector>
#include <QWidget>

namespace pendril {

// One tile of the symbol grid: a symbol, or no icon for the empty name.
class SymbolTile : public QAbstractButton {
    Q_OBJECT

public:
    SymbolTile(const QString& name, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }

    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 32;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_name;
};

// The 18 phase symbols and a "No icon" tile in rows of six. A pick reports the tile's name (the
// empty string for no icon), also when it is the selected one; the owner stores it. The arrows
// move the focus through the tiles, Space or Return picks. A screen reader hears a group named by
// what it picks for ("Break icon"), its tiles as radio buttons, the chosen one selected.
class SymbolGrid : public QWidget {
    Q_OBJECT

public:
    explicit SymbolGrid(QWidget* parent = nullptr);

    void setSelection(const QString& name);
    const QString& selection() const { return m_selection; }
    // What the grid picks for, as a screen reader names it.
    void setSpokenName(const QString& name) { m_spokenName = name; }
    // Gives the selected tile the focus (the keyboard's ring with a keyboard's reason).
    void focusSelection(Qt::FocusReason reason);
    const QVector<SymbolTile*>& tiles() const { return m_tiles; }

    static constexpr int columns = 6;
    static constexpr int gap = 6;

signals:
    void picked(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVector<SymbolTile*> m_tiles;
    QString m_selection;
    QString m_spokenName;
};

} // namespace pendril
