#pragma once

#include <QAccessible>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QLabel;

namespace pendril {

class TimeText;

// The field of the minutes editor. It keeps Escape to itself, so the panel around it, which
// closes on Escape, only sees the edit end; and it reports losing the focus, which is when an
// edit commits.
class MinutesField : public QLineEdit {
    Q_OBJECT

public:
    explicit MinutesField(QWidget* parent = nullptr);

signals:
    void escapePressed();
    void focusLost();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The clock of the timer face, which the user can click (or reach by Tab and press Space or
// Return) while the host allows it to type the phase's length in whole minutes. Return or moving
// the focus away commits, at most once per edit; Escape discards.
class EditableTime : public QWidget {
    Q_OBJECT

public:
    explicit EditableTime(QWidget* parent = nullptr);
    ~EditableTime() override;

    void setRemaining(double seconds);
    void setPointSize(int size);
    void setReduceMotion(bool on);
    // No callback: the clock is plain text. Withdrawn during an edit, the edit ends unsaved, so
    // its draft never reappears.
    void setOnCommit(std::function<void(qint64)> onCommit);

    bool isEditable() const { return static_cast<bool>(m_onCommit); }
    bool isEditing() const { return m_editing; }
    QString draft() const;

    void startEditing();
    void finish(bool save);

    TimeText* clock() const { return m_clock; }
    MinutesField* field() const { return m_field; }

    QSize sizeHint() const override;

signals:
    // The clock and the editor swapped places; the editor is wider.
    void presentationChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int fieldWidth() const;
    void applyPresentation();
    void layoutParts();
    void filterDraft();
    QAccessible::Role role() const;
    void tellRole();

    TimeText* m_clock;
    QWidget* m_editor;
    MinutesField* m_field;
    QLabel* m_seconds;
    std::function<void(qint64)> m_onCommit;
    // Whether the edit under way began from the keyboard.
    bool m_keyboardEdit = false;
    bool m_editing = false;
    // The role assistive technologies were last given.
    QAccessible::Role m_toldRole = QAccessible::NoRole;
};

} // namespace pendril
