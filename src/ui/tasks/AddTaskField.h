#pragma once

#include <QWidget>

class QLineEdit;

namespace pendril {

class AppModel;

// The capsule at the bottom of the task list where the user types a new task. Return adds the
// text (the model trims it and ignores an empty one) and leaves the field empty and focused for
// the next task; Escape throws the text away and gives up the focus, and is taken here, so only
// a further Escape reaches the window.
class AddTaskField : public QWidget {
    Q_OBJECT

public:
    static constexpr int fieldHeight = 38;

    explicit AddTaskField(AppModel& model, QWidget* parent = nullptr);

    QLineEdit& lineEdit() const { return *m_edit; }
    QString text() const;
    // Empties the field without adding anything; the focus stays where it is.
    void clear();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void submit();

    AppModel& m_model;
    QLineEdit* m_edit;
};

} // namespace pendril
