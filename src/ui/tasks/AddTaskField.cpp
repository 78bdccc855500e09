/*
 * A capsule-shaped field for adding tasks: a painted plus glyph on the leading side and a bare
 * QLineEdit laid out to its right. Return hands the typed text to the model and leaves the edit
 * empty and focused for the next task. A plain Escape clears the edit and drops its focus before
 * any window shortcut can act on it. The focus ring is drawn around the whole capsule rather than
 * the edit inside it.
 */
#include "AddTaskField.h"

#include "app/AppModel.h"
#include "ui/look/CapsuleSurface.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace pendril {

namespace {

constexpr int sidePadding = 14;
constexpr int glyphFrame = 18;
constexpr int glyphPixelSize = 12;
constexpr int spacing = 10;
constexpr int textPixelSize = 14;

bool isPlainEscape(const QEvent* event)
{
    // ShortcutOverride is included so the filter can claim Escape before window shortcuts see it.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Modifiers must be exactly none, so Shift+Escape and the like pass through untouched.
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

AddTaskField::AddTaskField(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_edit(new QLineEdit(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    // The left margin, 14 + 18 + 10 = 42 px, reserves the padding, the glyph's frame and the gap,
    // so the text starts after the painted plus; the right side keeps only the padding.
    layout->setContentsMargins(sidePadding + glyphFrame + spacing, 0, sidePadding, 0);
    layout->addWidget(m_edit);

    bareField(*m_edit);
    m_edit->setFont(Fonts::system(textPixelSize));
    m_edit->setPlaceholderText(QStringLiteral("Add a task\u2026"));
    m_edit->setAccessibleName(QStringLiteral("Add a task"));
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::returnPressed, this, &AddTaskField::submit);
    // The ring goes round the whole capsule, not the bare text inside it.
    FocusRing::attach(m_edit, [](const QWidget& edit) {
        // The edit's parent is this capsule; its origin is mapped into the edit's coordinates so
        // the ring covers the capsule's full rectangle.
        const QWidget* capsule = edit.parentWidget();
        return FocusRing::Shape{QRectF(QRect(edit.mapFrom(capsule, QPoint(0, 0)), capsule->size())),
                                -1};
    });
}

QString AddTaskField::text() const
{
    return m_edit->text();
}

void AddTaskField::clear()
{
    m_edit->clear();
}

void AddTaskField::submit()
{
    // The model trims, caps and refuses an empty title; the field empties itself either way and
    // keeps the focus, ready for the next task.
    const QString typed = m_edit->text();
    m_edit->clear();
    m_model.addTask(typed);
    m_edit->setFocus(Qt::OtherFocusReason);
}

bool AddTaskField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && isPlainEscape(event)) {
        // Claimed before any window shortcut sees it, so the first Escape ends the typing and
        // only a further one closes the popover.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver Escape as a KeyPress to the edit instead of
            // firing a shortcut; the branch below then handles it.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Once the edit has lost focus this filter no longer sees the key, so the next Escape
            // reaches the window.
            m_edit->clear();
            m_edit->clearFocus();
            return true;
        }
    }
    // Every other event and watched object goes on unchanged.
    return QWidget::eventFilter(watched, event);
}

QSize AddTaskField::sizeHint() const
{
    return {316, fieldHeight};
}

QSize AddTaskField::minimumSizeHint() const
{
    // 2 × 14 + 18 + 10 + 40 = 96 px, leaving at least 40 px for the typed text.
    return {2 * sidePadding + glyphFrame + spacing + 40, fieldHeight};
}

void AddTaskField::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The capsule fills the whole widget first; the glyph is painted on top of it.
    CapsuleSurface::paint(painter, rect(), scheme, false);
    const int glyph = Symbols::glyphSize(glyphPixelSize);
    // The glyph's frame spans x 14 to 32 and the full height, matching the room the layout's left
    // margin leaves.
    const QRectF frame(sidePadding, 0, glyphFrame, height());
    // The glyph square is centred in that frame: its centre sits at x 23 and half the widget's
    // height.
    const QRectF square(frame.center().x() - glyph / 2.0, frame.center().y() - glyph / 2.0, glyph,
                        glyph);
    Symbols::paint(painter, square, u"plus", Symbols::weightFor(QFont::DemiBold),
                   Theme::color(Theme::Role::secondary, scheme));
}

} // namespace pendril
