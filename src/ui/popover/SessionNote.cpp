/*
 * Draws the single note line under the timer and keeps it current. Model, settings and service
 * signals, plus each clock tick the gate lets through, call refresh. refresh recomputes the note
 * from fresh inputs and, when the text differs, restarts a spring fade from the old note to the
 * new one. Painting draws the previous note at 1 − t opacity under the current one at t, each
 * placed by the same rectangle logic that bounds the click area. An accessibility factory,
 * installed once per process, shows the line as a button or static text. Both its press action and
 * a left click go through runAction.
 */
#include "ui/popover/SessionNote.h"

#include "app/AppModel.h"
#include "focus/CalendarWatcher.h"
#include "focus/FocusGuard.h"
#include "focus/FocusModeController.h"
#include "ui/look/Fonts.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace pendril {

namespace {

// Pixel gap between the symbol and the text. elided subtracts it and lineRectFor adds it back, so
// the drawn text and the click area agree.
constexpr int symbolSpacing = 4;

} // namespace

// Screen readers see a button for a note that acts, a text for one that does not, and nothing
// while the line is blank.
class SessionNoteAccessible : public QAccessibleWidget {
public:
    explicit SessionNoteAccessible(SessionNote* note)
        : QAccessibleWidget(note, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        // Worked out on each query, so the role follows the current note; refresh sends only
        // NameChanged, never a role change.
        return clickable() ? QAccessible::Button : QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A blank line still takes its height in the layout, so it is marked invisible to screen
        // readers rather than hidden as a widget.
        if (!noteWidget()->note()) {
            state.invisible = true;
        }
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto& note = noteWidget()->note();
            // The full note text, not the elided shownText, so a reader hears what the line cut
            // off.
            return note ? note->text : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return clickable() ? QStringList{pressAction()} : QStringList();
    }

    void doAction(const QString& name) override
    {
        // clickable is checked again since the note may have changed after the names were listed;
        // runAction adds its own checks on the action kind and the callback.
        if (name == pressAction() && clickable()) {
            noteWidget()->runAction();
        }
    }

    static QAccessibleInterface* factory(const QString& className, QObject* object)
    {
        // Qt passes the meta-object class name, namespace included, so this string must follow any
        // rename of the class or namespace.
        if (className == QLatin1String("pendril::SessionNote") && object->isWidgetType()) {
            return new SessionNoteAccessible(static_cast<SessionNote*>(object));
        }
        return nullptr;
    }

private:
    SessionNote* noteWidget() const { return static_cast<SessionNote*>(widget()); }
    bool clickable() const
    {
        const auto& note = noteWidget()->note();
        return note && note->action != SessionNoteState::Action::none;
    }
};

SessionNote::SessionNote(AppModel& model, Clock clock, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_now(std::move(clock))
    , m_change(Spring(0.25, 1.0), 1)
{
    // A function-local static, so the factory is installed once per process however many notes are
    // built.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&SessionNoteAccessible::factory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setFont(Fonts::caption());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every spring step repaints, which is what advances the cross-fade.
    connect(&m_change, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    const auto redraw = [this] { refresh(); };
    TimerEngine& engine = m_model.engine();
    // Clock ticks pass through m_clock, the gate setFollowsClock opens and closes; the state
    // signals below call refresh directly whatever the gate's state.
    connect(&engine, &TimerEngine::nowChanged, this, [this] { m_clock.tick(); });
    connect(&engine, &TimerEngine::statusChanged, this, redraw);
    connect(&engine, &TimerEngine::phaseChanged, this, redraw);
    connect(&engine, &TimerEngine::plannedDurationChanged, this, redraw);
    AppSettings& settings = m_model.settings();
    for (const auto signal :
         {&AppSettings::focusModeEnabledChanged, &AppSettings::fitSessionsToCalendarChanged,
          &AppSettings::meetingBufferMinutesChanged, &AppSettings::distractingAppsChanged,
          &AppSettings::distractingSitesChanged, &AppSettings::focusMinutesChanged}) {
        connect(&settings, signal, this, redraw);
    }
    connect(&m_model, &AppModel::windowPaneChanged, this, redraw);
    // A missing service is never connected, and SessionNoteInputs::of leaves its fields empty, so
    // its notes never show.
    if (FocusGuard* guard = m_model.focusGuard()) {
        connect(guard, &FocusGuard::driftAppNameChanged, this, redraw);
        connect(guard, &FocusGuard::lastUsageChanged, this, redraw);
    }
    if (FocusModeController* focusMode = m_model.focusMode()) {
        connect(focusMode, &FocusModeController::problemChanged, this, redraw);
        connect(focusMode, &FocusModeController::lastErrorChanged, this, redraw);
    }
    if (CalendarWatcher* calendar = m_model.calendar()) {
        connect(calendar, &CalendarWatcher::nextEventChanged, this, redraw);
    }
    // The first note appears without a fade: previous equals current and the spring is set
    // straight to 1.
    m_note = SessionNoteState::note(inputs(), locale());
    m_previous = m_note;
    m_change.jumpTo(1);
}

SessionNoteInputs SessionNote::inputs() const
{
    // A fixture source, once set, replaces the model entirely; both paths read the injected clock,
    // so tests control the moment.
    return m_inputs ? m_inputs(m_now()) : SessionNoteInputs::of(m_model, m_now());
}

void SessionNote::setInputSource(InputSource inputs)
{
    m_inputs = std::move(inputs);
    // Refreshes at once so the fixture's note shows without waiting for a signal.
    refresh();
}

void SessionNote::refresh()
{
    auto next = SessionNoteState::note(inputs(), locale());
    // The common case on ticks: nothing changed, so there is no fade, cursor change, announcement
    // or repaint.
    if (next == m_note) {
        return;
    }
    // Only a text change fades; a note differing only in symbol, emphasis or action swaps in
    // place. A missing note counts as empty text, so a note appearing from nothing, or vanishing,
    // also fades.
    const bool textChanged = (next ? next->text : QString()) != (m_note ? m_note->text : QString());
    if (textChanged) {
        m_previous = m_note;
        // Restarts from 0 even mid-fade: the note being faded out is dropped, and m_previous
        // becomes whatever was current.
        m_change.jumpTo(0);
        m_change.animateTo(1);
    }
    m_note = std::move(next);
    // Announced only when the text changes, matching what the accessible Name reports.
    if (textChanged && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // Any action gets the hand cursor, though runAction acts only on openFocusPane with a callback
    // set.
    setCursor(m_note && m_note->action != SessionNoteState::Action::none ? Qt::PointingHandCursor
                                                                         : Qt::ArrowCursor);
    update();
}

QSize SessionNote::sizeHint() const
{
    // Prefers the full row width but may be squeezed to 0, where elided cuts the text; the height
    // is one line even with no note.
    return {maximumLineWidth, QFontMetrics(font()).height()};
}

QSize SessionNote::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

QString SessionNote::elided(const std::optional<SessionNoteState::Note>& note) const
{
    if (!note) {
        // With no note lineRectFor measures this single space, so the click area shrinks to a
        // space's width in the centre.
        return QStringLiteral(" ");
    }
    const QFontMetrics metrics(font());
    // If glyphSize returned 12, a 400-wide widget leaves 316 − 12 − 4 = 300 px for the text. The
    // result is clamped at 0 so elidedText never gets a negative width.
    int available = std::min(width(), maximumLineWidth);
    if (!note->symbol.isEmpty()) {
        available -= Symbols::glyphSize(font().pixelSize()) + symbolSpacing;
    }
    return metrics.elidedText(note->text, Qt::ElideRight, std::max(available, 0));
}

QString SessionNote::shownText() const
{
    return elided(m_note);
}

QRect SessionNote::lineRectFor(const std::optional<SessionNoteState::Note>& note) const
{
    const QFontMetrics metrics(font());
    // Measured from the elided text, so the rect hugs what is drawn; the symbol adds back what
    // elided took off.
    int lineWidth = metrics.horizontalAdvance(elided(note));
    if (note && !note->symbol.isEmpty()) {
        lineWidth += Symbols::glyphSize(font().pixelSize()) + symbolSpacing;
    }
    lineWidth = std::min({lineWidth, maximumLineWidth, width()});
    return {(width() - lineWidth) / 2, 0, lineWidth, height()};
}

QRect SessionNote::lineRect() const
{
    return lineRectFor(m_note);
}

void SessionNote::paintNote(QPainter& painter, const std::optional<SessionNoteState::Note>& note,
                            double opacity) const
{
    // Skips a missing note and the fully faded side of the cross-fade.
    if (!note || opacity <= 0) {
        return;
    }
    // Colours are resolved at paint time, so a scheme change shows on the next repaint.
    const ColorScheme scheme = Theme::scheme();
    const QColor color =
        Theme::color(note->emphasized ? Theme::Role::primary : Theme::Role::secondary, scheme);
    painter.setOpacity(opacity);
    QRect rect = lineRectFor(note);
    if (!note->symbol.isEmpty()) {
        const int glyph = Symbols::glyphSize(font().pixelSize());
        // QRect::center() rounds down because bottom is top + height − 1; the +0.5 centres the
        // glyph on the true middle of the line.
        const QRectF glyphRect(rect.left(), rect.center().y() + 0.5 - glyph / 2.0, glyph, glyph);
        Symbols::paint(painter, glyphRect, note->symbol, Symbols::Weight::regular, color);
        // The text starts after the glyph and gap, matching the width lineRectFor added for them.
        rect.setLeft(rect.left() + glyph + symbolSpacing);
    }
    painter.setPen(color);
    painter.setFont(font());
    // Plain text: event titles and app names are drawn as they are, never as markup.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided(note));
}

void SessionNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clamped so both opacities stay within 0 to 1 even if the spring's value leaves that range.
    const double t = std::clamp(m_change.value(), 0.0, 1.0);
    // Once the fade completes, the previous note is not painted at all.
    if (t < 1) {
        paintNote(painter, m_previous, 1 - t);
    }
    paintNote(painter, m_note, t);
}

void SessionNote::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases outside the centred line, including its empty sides, do nothing; either way the
    // event still goes to the base class.
    if (event->button() == Qt::LeftButton && lineRect().contains(event->position().toPoint())) {
        runAction();
    }
    QWidget::mouseReleaseEvent(event);
}

void SessionNote::changeEvent(QEvent* event)
{
    // A font change alters the size hints and elision; a locale change alters the meeting time
    // format, so the note is rebuilt.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        updateGeometry();
        refresh();
    }
    QWidget::changeEvent(event);
}

void SessionNote::runAction()
{
    // Only the Do Not Disturb notes act, and only when the host has set bringWindowForward.
    if (!m_note || m_note->action != SessionNoteState::Action::openFocusPane ||
        !bringWindowForward) {
        return;
    }
    // The pane is set only when it differs, and the window is raised either way.
    if (m_model.windowPane() != Pane::focus) {
        m_model.setWindowPane(Pane::focus);
    }
    bringWindowForward();
}

} // namespace pendril
