#include "PopoverPanel.h"

#include "platform/linux/x11/X11WindowState.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/PendrilWindow.h"
#include "ui/look/PopoverBackdrop.h"
#include "ui/look/ScrollSurface.h"
#include "ui/look/WindowCorners.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace pendril {

namespace {

constexpr qreal cornerRadius = 26;
constexpr int nestedLoopRetryMs = 1000;

Qt::WindowFlags flagsFor(PopoverPanel::Kind kind)
{
    if (kind == PopoverPanel::Kind::ordinaryWindow) {
        return Qt::Window;
    }
    // Not Qt::Tool: Qt makes a tool window without a parent transient for its hidden 1x1 leader
    // window, which window managers refuse (GNOME's logs a warning at every opening). The
    // utility type it would get is set on the native window instead (see event()).
    return Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
           Qt::WindowStaysOnTopHint;
}

} // namespace

PopoverPanel::PopoverPanel(Kind kind, QWidget* parent)
    : QWidget(parent, flagsFor(kind))
    , m_kind(kind)
{
    setWindowTitle(QStringLiteral("Pendril"));
    // A window to assistive technologies (a bare widget would be a filler), named by its title.
    AccessibleTraits::attach(*this, {.role = QAccessible::Window});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content scrolls as a whole only on a screen shorter than even its least height.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    // A window held narrower than its content (a narrow screen) scrolls sideways too; the
    // floating panel is never narrower than its content.
    m_scroll->setHorizontalScrollBarPolicy(kind == Kind::floating ? Qt::ScrollBarAlwaysOff
                                                                  : Qt::ScrollBarAsNeeded);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scroll);
    if (kind == Kind::floating) {
        setAttribute(Qt::WA_TranslucentBackground);
        new WindowCorners(this, cornerRadius);
    } else {
        // The window manager's frame holds it: square corners, the popover's colours inside.
        PendrilWindow::apply(this);
        m_level = PanelLevel::normal;
    }
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this] {
        if (isVisible() || !testAttribute(Qt::WA_WState_Created)) {
            return;
        }
        // A nested loop (a modal dialog, a menu run to its end) may be running inside one of this
        // window's events: wait until it has returned.
        if (thread()->loopLevel() > 1) {
            m_release.start(nestedLoopRetryMs);
            return;
        }
        destroy();
    });
}

void PopoverPanel::setContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    if (content != nullptr) {
        m_scroll->setWidget(content);
        ScrollSurface::apply(*m_scroll);
        // Inside the scroll area the content's new size reaches the panel by no other way.
        content->installEventFilter(this);
    }
}

bool PopoverPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest && isVisible()) {
        QMetaObject::invokeMethod(this, &PopoverPanel::layoutContent, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void PopoverPanel::layoutContent()
{
    if (m_content == nullptr) {
        return;
    }
    layout()->activate();
    QSize size = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    if (m_heightLimit && size.height() > *m_heightLimit && size.width() > 0) {
        // Shorter than the content's least height, the column scrolls beside its bar.
        if (*m_heightLimit < m_content->minimumSizeHint().height()) {
            size.rwidth() += m_scroll->verticalScrollBar()->sizeHint().width();
        }
        size.setHeight(std::max(*m_heightLimit, 1));
    }
    if (m_widthLimit && size.width() > *m_widthLimit && size.height() > 0) {
        // Held narrower than the column wants, the column gives up width down to its rows'
        // least; only narrower still does it scroll sideways.
        const bool scrolls = m_content->minimumSizeHint().width() > *m_widthLimit;
        if (scrolls && (!m_heightLimit ||
                        size.height() + m_scroll->horizontalScrollBar()->sizeHint().height() <=
                            *m_heightLimit)) {
            size.rheight() += m_scroll->horizontalScrollBar()->sizeHint().height();
        }
        size.setWidth(std::max(*m_widthLimit, 1));
    }
    if (size.width() <= 0 || size.height() <= 0) {
        return;
    }
    if (m_fixed) {
        if (size != minimumSize() || size != maximumSize()) {
            setFixedSize(size);
        }
    } else if (size != this->size()) {
        resize(size);
    }
}

void PopoverPanel::setFixedToContent(bool fixed)
{
    if (fixed == m_fixed) {
        return;
    }
    m_fixed = fixed;
    if (!fixed) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void PopoverPanel::releaseWindow()
{
    m_release.start(0);
}

void PopoverPanel::setLevel(PanelLevel level)
{
    if (level == m_level || m_kind == Kind::ordinaryWindow) {
        return;
    }
    m_level = level;
    const Qt::WindowFlags flags =
        windowFlags().setFlag(Qt::WindowStaysOnTopHint, level == PanelLevel::floating);
    // setWindowFlags() would hide and recreate a visible window; changing the native window's
    // flags restacks it in place.
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle()) {
        window->setFlags(flags);
    }
}

bool PopoverPanel::event(QEvent* event)
{
    // Sent before the window is mapped: a utility window, which no taskbar or pager may list
    // (taskbars list utility windows all the same), and of no window group, in which the window
    // manager would keep it over the main window.
    if (event->type() == QEvent::Show && m_kind == Kind::floating) {
        X11WindowState::markAsUtility(windowHandle(), winId());
        X11WindowState::skipTaskbarAndPager(winId());
        X11WindowState::leaveWindowGroup(winId());
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        emit shownChanged(event->type() == QEvent::Show);
    }
    // The content asked for another size (a taller timer look, a row that came or went).
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        layoutContent();
    }
    return handled;
}

void PopoverPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onCancel) {
            onCancel();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverPanel::closeEvent(QCloseEvent* event)
{
    if (onCancel) {
        event->ignore();
        onCancel();
        return;
    }
    QWidget::closeEvent(event);
}

void PopoverPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Cut to its shape by a mask (no compositing manager runs), the window shows no clear pixel:
    // a softened edge would turn black there. The fill then covers the window whole.
    const bool rounded = m_kind == Kind::floating && mask().isEmpty();
    PopoverBackdrop::paint(painter, rect(), rounded ? cornerRadius : 0, Theme::scheme(),
                           event->rect());
}

} // namespace pendril
