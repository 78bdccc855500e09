#include "ui/timer/EditableTime.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"
#include "ui/timer/MinutesDraft.h"
#include "ui/timer/TimeText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>
#include <numeric>

namespace pendril {

MinutesField::MinutesField(QWidget* parent)
    : QLineEdit(parent)
{
    bareField(*this);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setPlaceholderText(QStringLiteral("Minutes"));
    setAccessibleName(QStringLiteral("Minutes"));
    setTextMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool MinutesField::event(QEvent* event)
{
    // Claims Escape before any shortcut of the window around it can act on it.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void MinutesField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted here: the base class would pass it on to the panel, which closes on Escape.
        event->accept();
        emit escapePressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The edit is over: the clock around the field must not take this Return as a new start.
        event->accept();
    }
}

void MinutesField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The field's own context menu takes the focus for a moment; that is no leaving.
    if (event->reason() != Qt::PopupFocusReason) {
        emit focusLost();
    }
}

EditableTime::EditableTime(QWidget* parent)
    : QWidget(parent)
    , m_clock(new TimeText(this))
    , m_editor(new QWidget(this))
    , m_field(new MinutesField(m_editor))
    , m_seconds(new QLabel(QStringLiteral(":00"), m_editor))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_clock->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_seconds->setTextFormat(Qt::PlainText);
    ThemeForeground::bind(m_seconds, Theme::Role::tertiary);
    m_editor->setAccessibleName(QStringLiteral("Minutes"));
    m_editor->hide();

    connect(m_field, &QLineEdit::textChanged, this, &EditableTime::filterDraft);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { finish(true); });
    connect(m_field, &MinutesField::focusLost, this, [this] { finish(true); });
    connect(m_field, &MinutesField::escapePressed, this, [this] { finish(false); });
    setPointSize(m_clock->pointSize());
    // Tab reaches the clock, so a screen reader can read the time left; while editable, Space or
    // Return starts the edit there. The clock speaks for the text drawn inside it.
    FocusRing::attach(this);
    AccessibleTraits::attach(
        *this,
        {.roleNow = [this] { return role(); },
         .name = [this] { return m_editing ? QStringLiteral("Minutes") : m_clock->spokenText(); },
         .leaf = [this] { return !m_editing; }});
    m_toldRole = role();
    applyPresentation();
}

EditableTime::~EditableTime()
{
    // The field loses its focus while the widgets are taken down; that must not commit through
    // a host that may be going away too.
    m_field->disconnect(this);
}

void EditableTime::setRemaining(double seconds)
{
    const QString spoken = m_clock->spokenText();
    m_clock->setRemaining(seconds);
    // Told once a second at most, and only when the clock's text really changed.
    if (m_clock->spokenText() != spoken) {
        AccessibleNotice::nameChanged(*this);
    }
    updateGeometry();
}

void EditableTime::setPointSize(int size)
{
    m_clock->setPointSize(size);
    const QFont font = TimeText::font(size);
    m_field->setFont(font);
    m_seconds->setFont(font);
    updateGeometry();
    layoutParts();
}

void EditableTime::setReduceMotion(bool on)
{
    m_clock->setReduceMotion(on);
}

void EditableTime::setOnCommit(std::function<void(qint64)> onCommit)
{
    m_onCommit = std::move(onCommit);
    if (!m_onCommit && m_editing) {
        finish(false);
    }
    applyPresentation();
}

QString EditableTime::draft() const
{
    return m_field->text();
}

void EditableTime::startEditing()
{
    if (!isEditable()) {
        return;
    }
    m_field->setText(MinutesDraft::initial(m_clock->remaining()));
    m_editing = true;
    applyPresentation();
    // Selected once the field has the focus: a screen reader told of the selection first would
    // read the minutes before it names the field.
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

void EditableTime::finish(bool save)
{
    if (!m_editing) {
        return;
    }
    m_editing = false;
    // Before the focus comes back, so the focus is told of the clock as it is now.
    tellRole();
    // Return and Escape leave the focus on the clock (with the ring when the keyboard began the
    // edit) rather than on whatever follows it.
    if (m_field->hasFocus()) {
        setFocus(m_keyboardEdit ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    applyPresentation();
    if (!save) {
        return;
    }
    const auto minutes = MinutesDraft::read(m_field->text());
    if (minutes && m_onCommit) {
        // A copy: the host may replace the callback from inside it.
        const auto commit = m_onCommit;
        commit(*minutes);
    }
}

QSize EditableTime::sizeHint() const
{
    const QSize clock = m_clock->sizeHint();
    if (!m_editing) {
        return clock;
    }
    const int seconds = m_seconds->sizeHint().width();
    return {std::max(clock.width(), fieldWidth() + seconds), clock.height()};
}

int EditableTime::fieldWidth() const
{
    // A quarter more than the size, as designed; but never so narrow that the three digits the
    // field allows are cut off, which happens with the wider digits of most desktop fonts.
    const int size = m_clock->pointSize();
    const auto cells = TimeText::cellWidths(QStringLiteral("000"), TimeText::font(size));
    const double digits = std::accumulate(cells.cbegin(), cells.cend(), 0.0);
    // The line edit keeps a small margin on each side of its text.
    constexpr int editMargins = 6;
    return int(std::ceil(std::max(1.25 * size, digits + editMargins)));
}

void EditableTime::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEditable() && !m_editing &&
        rect().contains(event->position().toPoint())) {
        event->accept();
        m_keyboardEdit = false;
        startEditing();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void EditableTime::keyPressEvent(QKeyEvent* event)
{
    const bool space = event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier;
    if ((space || ReturnKey::isPlain(*event)) && isEditable() && !m_editing) {
        event->accept();
        m_keyboardEdit = true;
        startEditing();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditableTime::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

void EditableTime::applyPresentation()
{
    const bool editing = m_editing && isEditable();
    setFocusPolicy(editing ? Qt::NoFocus : Qt::TabFocus);
    // Hiding a focused field takes its focus away, which ends no edit: `m_editing` is already
    // false by then.
    m_editor->setVisible(editing);
    m_clock->setVisible(!editing);
    if (isEditable() && !editing) {
        setCursor(Qt::IBeamCursor);
        setToolTip(QStringLiteral("Click to type the minutes"));
        setAccessibleDescription(QStringLiteral("Type a new length in minutes"));
    } else {
        unsetCursor();
        setToolTip({});
        setAccessibleDescription({});
    }
    updateGeometry();
    layoutParts();
    tellRole();
    emit presentationChanged();
}

QAccessible::Role EditableTime::role() const
{
    if (m_editing) {
        return QAccessible::Grouping;
    }
    return isEditable() ? QAccessible::Button : QAccessible::StaticText;
}

void EditableTime::tellRole()
{
    // The clock stays one object to a reader only while it stays one kind of thing: a reader
    // keeps the role it read first (the idle button would be read as a button while it runs).
    const QAccessible::Role now = role();
    if (now != m_toldRole) {
        m_toldRole = now;
        AccessibleNotice::renewed(*this);
    }
}

void EditableTime::layoutParts()
{
    m_clock->setGeometry(rect());
    const int fieldWidth = this->fieldWidth();
    const int secondsWidth = m_seconds->sizeHint().width();
    const int left = (width() - fieldWidth - secondsWidth) / 2;
    m_editor->setGeometry(rect());
    m_field->setGeometry(left, 0, fieldWidth, height());
    m_seconds->setGeometry(left + fieldWidth, 0, secondsWidth, height());
}

void EditableTime::filterDraft()
{
    const QString text = m_field->text();
    const QString kept = MinutesDraft::filtered(text);
    if (kept != text) {
        // Re-enters once with the kept text, which passes unchanged.
        m_field->setText(kept);
    }
}

} // namespace pendril
