#pragma once

#include "TitleMeasure.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pendril {

struct TaskItem;

// Where each task's row stands in the list, made or not: a top and a height for every task. A
// height is estimated from the title's width on one line until a made row tells the exact one;
// exact heights the estimate got wrong are remembered for the title and width they were found
// for, so a row scrolled away and back keeps its height. The places before the last change stay
// known, for the rows that slide from there.
//
// Heights change first (rebuild(), reestimate(), markCurrent(), setHeight()), and updateTops()
// then moves the places after them: a long list is summed once for any number of rows measured.
class TaskRowPlaces {
public:
    // `lineHeights`: the heights of rows with one and with two lines of title.
    TaskRowPlaces(const QFont& titleFont, std::array<int, 2> lineHeights);

    qsizetype count() const { return qsizetype(m_slots.size()); }
    // Row `index` spans from top(index) to top(index + 1); top(count()) is the bottom of the last.
    int top(qsizetype index) const { return m_tops[std::size_t(index)]; }
    // The edges of the rows, top-down: count() + 1 of them.
    const std::vector<int>& edges() const { return m_tops; }
    // The height all rows take, no more than a widget can be tall: rows past it (over half a
    // million tasks) cannot be scrolled to.
    int totalHeight() const { return m_totalHeight; }

    // Places `items` anew in rows `rowWidth` wide, with `current` marked. A title that stayed
    // where it was is not measured again.
    void rebuild(const QList<TaskItem>& items, const std::optional<QUuid>& current, int rowWidth);
    // Estimates every height again, for rows `rowWidth` wide.
    void reestimate(const QList<TaskItem>& items, int rowWidth);
    // Marks `current`'s row, whose mark narrows its title, and estimates again the heights of the
    // tasks `hasRow` says have no made row (made rows tell their new heights themselves). True
    // when a mark changed.
    bool markCurrent(const std::optional<QUuid>& current, const QList<TaskItem>& items,
                     int rowWidth, const std::function<bool(qsizetype)>& hasRow);

    // The exact height of task `index`'s made row showing `title`: remembered where the estimate
    // is off, for as long as the title and the width stay.
    void learn(qsizetype index, const QString& title, int exactHeight, int rowWidth);
    // Gives task `index` the height of its made row; true when it changed.
    bool setHeight(qsizetype index, int height);
    // Puts the places after the heights.
    void updateTops();

    // The task whose place holds `y`: 0 above the list, count() below it.
    qsizetype indexAt(int y) const;
    // The tasks whose places reach into the band from `from` to `to`, by index (first, past the
    // last).
    std::pair<qsizetype, qsizetype> range(int from, int to) const;

    // Where task `id` stood before the last rebuild, if it was listed.
    std::optional<int> earlierTop(const QUuid& id) const;
    // How many of the tasks above place `earlierIndex` before the last rebuild are still listed.
    qsizetype keptAbove(qsizetype earlierIndex) const;

private:
    // A task's place in the list: a few dozen bytes.
    struct Slot {
        QUuid id;
        // Where the title's text was and its length: a task whose title is still there was not
        // renamed, and its width is not measured again.
        const QChar* titleData = nullptr;
        qsizetype titleSize = 0;
        // The title's estimated width on one line.
        float naturalWidth = 0;
        int height = 0;
        // The dots the row shows (at most SessionDots::maxDots), and the current-task mark.
        qint16 dots = 0;
        bool current = false;
    };
    // An exact height where the estimate was off, for the title and width it was found for.
    struct Measured {
        QString title;
        int titleWidth = 0;
        int height = 0;
    };

    static int titleWidth(const Slot& slot, int rowWidth);
    int estimatedHeight(const Slot& slot, const QString& title, int rowWidth) const;

    TitleMeasure m_measure;
    std::array<int, 2> m_lineHeights;
    // One per task, in the list's order.
    std::vector<Slot> m_slots;
    // The edges of the rows: row i spans from m_tops[i] to m_tops[i + 1].
    std::vector<int> m_tops{0};
    // The places before the last change, kept with their room for the next one: fresh memory
    // costs more than the work of a change.
    std::vector<Slot> m_spareSlots;
    std::vector<int> m_spareTops;
    QHash<QUuid, Measured> m_measured;
    int m_totalHeight = 0;
};

} // namespace pendril
