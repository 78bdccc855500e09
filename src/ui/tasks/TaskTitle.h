#pragma once

#include "ui/look/SpringAnimation.h"

#include <QString>
#include <QWidget>

namespace pendril {

// A task's title as the row shows it: plain text (never markup or a format), wrapped onto at
// most two lines and cut off with an ellipsis after the second; struck through and in the
// secondary colour once done, both changing with a spring. A double click asks for renaming.
// Only the start of a long title is laid out (shownLength), so a title of megabytes costs what
// the two lines show.
class TaskTitle : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxLines = 2;
    // The most of a title that is laid out, in UTF-16 units: two lines of any row hold far less
    // (a unit of text is wider than a pixel), and a longer title shows cut with "…".
    static constexpr qsizetype shownLength = 1024;

    // The font titles are drawn in.
    static QFont titleFont();
    // The height of a title of `lines` lines in that font.
    static int heightForLines(int lines);

    explicit TaskTitle(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // What is laid out of the title: its start, as it shows (line breaks and tabs as spaces).
    const QString& shownText() const { return m_shown; }

    bool isDone() const { return m_done; }
    // A change while shown animates; a hidden title takes it at once.
    void setDone(bool done);
    const SpringAnimation& doneAnimation() const { return m_doneProgress; }

    // The lines drawn at `width`: each as it shows, the last ending in "…" when cut.
    QStringList visibleLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QString m_shown;
    bool m_done = false;
    SpringAnimation m_doneProgress;
};

} // namespace pendril
