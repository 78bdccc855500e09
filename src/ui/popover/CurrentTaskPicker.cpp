/*
 * Shows the current task's title as a painted, elided label and, on click, opens a menu of the
 * open tasks built by fillMenu. follow() reacts to changes in the tasks and the current task. It
 * recomputes the label, its opacity and its accessible name, and only marks the menu stale. menu()
 * refills the menu lazily, limited to the width of menuSpan(). openMenu() fills the menu before
 * measuring it, so menuPosition can centre it under the picker within that span.
 */
#include "CurrentTaskPicker.h"

#include "app/AppModel.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuCheck.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/PlainText.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

QFont labelFont()
{
    return Fonts::callout();
}

// Cuts the titles with "…" so that the menu is no wider than `limit`. The room a title gets is
// the limit less what the menu draws around its widest text (margins, the checkmark's column).
void fitTitles(QMenu& menu, const QList<std::pair<QAction*, QString>>& titles, int limit)
{
    // Nothing is cut when there are no task titles or the menu already fits.
    if (titles.isEmpty() || menu.sizeHint().width() <= limit) {
        return;
    }
    const QFontMetrics metrics(menu.font());
    int widest = 0;
    for (const QAction* action : menu.actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            widest = std::max(widest, metrics.size(Qt::TextShowMnemonic, action->text()).width());
        }
    }
    // Example: a menu hint 300 wide whose widest text is 220 spends 80 around the text, so a limit
    // of 250 gives each title 170.
    const int around = menu.sizeHint().width() - widest;
    // The room never drops below the width of "W…", so even a very narrow limit leaves a letter
    // and the ellipsis.
    const int room = std::max(limit - around, metrics.horizontalAdvance(QStringLiteral("W…")));
    for (const auto& [action, title] : titles) {
        if (metrics.horizontalAdvance(title) > room) {
            // The stored plain title is elided and then passed through forControl again, so a cut
            // title is prepared for the menu the same way as an uncut one.
            action->setText(PlainText::forControl(metrics.elidedText(title, Qt::ElideRight, room)));
        }
    }
}

} // namespace

QString CurrentTaskPicker::labelText(const std::optional<QString>& currentTitle)
{
    if (!currentTitle) {
        return QStringLiteral("Choose a task…");
    }
    // One line: what breaks a line shows as a space. No '&' doubling: the label is painted as is.
    QString line = PlainText::forControl(PlainText::shownPart(*currentTitle, shownLength));
    line.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return line;
}

void CurrentTaskPicker::fillMenu(QMenu& menu, AppModel& model, int widthLimit)
{
    // Deleted later: this runs while a chosen item is still emitting its signal.
    for (QAction* old : menu.actions()) {
        menu.removeAction(old);
        old->deleteLater();
    }
    const QList<TaskItem> open = model.tasks().open();
    const std::optional<TaskItem> current = model.currentTask();
    if (open.isEmpty()) {
        menu.addAction(QStringLiteral("Add tasks below to focus on one"))->setEnabled(false);
    }
    // Without an application object the checkmark is drawn at ratio 1.
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1;
    // The plain titles are kept beside their actions, so fitTitles can elide from them rather than
    // from the prepared action text.
    QList<std::pair<QAction*, QString>> titles;
    titles.reserve(open.size());
    for (const TaskItem& task : open) {
        const QString title = PlainText::oneLine(PlainText::shownPart(task.title, shownLength));
        QAction* action = menu.addAction(PlainText::forControl(title));
        titles.append({action, title});
        // The current task is matched by id, not by title.
        if (current && current->id == task.id) {
            MenuCheck::mark(
                *action, true,
                QIcon(Symbols::pixmap(QStringLiteral("checkmark"), 16, Symbols::Weight::regular,
                                      menu.palette().color(QPalette::Text), ratio)));
        }
        // The id is copied into the lambda. With the model as context, the connection ends if the
        // model is destroyed first.
        const QUuid id = task.id;
        QObject::connect(action, &QAction::triggered, &model,
                         [&model, id] { model.setCurrentTaskID(id); });
    }
    // "No task" is offered only when a task is current, after a separator.
    if (current) {
        menu.addSeparator();
        QObject::connect(menu.addAction(QStringLiteral("No task")), &QAction::triggered, &model,
                         [&model] { model.setCurrentTaskID(std::nullopt); });
    }
    fitTitles(menu, titles, widthLimit);
}

QPoint CurrentTaskPicker::menuPosition(const QRect& picker, const QRect& span, int menuWidth)
{
    // Example: a picker from x 100 to 199 has centre().x() 149, so adding 1 gives 150, and a menu
    // 80 wide then starts at 110.
    const int centred = picker.center().x() + 1 - menuWidth / 2;
    // The right clamp is applied first and the left clamp wins, so a menu wider than the span
    // starts at the span's left edge.
    const int x = std::max(span.left(), std::min(centred, span.right() + 1 - menuWidth));
    // The menu opens on the row just below the picker's bottom edge.
    return {x, picker.bottom() + 1};
}

CurrentTaskPicker::CurrentTaskPicker(AppModel& model, QWidget* parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_menu(new QMenu(this))
{
    setFont(labelFont());
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this);
    ReturnKey::clicks(*this);
    // The hint is the widest the picker grows; a layout may make it narrower, and shownText() then
    // elides to fit.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMaximumWidth(maximumWidth);
    setToolTip(QStringLiteral("The task this focus session counts toward"));
    connect(this, &QAbstractButton::clicked, this, &CurrentTaskPicker::openMenu);
    // Says it opens a menu.
    AccessibleTraits::attach(*this, {.opensMenu = true});

    // The menu fills itself just before it shows, however it is opened.
    connect(m_menu, &QMenu::aboutToShow, this, &CurrentTaskPicker::menu);
    connect(&model, &AppModel::tasksChanged, this, &CurrentTaskPicker::follow);
    connect(&model, &AppModel::currentTaskIDChanged, this, &CurrentTaskPicker::follow);
    connect(&model, &AppModel::currentTaskChanged, this, &CurrentTaskPicker::follow);
    follow();
}

void CurrentTaskPicker::follow()
{
    const std::optional<TaskItem> current = m_model.currentTask();
    // Kept apart from the button's own text, which would read an '&' in a title as a shortcut.
    m_label = labelText(current ? std::optional(current->title) : std::nullopt);
    setAccessibleName(m_label);
    m_opacity = current ? currentOpacity : noneOpacity;
    // Only marked here; rebuilding waits until menu() is asked for or the menu is about to show.
    m_menuStale = true;
    updateGeometry();
    update();
}

QMenu* CurrentTaskPicker::menu() const
{
    if (m_menuStale) {
        m_menuStale = false;
        // When the picker is its own window, titles are not cut.
        fillMenu(*m_menu, m_model, window() == this ? QWIDGETSIZE_MAX : menuSpan().width());
    }
    return m_menu;
}

QRect CurrentTaskPicker::menuSpan() const
{
    const QWidget* popover = window();
    if (popover == this) {
        return screen()->availableGeometry();
    }
    // Example: a popover 360 wide gives a span 336 wide that starts 12 in from its left edge, in
    // global coordinates.
    const QRect inside = popover->rect().adjusted(menuInset, 0, -menuInset, 0);
    return {popover->mapToGlobal(inside.topLeft()), inside.size()};
}

void CurrentTaskPicker::openMenu()
{
    // Filled first: the position depends on how wide the titles make it.
    const int width = menu()->sizeHint().width();
    MenuOpening::popup(*m_menu, menuPosition({mapToGlobal(QPoint()), size()}, menuSpan(), width),
                       *this);
}

QString CurrentTaskPicker::shownText() const
{
    const QFontMetricsF metrics(labelFont());
    // Elided to the smaller of the current width and maximumWidth.
    return metrics.elidedText(m_label, Qt::ElideRight, std::min(width(), maximumWidth));
}

QSize CurrentTaskPicker::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // The hint covers the whole label up to maximumWidth; a longer label is elided when painted.
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_label)));
    return {std::min(textWidth, maximumWidth), int(std::ceil(metrics.height()))};
}

void CurrentTaskPicker::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(labelFont());
    // With no current task the label is fainter: 0.6 against 0.85.
    painter.setPen(Theme::color(Theme::Role::primary, Theme::scheme(), m_opacity));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

} // namespace pendril
