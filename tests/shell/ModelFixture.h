#pragma once

#include "app/AppModel.h"
#include "support/FakeNotificationCenter.h"
#include "support/MemoryDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace pendril::test {

// An application state on a temporary data folder, in-memory defaults and a fake notification
// centre; no focus services.
struct ModelFixture {
    QTemporaryDir root;
    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(14, 0), Qt::UTC);
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    QString data = root.path() + QStringLiteral("/data/Pendril");
    FakeNotificationCenter* center = nullptr;

    AppEnvironment environment()
    {
        AppEnvironment env;
        env.clock = [this] { return now; };
        env.defaults = defaults;
        env.dataDirectory = data;
        env.makeNotificationCenter = [this] {
            auto fake = std::make_unique<FakeNotificationCenter>();
            center = fake.get();
            return fake;
        };
        return env;
    }

    // Leaves a file in the data folder before the state starts.
    void plant(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(data);
        QFile file(data + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

} // namespace pendril::test
