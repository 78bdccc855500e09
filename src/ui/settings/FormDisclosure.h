#pragma once

#include "FormRows.h"

#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace pendril {

// A disclosure group in a form: a title row with a chevron; a click shows or hides the rows added
// to it with the FormRows builders. Collapsed when made.
class FormDisclosure : public QWidget, public FormRows {
    Q_OBJECT

public:
    explicit FormDisclosure(const QString& title, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QAbstractButton* toggle() const { return m_toggle; }

signals:
    void expandedChanged(bool expanded);

protected:
    void appendRow(QWidget* row) override;
    QWidget* rowParent() override;

private:
    QAbstractButton* m_toggle;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
};

} // namespace pendril
