/*
 * Gives both scroll bars of a scroll area one shared style sheet. The sheet covers both
 * orientations, so each bar picks out its own rules.
 */
#include "SlimScrollBar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace pendril::SlimScrollBar {

namespace {

// Each bar is 10 px thick including its margin. The handle is grey at 0.45 alpha, or 0.7 under the
// pointer, with a minimum length of 32 px. The arrow buttons have zero size and the page areas are
// transparent, so only the handle shows.
const char* const style = R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }
QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.45); border-radius: 3px;
                              min-height: 32px; margin: 0 1px 0 1px; }
QScrollBar::handle:vertical:hover { background: rgba(128, 128, 128, 0.7); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 2px 2px 2px; }
QScrollBar::handle:horizontal { background: rgba(128, 128, 128, 0.45); border-radius: 3px;
                                min-width: 32px; margin: 1px 0 1px 0; }
QScrollBar::handle:horizontal:hover { background: rgba(128, 128, 128, 0.7); }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }
)";

} // namespace

void apply(QAbstractScrollArea& area)
{
    // The sheet is set on the bars themselves, not on the area, so the scrolled content is left
    // unstyled.
    area.verticalScrollBar()->setStyleSheet(QString::fromLatin1(style));
    area.horizontalScrollBar()->setStyleSheet(QString::fromLatin1(style));
}

} // namespace pendril::SlimScrollBar
