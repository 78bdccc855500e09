#include "CurrentTaskPicker.h"

#include "app/AppModel.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

QFont labelFont()
{
    return Fonts::callout();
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

void CurrentTaskPicker::fillMenu(QMenu& menu, AppModel& model)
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
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1;
    for (const TaskItem& task : open) {
        QAction* action =
            menu.addAction(PlainText::forControl(PlainText::shownPart(task.title, shownLength)));
        if (current && current->id == task.id) {
            action->setIcon(
                QIcon(Symbols::pixmap(QStringLiteral("checkmark"), 16, Symbols::Weight::regular,
                                      menu.palette().color(QPalette::Text), ratio)));
        }
        const QUuid id = task.id;
        QObject::connect(action, &QAction::triggered, &model,
                         [&model, id] { model.setCurrentTaskID(id); });
    }
    if (current) {
        menu.addSeparator();
        QObject::connect(menu.addAction(QStringLiteral("No task")), &QAction::triggered, &model,
                         [&model] { model.setCurrentTaskID(std::nullopt); });
    }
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
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMaximumWidth(maximumWidth);
    setToolTip(QStringLiteral("The task this focus session counts toward"));
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(mapToGlobal(rect().bottomLeft())); });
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
    m_menuStale = true;
    updateGeometry();
    update();
}

QMenu* CurrentTaskPicker::menu() const
{
    if (m_menuStale) {
        m_menuStale = false;
        fillMenu(*m_menu, m_model);
    }
    return m_menu;
}

QString CurrentTaskPicker::shownText() const
{
    const QFontMetricsF metrics(labelFont());
    return metrics.elidedText(m_label, Qt::ElideRight, std::min(width(), maximumWidth));
}

QSize CurrentTaskPicker::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_label)));
    return {std::min(textWidth, maximumWidth), int(std::ceil(metrics.height()))};
}

void CurrentTaskPicker::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(labelFont());
    painter.setPen(Theme::color(Theme::Role::primary, Theme::scheme(), m_opacity));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

} // namespace pendril
