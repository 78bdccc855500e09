#pragma once

#include "platform/Desktop.h"

#include <QStringList>

namespace pendril::test {

// A desktop that records the files it is asked to open.
class FakeDesktop : public Desktop {
public:
    QStringList opened;
    bool accept = true;

    bool openFile(const QString& path) override
    {
        opened << path;
        return accept;
    }
};

} // namespace pendril::test
