/*
 * Builds the What's New pane as one scrolling column. The constructor keeps the entries and adds
 * one release section per entry, or a single secondary-coloured line of emptyText when there are
 * none, and ends the column with a stretch. Each section is a header row followed by one bulleted
 * group per list that groups returns. The header row holds the date from dateText, and a stretch
 * pushes the version pill to the right. The two static helpers decide what text is shown, and
 * since they are static they can be called without building any widget.
 */
#include "WhatsNewView.h"

#include "core/time/LocaleFormat.h"
#include "ui/look/Fonts.h"
#include "ui/look/ScrollSurface.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pendril {

namespace {

// The version in a small rounded pill on the card colour.
class VersionPill : public QLabel {
public:
    VersionPill(const QString& version, QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(version);
        // Starts from the 13-point system font and asks for the monospace family; the style hint
        // lets Qt's font matching fall back to a fixed-pitch face when no family of that name is
        // found.
        QFont mono = Fonts::system(13);
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        setFont(mono);
        // Keeps the text clear of the rounded corners (radius 6) that paintEvent fills over the
        // whole rect, margins included.
        setContentsMargins(8, 4, 8, 4);
        setAccessibleName(QStringLiteral("Version ") + version);
        ThemeForeground::bind(this, Theme::Role::primary);
        // A fixed size keeps the pill as large as its text, so the header's stretch cannot widen
        // it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before QLabel::paintEvent opens its own on the
            // same widget, and the background is filled first so the label's text is drawn on top
            // of it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            // The card colour is looked up on every paint from the current scheme, so a repaint
            // after a scheme change picks up the new colour.
            painter.fillPath(path, Theme::color(Theme::Role::card, Theme::scheme()));
        }
        QLabel::paintEvent(event);
    }
};

QLabel* plainLabel(const QString& text, const QFont& font, Theme::Role role, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text shows notes and dates exactly as written, so characters that look like markup are
    // never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    ThemeForeground::bind(label, role);
    return label;
}

// One item of a list: a bullet on the first line's baseline and the text, wrapping.
QWidget* itemRow(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QFont font = Fonts::system(14);
    // The bullet uses the same 14-point font as the body, so both first lines share one baseline
    // when both are aligned to the top.
    auto* bullet = plainLabel(QStringLiteral("\u2022"), font, Theme::Role::secondary, row);
    auto* body = plainLabel(text, font, Theme::Role::primary, row);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The text stands at the top of its box, so the bullet meets its first line; and the row
    // takes the height the text needs at the row's width (an aligned item would keep the height
    // of the label's own preferred width, leaving a gap under every item).
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bullet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(bullet, 0, Qt::AlignTop);
    layout->addWidget(body, 1);
    // The row carries the item's text as its accessible name, so the whole row is announced as
    // that text.
    row->setAccessibleName(text);
    return row;
}

QWidget* releaseSection(const ChangelogEntry& entry, const QLocale& locale,
                        const Calendar& calendar, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(plainLabel(WhatsNewView::dateText(entry, locale, calendar),
                                 Fonts::system(17, QFont::DemiBold), Theme::Role::primary, section),
                      0, Qt::AlignVCenter);
    // The stretch between the date and the pill pushes the pill to the row's right edge whatever
    // the date's length.
    header->addStretch(1);
    header->addWidget(new VersionPill(entry.version, section), 0, Qt::AlignVCenter);
    layout->addLayout(header);

    // Groups come in the order New, Improved, Fixed with empty lists already dropped, so an entry
    // with no items shows only its header.
    for (const auto& [title, items] : WhatsNewView::groups(entry)) {
        auto* group = new QVBoxLayout;
        group->setSpacing(8);
        auto* heading = new QLabel(section);
        // The heading is the group title upper-cased, e.g. "Improved" becomes "IMPROVED".
        heading->setText(title.toUpper());
        sectionLabel(*heading);
        group->addWidget(heading);
        for (const QString& item : items) {
            group->addWidget(itemRow(item, section));
        }
        layout->addLayout(group);
    }
    return section;
}

} // namespace

WhatsNewView::WhatsNewView(QList<ChangelogEntry> entries, const QLocale& locale,
                           const Calendar& calendar, QWidget* parent)
    : QScrollArea(parent)
    , m_entries(std::move(entries))
{
    // A resizable widget makes the column follow the viewport's width; with the horizontal bar
    // off, long items wrap at the pane's width instead of widening the column.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(32);
    // With no entries the loop below adds nothing, so this line followed by the stretch is all the
    // pane holds.
    if (m_entries.isEmpty()) {
        layout->addWidget(plainLabel(emptyText, Fonts::system(13), Theme::Role::secondary, column));
    }
    for (const ChangelogEntry& entry : m_entries) {
        layout->addWidget(releaseSection(entry, locale, calendar, column));
    }
    // The closing stretch holds the sections at the top when they are shorter than the viewport.
    layout->addStretch(1);
    setWidget(column);
    ScrollSurface::apply(*this);
    ScrollSurface::scrollsByKeyboard(*this);
}

QString WhatsNewView::dateText(const ChangelogEntry& entry, const QLocale& locale,
                               const Calendar& calendar)
{
    const std::optional<QDateTime> moment = entry.releaseDate(calendar);
    // An entry whose date does not give a moment for this calendar is shown with its date text
    // exactly as written in the notes.
    if (!moment) {
        return entry.date;
    }
    // The moment is turned into a day on the given calendar first, so the day shown is the one in
    // the user's calendar, and that day is then formatted for the locale.
    return LocaleFormat::longDate(calendar.date(*moment), locale);
}

QList<std::pair<QString, QStringList>> WhatsNewView::groups(const ChangelogEntry& entry)
{
    QList<std::pair<QString, QStringList>> result;
    for (const auto& [title, items] : {std::pair{QStringLiteral("New"), &entry.added},
                                       std::pair{QStringLiteral("Improved"), &entry.improved},
                                       std::pair{QStringLiteral("Fixed"), &entry.fixed}}) {
        // For example, added ["A"], improved [] and fixed ["B"] give [("New", ["A"]), ("Fixed",
        // ["B"])].
        if (!items->isEmpty()) {
            result.append({title, *items});
        }
    }
    return result;
}

} // namespace pendril
