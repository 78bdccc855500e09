#include "AppEnvironment.h"

#include "core/storage/AppPaths.h"
#include "platform/linux/DefaultsFile.h"

#include <QStandardPaths>

namespace pendril {

AppEnvironment AppEnvironment::system()
{
    AppEnvironment environment;
    environment.defaults = std::make_shared<DefaultsFile>(DefaultsFile::standardPath());
    environment.legacy = Legacy{
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Vask"),
        []() -> std::unique_ptr<Defaults> { return DefaultsFile::openSuite(u"com.corvan.vask"); },
    };
    environment.dataDirectory = AppPaths::dataDirectory();
    environment.bundle = Bundle::main();
    environment.makeNotificationCenter = [clock = environment.clock] {
        return makeSystemNotificationCenter(clock);
    };
    return environment;
}

} // namespace pendril
