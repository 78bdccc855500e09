#pragma once

#include "shell/popover/PanelLevel.h"

#include <QTimer>
#include <QWidget>

class QScrollArea;

#include <functional>
#include <optional>

namespace pendril {

// The popover's window: a frameless tool window that floats under the tray icon and sizes
// itself from its content. Never `Qt::Popup`: a popup grabs the pointer, so a click on the tray
// icon would go to the popup instead of toggling it. Escape runs onCancel; the owner hides it.
//
// Where the desktop has no tray, the same panel is an ordinary small window in the same colours,
// so the program stays reachable.
class PopoverPanel : public QWidget {
    Q_OBJECT

public:
    enum class Kind { floating, ordinaryWindow };

    explicit PopoverPanel(Kind kind = Kind::floating, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    // Run on Escape and when the window manager asks the window to close; nothing else happens
    // then, so the owner decides.
    std::function<void()> onCancel;

    // The content fills the panel; it scrolls only where the panel is held shorter than the
    // content's least height.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Sizes the panel to its content's size hint, only when that is not empty and differs. While
    // shown, the panel follows every change of that size by itself.
    void layoutContent();
    // The most height the panel takes, for a screen shorter than the content wants; the content
    // then gets less than it asks for, never less than its minimum. None: no limit.
    void setHeightLimit(std::optional<int> limit) { m_heightLimit = limit; }
    // The same for the width, for a window on a screen narrower than the content: the content
    // then scrolls sideways. None: no limit.
    void setWidthLimit(std::optional<int> limit) { m_widthLimit = limit; }
    // Whether the window is held at the size it takes (a tiling compositor floats such a window
    // rather than stretch it over a tile); else the user may resize it.
    void setFixedToContent(bool fixed);

    // Gives the hidden panel's native window and its paint buffer back once control is back in
    // the event loop, if it is still hidden then; showing it again makes new ones. The views
    // inside stay as they are. Never at once: the panel is often closed from inside the delivery
    // of one of its own window's events (the activation change of a click elsewhere), and Qt
    // still uses that window when the handlers return.
    void releaseWindow();

    PanelLevel level() const { return m_level; }
    // Stays-on-top follows the level; applied only on a change, and without hiding the window.
    void setLevel(PanelLevel level);

signals:
    // The panel came on screen (true) or left it.
    void shownChanged(bool shown);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    PanelLevel m_level = PanelLevel::floating;
    std::optional<int> m_heightLimit;
    std::optional<int> m_widthLimit;
    bool m_fixed = false;
    QTimer m_release;
};

} // namespace pendril
