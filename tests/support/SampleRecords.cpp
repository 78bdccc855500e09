#include "SampleRecords.h"

namespace pendril::test {

FocusSession minuteSession(int minute)
{
    FocusSession s;
    s.id = QUuid::createUuid();
    s.start = QDateTime(QDate(2025, 3, 14), QTime(9, minute), Qt::UTC);
    s.end = s.start.addSecs(60);
    s.plannedSeconds = 60;
    s.actualSeconds = 60;
    s.completed = true;
    return s;
}

} // namespace pendril::test
