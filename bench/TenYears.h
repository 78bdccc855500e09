#pragma once

#include "core/records/FocusSession.h"

#include <QList>
#include <QString>

namespace pendril::bench {

// The long history every benchmark measures against: 30,000 sessions over ten years, 20,000 of
// them focus sessions with five apps each (about 25 MB written).
QList<FocusSession> tenYears();

// Makes `folder` a data folder as the program keeps it: that history and 200 open tasks.
void writeDataFolder(const QString& folder);

} // namespace pendril::bench
