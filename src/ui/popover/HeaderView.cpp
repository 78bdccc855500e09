/*
 * Builds the popover's header row: the phase menu, a streak badge and a More button with its menu.
 * HeaderState::of turns a streak and the updater's two flags into texts, the badge's colour and
 * the button's dot. HeaderView recomputes that state whenever the streak or either flag changes
 * and pushes it to the badge and the button. MoreMenu::make builds the menu on its own. It keeps
 * the update item's title and enabled state current through the same HeaderState, passing an empty
 * streak.
 */
#include "HeaderView.h"

#include "app/AppModel.h"
#include "app/Updater.h"
#include "app/Windows.h"
#include "core/base/ApplicationQuit.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"
#include "ui/popover/PhaseMenu.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace pendril {

namespace {

QFont badgeFont()
{
    return Fonts::system(StreakBadge::fontSize, QFont::DemiBold);
}

} // namespace

HeaderState HeaderState::of(const StreakResult& streak, bool updateAvailable, bool canCheck)
{
    HeaderState state;
    // Example: a current streak of 5 with today's goal met reads "5", with the tooltip "5-day
    // streak. Today's goal is done."
    state.streakText = QString::number(streak.current);
    state.todayMet = streak.todayMet;
    state.streakTooltip =
        state.streakText +
        (streak.todayMet ? QStringLiteral("-day streak. Today's goal is done.")
                         : QStringLiteral("-day streak. Hit today's goal to keep it going."));
    state.updateTitle = updateAvailable ? QStringLiteral("Update Available…")
                                        : QStringLiteral("Check for Updates…");
    // The update item is enabled only when a check can be made. The dot shows whenever an update
    // is available, whether or not a check can be made.
    state.updateEnabled = canCheck;
    state.updateDot = updateAvailable;
    return state;
}

QMenu* MoreMenu::make(Updater& updater, Windows* windows, std::function<void()> quit,
                      QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The text after a tab is shown as the item's key; nothing is bound to it here.
    QAction* statistics = menu->addAction(QStringLiteral("Statistics…\tCtrl+S"));
    QAction* settings = menu->addAction(QStringLiteral("Settings…\tCtrl+,"));
    menu->addSeparator();
    QAction* whatsNew = menu->addAction(QStringLiteral("What's New"));
    // The update item starts blank and gets its title from follow below.
    QAction* update = menu->addAction(QString());
    menu->addSeparator();
    QAction* quitItem = menu->addAction(QStringLiteral("Quit Pendril\tCtrl+Q"));

    // Without Windows, the first three items are still shown but do nothing when chosen.
    if (windows != nullptr) {
        QObject::connect(statistics, &QAction::triggered, menu,
                         [windows] { windows->show(Pane::statistics); });
        QObject::connect(settings, &QAction::triggered, menu,
                         [windows] { windows->showSettings(); });
        QObject::connect(whatsNew, &QAction::triggered, menu,
                         [windows] { windows->show(Pane::whatsNew); });
    }
    // The update lambda holds the updater weakly, so choosing the item after the updater is gone
    // does nothing.
    QPointer<Updater> weakUpdater(&updater);
    QObject::connect(update, &QAction::triggered, menu, [menu, weakUpdater] {
        // The window of the menu's parent is activated before the check, when the menu has a
        // parent.
        if (QWidget* window =
                menu->parentWidget() != nullptr ? menu->parentWidget()->window() : nullptr) {
            window->activateWindow();
        }
        if (weakUpdater) {
            weakUpdater->checkForUpdates();
        }
    });
    QObject::connect(quitItem, &QAction::triggered, menu,
                     [quit = quit ? std::move(quit) : quitApplication] { quit(); });

    // Connected with the update action as context, so these connections end when the menu, which
    // owns the action, is deleted.
    const auto follow = [update, &updater] {
        const HeaderState state =
            HeaderState::of({}, updater.updateAvailable(), updater.canCheckForUpdates());
        update->setText(state.updateTitle);
        update->setEnabled(state.updateEnabled);
    };
    QObject::connect(&updater, &Updater::updateAvailableChanged, update, follow);
    QObject::connect(&updater, &Updater::canCheckForUpdatesChanged, update, follow);
    // Run once, so the item has a title before the first signal.
    follow();
    return menu;
}

StreakBadge::StreakBadge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StreakBadge::setState(const QString& text, bool todayMet, const QString& tooltip)
{
    // Only a new text changes the width, so only then is the layout asked again; the colour and
    // tooltip just need a repaint.
    const bool resized = text != m_text;
    m_text = text;
    m_todayMet = todayMet;
    setToolTip(tooltip);
    if (resized) {
        updateGeometry();
    }
    update();
}

QSize StreakBadge::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    const int glyph = Symbols::glyphSize(fontSize);
    // The width is glyph, gap and text. The height is the taller of the glyph and one line of
    // text.
    return {glyph + spacing + int(std::ceil(metrics.horizontalAdvance(m_text))),
            std::max(glyph, int(std::ceil(metrics.height())))};
}

void StreakBadge::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    // The flame and number show in the primary colour once today's goal is met, and in the
    // secondary colour before that.
    const QColor color =
        Theme::color(m_todayMet ? Theme::Role::primary : Theme::Role::secondary, scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int glyph = Symbols::glyphSize(fontSize);
    // The glyph is centred vertically at the left edge, and the text fills the rest of the width.
    Symbols::paint(painter, QRectF(0, (height() - glyph) / 2.0, glyph, glyph),
                   QStringLiteral("flame.fill"), Symbols::Weight::bold, color);
    painter.setFont(badgeFont());
    painter.setPen(color);
    painter.drawText(QRectF(glyph + spacing, 0, width() - glyph - spacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

MoreButton::MoreButton(QMenu* menu, QWidget* parent)
    : QAbstractButton(parent)
    , m_menu(menu)
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this);
    ReturnKey::clicks(*this);
    setAccessibleName(QStringLiteral("More"));
    connect(this, &QAbstractButton::clicked, this,
            [this] { MenuOpening::popup(*m_menu, mapToGlobal(rect().bottomLeft()), *this); });
    // Says it opens a menu.
    AccessibleTraits::attach(*this, {.opensMenu = true});
}

void MoreButton::setDot(bool on)
{
    if (on != m_dot) {
        m_dot = on;
        update();
    }
}

void MoreButton::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    const QColor primary = Theme::color(Theme::Role::primary, scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int glyph = Symbols::glyphSize(14);
    Symbols::paint(painter, QRectF((side - glyph) / 2.0, (side - glyph) / 2.0, glyph, glyph),
                   QStringLiteral("ellipsis"), Symbols::Weight::bold, primary);
    if (m_dot) {
        // 6 × 6 at the top trailing corner, 2 in and 3 down.
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary);
        painter.drawEllipse(QRectF(side - 6 - 2, 3, 6, 6));
    }
}

HeaderView::HeaderView(AppModel& model, Windows* windows, std::function<void()> quit,
                       QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_phaseMenu(new PhaseMenu(model.engine(), this))
    , m_badge(new StreakBadge(this))
    , m_more(new MoreButton(MoreMenu::make(model.updater(), windows, std::move(quit), this), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_phaseMenu, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(m_more, 0, Qt::AlignVCenter);

    // A streak change rereads the streak before rebuilding the state. Updater changes reuse the
    // stored streak, since they leave it unchanged.
    connect(&model, &AppModel::streakChanged, this, [this] {
        readStreak();
        showState();
    });
    Updater& updater = model.updater();
    connect(&updater, &Updater::updateAvailableChanged, this, &HeaderView::showState);
    connect(&updater, &Updater::canCheckForUpdatesChanged, this, &HeaderView::showState);
    // Read and shown once, so the row is filled before any signal arrives.
    readStreak();
    showState();
}

void HeaderView::readStreak()
{
    m_streak = m_model.streak();
}

void HeaderView::showState()
{
    const Updater& updater = m_model.updater();
    m_state = HeaderState::of(m_streak, updater.updateAvailable(), updater.canCheckForUpdates());
    m_badge->setState(m_state.streakText, m_state.todayMet, m_state.streakTooltip);
    m_more->setDot(m_state.updateDot);
}

} // namespace pendril
