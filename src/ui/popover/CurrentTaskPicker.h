#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QMenu;

namespace pendril {

class AppModel;

// The line under the timer face that names the task finished focus phases count toward, and
// opens a menu of the open tasks to pick another one or none. Task titles are outside text:
// shown on one line as plain text, elided within the row, never changed.
class CurrentTaskPicker : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int maximumWidth = 316;
    static constexpr double currentOpacity = 0.85;
    static constexpr double noneOpacity = 0.6;
    // The most of a title the label and the menu lay out, in UTF-16 units: a line of either holds
    // far less, and a longer title shows cut with "…".
    static constexpr qsizetype shownLength = 1024;

    // The label's text: the title on one line (line breaks as spaces), or "Choose a task…".
    static QString labelText(const std::optional<QString>& currentTitle);

    // How far the menu keeps from the edges of the popover it opens in.
    static constexpr int menuInset = 12;

    // Fills `menu` with the items for the model's tasks now: a note when there are no open
    // tasks, one item per open task (the current one with a checkmark), then "No task" when a
    // task is current. Titles that would make the menu wider than `widthLimit` are cut with "…".
    static void fillMenu(QMenu& menu, AppModel& model, int widthLimit = QWIDGETSIZE_MAX);

    // Where a menu `menuWidth` wide opens under the picker (global rectangles): centred under it,
    // moved sideways as far as needed to stay within `span`.
    static QPoint menuPosition(const QRect& picker, const QRect& span, int menuWidth);

    // `model` must outlive the picker.
    explicit CurrentTaskPicker(AppModel& model, QWidget* parent = nullptr);

    // The menu, filled for the tasks as they are now: it is filled only when it is asked for or
    // opens, so a list of a hundred thousand tasks costs nothing until then.
    QMenu* menu() const;
    const QString& label() const { return m_label; }
    double labelOpacity() const { return m_opacity; }
    // The text as drawn, elided to the width.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void openMenu();
    // The part of the screen the menu stays within: the popover's width, inside its edges; the
    // screen's where the picker is in no other window.
    QRect menuSpan() const;

    AppModel& m_model;
    QMenu* m_menu;
    QString m_label;
    double m_opacity = noneOpacity;
    mutable bool m_menuStale = true;
};

} // namespace pendril
