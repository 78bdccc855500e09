#pragma once

#include "ui/timer/SymbolPopover.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

namespace pendril {

// A push button showing a phase symbol (or "None") that opens the symbol grid to change it.
// A pick updates the button and is reported; the owner stores it.
class SymbolPickerButton : public QPushButton {
    Q_OBJECT

public:
    explicit SymbolPickerButton(QWidget* parent = nullptr);

    // From the settings: shows the symbol, reports nothing.
    void setSelection(const QString& name);
    const QString& selection() const { return m_selection; }
    // What the grid picks for, as a screen reader names it ("Break icon").
    void setPickerName(const QString& name) { m_pickerName = name; }
    SymbolPopover* popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void picked(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPopover();

    QString m_selection;
    QString m_pickerName;
    QPointer<SymbolPopover> m_popover;
};

} // namespace pendril
