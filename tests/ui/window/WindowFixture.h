#pragma once

#include "app/AppModel.h"
#include "support/FakeDesktop.h"
#include "support/FakeLoginItem.h"
#include "support/FakeNotificationCenter.h"
#include "support/MemoryDefaults.h"
#include "ui/window/WindowEnvironment.h"

#include <QTemporaryDir>

#include <memory>

namespace pendril::test {

// Defaults in memory that count every write, so a test sees a value written back.
class CountingDefaults : public MemoryDefaults {
public:
    int writes = 0;
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        ++writes;
        MemoryDefaults::setValue(key, value);
    }
};

// A window owner that records the panes it is asked to show and shows them.
class FakeNavigator : public Windows {
public:
    QList<Pane> shown;
    AppModel* model = nullptr;
    void show(Pane pane) override
    {
        shown << pane;
        if (model != nullptr) {
            model->setWindowPane(pane);
        }
    }
    void showSettings() override {}
};

// An application state on a temporary data folder and in-memory defaults, and the window
// environment around it with fakes: a desktop, a login item, a navigator, the release notes.
struct WindowFixture {
    QTemporaryDir root;
    std::shared_ptr<CountingDefaults> defaults = std::make_shared<CountingDefaults>();
    Bundle bundle{QStringLiteral("1.4.0"), QStringLiteral("140"), std::nullopt};
    Updater::BackendFactory makeUpdaterBackend;
    std::unique_ptr<AppModel> model;
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    FakeNavigator navigator;
    // The login item the General pane gets; shared so tests see what it was asked.
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    QList<ChangelogEntry> releaseNotes;

    // Starts the model (call after changing the bundle or the update backend).
    AppModel& start()
    {
        AppEnvironment env;
        env.clock = [] { return QDateTime(QDate(2026, 3, 14), QTime(14, 0), Qt::UTC); };
        env.defaults = defaults;
        env.dataDirectory = root.path() + QStringLiteral("/data/Pendril");
        env.bundle = bundle;
        env.makeUpdaterBackend = makeUpdaterBackend;
        env.makeNotificationCenter = [] { return std::make_unique<FakeNotificationCenter>(); };
        model = std::make_unique<AppModel>(std::move(env));
        navigator.model = model.get();
        return *model;
    }

    WindowEnvironment environment()
    {
        if (!model) {
            start();
        }
        WindowEnvironment env;
        env.model = model.get();
        env.windows = &navigator;
        env.desktop = desktop;
        env.makeLoginItem = [item = loginItem]() -> std::unique_ptr<LoginItem> {
            return std::make_unique<Shared>(item);
        };
        env.desktopFileId = QStringLiteral("pendril");
        env.releaseNotes = [this] { return releaseNotes; };
        env.findDocument = [this](const QString& name) {
            const QString path = root.path() + QStringLiteral("/doc/") + name;
            return QFile::exists(path) ? path : QString();
        };
        env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        env.calendar = Calendar(QTimeZone("America/New_York"));
        return env;
    }

private:
    // Hands the shared fake to the pane, which owns what it is given.
    class Shared : public LoginItem {
    public:
        explicit Shared(std::shared_ptr<FakeLoginItem> item)
            : m_item(std::move(item))
        {
        }
        void registerItem() override { m_item->registerItem(); }
        void unregisterItem() override { m_item->unregisterItem(); }
        bool isRegistered() const override { return m_item->isRegistered(); }

    private:
        std::shared_ptr<FakeLoginItem> m_item;
    };
};

} // namespace pendril::test
