/*
 * Builds the pane's last section once, as a header with the title and the score, a column of app
 * rows and the note, and then mirrors each state it is handed. setState keeps the existing
 * AppUsageRow widgets and only changes their state, deleting surplus rows from the end and
 * appending missing ones, so the rows' order always follows state.rows.
 */
#include "WhereFocusWent.h"

#include "AppUsageRow.h"
#include "StatsTexts.h"
#include "ui/look/FigureStop.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/ThemeForeground.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pendril {

WhereFocusWent::WhereFocusWent(AppIdentity& identity, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
    , m_score(new QLabel(this))
    , m_rowLayout(new QVBoxLayout)
    , m_note(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(StatsTexts::whereFocusWent, this);
    sectionLabel(*title);
    QFont scoreFont = Fonts::caption();
    scoreFont.setWeight(QFont::Medium);
    m_score->setFont(scoreFont);
    m_score->setTextFormat(Qt::PlainText);
    ThemeForeground::bind(m_score, Theme::Role::primary);
    // The name is read from the label each time it is asked for, so it follows every later
    // setText.
    FigureStop::attach(*m_score, {.name = [score = m_score] { return score->text(); }});
    // Both sit on the row's bottom, so their baselines nearly meet despite the sizes.
    header->addWidget(title, 0, Qt::AlignBottom);
    header->addStretch();
    header->addWidget(m_score, 0, Qt::AlignBottom);
    layout->addLayout(header);

    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    layout->addLayout(m_rowLayout);

    m_note->setFont(Fonts::caption());
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    ThemeForeground::bind(m_note, Theme::Role::secondary);
    layout->addWidget(m_note);

    // Hidden until a state says otherwise; the default state is not visible either.
    setVisible(false);
}

void WhereFocusWent::setState(const WhereFocusWentState& state)
{
    // An equal state changes no widget, but visibility is still applied.
    if (state == m_state) {
        setVisible(state.visible);
        return;
    }
    m_state = state;
    // Without a score the label is emptied and hidden, leaving the title alone in the header.
    m_score->setText(state.score.value_or(QString()));
    m_score->setVisible(state.score.has_value());

    // Rows are reused in place, so a new session only repaints them.
    while (m_rows.size() > state.rows.size()) {
        // Removed from the end so the rows kept are still the first ones; deleting a widget also
        // takes it out of its layout.
        delete m_rows.takeLast();
    }
    for (qsizetype index = 0; index < state.rows.size(); ++index) {
        if (index < m_rows.size()) {
            m_rows[index]->setState(state.rows[index]);
        } else {
            // New rows are parented to the section and go to the end of the column, after the
            // reused ones.
            auto* row = new AppUsageRow(m_identity, state.rows[index], this);
            m_rowLayout->addWidget(row);
            m_rows << row;
        }
    }
    PlainText::setLabel(*m_note, state.note);
    setVisible(state.visible);
}

} // namespace pendril
