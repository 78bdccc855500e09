#include "NumberField.h"

#include "FormLineEdit.h"
#include "core/text/DecimalDigits.h"
#include "ui/look/Fonts.h"
#include "ui/look/ThemeForeground.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace pendril {

NumberField::NumberField(const QString& title, Binding<qint64> value, qint64 minimum,
                         qint64 maximum, const QString& unit, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_edit(new FormLineEdit(this))
    , m_unit(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_edit->setFixedWidth(fieldWidth);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setAccessibleName(title);
    m_unit->setTextFormat(Qt::PlainText);
    m_unit->setText(unit);
    m_unit->setFont(Fonts::system(13));
    m_unit->setFixedWidth(unitWidth);
    m_unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ThemeForeground::bind(m_unit, Theme::Role::secondary);
    layout->addWidget(m_edit, 0, Qt::AlignVCenter);
    layout->addWidget(m_unit, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_edit, &QLineEdit::textChanged, this, &NumberField::filterDraft);
    connect(m_edit, &QLineEdit::returnPressed, this, &NumberField::save);
    // The focus-out is caught here rather than through editingFinished, which does not fire on
    // a loss of focus when the text is unchanged since it last fired; every loss commits.
    m_edit->installEventFilter(this);
    m_value.follow(this, [this] {
        if (!m_edit->hasFocus()) {
            showValue();
        }
    });
    showValue();
}

NumberField::~NumberField()
{
    // The field loses its focus while the widgets are taken down; that commits nothing.
    m_edit->removeEventFilter(this);
}

QString NumberField::filtered(QStringView text)
{
    return DecimalDigits::kept(text, maximumDigits);
}

std::optional<qint64> NumberField::parsed(QStringView draft)
{
    return DecimalDigits::read(draft);
}

bool NumberField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Escape belongs to the field while it has the focus, not to the window's shortcuts.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        break;
    case QEvent::FocusOut:
        // The field's own context menu takes the focus for a moment; that is no leaving.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            save();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void NumberField::filterDraft()
{
    const QString text = m_edit->text();
    const QString kept = filtered(text);
    if (kept == text) {
        return;
    }
    // The caret stays after the same kept characters it followed.
    const int caret = int(filtered(QStringView(text).left(m_edit->cursorPosition())).size());
    m_edit->setText(kept);
    m_edit->setCursorPosition(std::min(caret, int(kept.size())));
}

void NumberField::save()
{
    if (const auto number = parsed(m_edit->text())) {
        // Written also when unchanged: a commit always stores what the field shows.
        m_value.set(std::min(std::max(*number, m_minimum), m_maximum));
    }
    showValue();
}

void NumberField::cancel()
{
    showValue();
}

void NumberField::showValue()
{
    const QString shown = QString::number(m_value.get());
    // A field the focus has left keeps a text that already says this: written again, it would be
    // told to a screen reader as that text deleted and inserted, while the reader is elsewhere.
    if (!m_edit->hasFocus() && m_edit->text() == shown) {
        return;
    }
    // Goes through the filter like any text, so a value the field cannot hold whole shows cut.
    m_edit->setText(shown);
}

} // namespace pendril
