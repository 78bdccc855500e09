#include "FormListBlock.h"

#include "FormCard.h"
#include "FormListRow.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/ThemeForeground.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace pendril {

FormListBlock::FormListBlock(const QString& emptyText, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_placeholder(new QLabel(emptyText, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setWordWrap(true);
    m_placeholder->setFont(Fonts::system(13));
    m_placeholder->setContentsMargins(FormCard::horizontalPadding, 8, FormCard::horizontalPadding,
                                      8);
    ThemeForeground::bind(m_placeholder, Theme::Role::secondary);
    m_layout->addWidget(m_placeholder);
}

void FormListBlock::set(const QList<Entry>& entries)
{
    const QList<FormListRow*> old = m_rows;
    qsizetype focusedAt = -1;
    for (qsizetype index = 0; index < old.size(); ++index) {
        if (old[index]->removeButton()->hasFocus()) {
            focusedAt = index;
        }
    }
    m_rows.clear();
    for (const Entry& entry : entries) {
        auto* row = new FormListRow(entry.symbol, entry.name, this);
        if (!entry.icon.isNull()) {
            row->setIcon(entry.icon.pixmap(QSize(20, 20), devicePixelRatioF()));
        }
        row->removeButton()->setAccessibleName(QStringLiteral("Remove ") + entry.name);
        row->removeButton()->setToolTip(QStringLiteral("Remove"));
        connect(row, &FormListRow::removeClicked, this, entry.remove);
        m_layout->addWidget(row);
        // Shown now rather than on the layout's later turn, so the focus can move to it.
        row->show();
        m_rows << row;
    }
    m_placeholder->setVisible(entries.isEmpty());
    placeRowsInTabChain();
    // The focus moves before the old rows go, so it never falls out of the pane.
    if (focusedAt >= 0) {
        QList<QWidget*> buttons;
        for (const FormListRow* row : std::as_const(m_rows)) {
            buttons << row->removeButton();
        }
        FocusRing::handOverInList(old[focusedAt]->removeButton(), buttons, focusedAt, m_addControl);
    }
    for (FormListRow* row : old) {
        // Later: the click that asked for this may still be on the row's stack.
        row->hide();
        row->deleteLater();
    }
    update();
}

void FormListBlock::placeRowsInTabChain()
{
    // A widget made later joins the end of its window's Tab chain: the rows are put back after
    // the last control before the list, so Tab meets them where they stand on the page.
    QWidget* before = previousInFocusChain();
    while (before != this && before != window() &&
           (before->focusPolicy() == Qt::NoFocus || isAncestorOf(before))) {
        before = before->previousInFocusChain();
    }
    if (before == this || before == window()) {
        return;
    }
    for (const FormListRow* row : std::as_const(m_rows)) {
        QWidget::setTabOrder(before, row->removeButton());
        before = row->removeButton();
    }
}

void FormListBlock::showEvent(QShowEvent* event)
{
    // Rows made before the block stood in its window had nothing to follow yet.
    placeRowsInTabChain();
    QWidget::showEvent(event);
}

void FormListBlock::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(QPen(Theme::color(Theme::Role::primary, Theme::scheme(), 0.08), 1));
    for (qsizetype index = 1; index < m_rows.size(); ++index) {
        const int y = m_rows[index]->geometry().top();
        painter.drawLine(FormCard::horizontalPadding, y, width() - FormCard::horizontalPadding, y);
    }
}

} // namespace pendril
