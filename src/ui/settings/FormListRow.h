#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace pendril {

// A row of a list edited in a form: icon, name, flexible space, borderless remove button.
class FormListRow : public QWidget {
    Q_OBJECT

public:
    FormListRow(const QString& symbol, const QString& name, QWidget* parent = nullptr);

    // Replaces the symbol with a picture (an app's icon), drawn 18 px square.
    void setIcon(const QPixmap& icon);
    QAbstractButton* removeButton() const { return m_remove; }
    QString name() const;

signals:
    void removeClicked();

private:
    QLabel* m_name;
    QAbstractButton* m_remove;
};

} // namespace pendril
