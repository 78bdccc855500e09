#pragma once

#include <QString>
#include <QWidget>

namespace pendril {

class SymbolGrid;

// The small window with the symbol grid that opens under the phase glyph or the symbol picker.
// A pick, a click outside it or Escape closes it; it deletes itself once closed.
class SymbolPopover : public QWidget {
    Q_OBJECT

public:
    // `heading` is drawn above the grid unless empty; `spokenName` names the grid for a screen
    // reader ("Break icon").
    SymbolPopover(const QString& heading, const QString& spokenName, const QString& selection,
                  QWidget* anchor);

    SymbolGrid* grid() const { return m_grid; }

    // Shows it below the anchor, centred on it and kept on the anchor's screen.
    void popUp();

signals:
    void picked(const QString& name);
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_anchor;
    SymbolGrid* m_grid;
};

} // namespace pendril
