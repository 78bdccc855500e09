#pragma once

#include <QIcon>
#include <QPointer>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace pendril {

class FormListRow;

// A list edited in a form, as one row of a section's card: a placeholder text while the list is
// empty, else one FormListRow per entry with hairlines between them. set() replaces every row.
class FormListBlock : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        // The symbol, unless an icon is given.
        QString symbol;
        QIcon icon;
        // Outside text, shown plain.
        QString name;
        std::function<void()> remove;
    };

    explicit FormListBlock(const QString& emptyText, QWidget* parent = nullptr);

    // After a row's removal the focus, when it was on a remove button, stays in the list: on
    // the next row's button, else the previous one's, else on `addControl`.
    void set(const QList<Entry>& entries);
    // Where the focus goes when the last row is removed (the list's add control).
    void setAddControl(QWidget* addControl) { m_addControl = addControl; }
    QList<FormListRow*> rows() const { return m_rows; }
    QLabel* placeholder() const { return m_placeholder; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeRowsInTabChain();

    QVBoxLayout* m_layout;
    QLabel* m_placeholder;
    QList<FormListRow*> m_rows;
    QPointer<QWidget> m_addControl;
};

} // namespace pendril
