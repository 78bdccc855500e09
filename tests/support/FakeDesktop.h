#pragma once

#include "platform/Desktop.h"

#include <QStringList>

namespace pendril::test {

// A desktop that records the files it is asked to open.
class FakeDesktop : public Desktop {
public:
    QStringList opened;
    // The paths it was asked to show in the file manager.
    QStringList revealed;
    bool accept = true;

    bool openFile(const QString& path) override
    {
        opened << path;
        return accept;
    }

    void reveal(const QString& path) override { revealed << path; }
};

} // namespace pendril::test
