#pragma once

#include "app/AppModelHarness.h"
#include "app/Windows.h"
#include "support/FakeUpdaterBackend.h"

#include <QAction>
#include <QMenu>

namespace pendril::test {

// Records the panes the views ask the main window for.
class FakeWindows : public Windows {
public:
    QStringList calls;
    void show(Pane pane) override { calls << QStringLiteral("show ") + title(pane); }
    void showSettings() override { calls << QStringLiteral("showSettings"); }
};

// The application model of the model tests, with a self-update framework the test drives.
struct PopoverHarness : ModelHarness {
    FakeUpdaterBackend* updates = nullptr;

    AppModel& startWithUpdates()
    {
        AppEnvironment env = environment();
        env.bundle.updateSigningKey = QString();
        env.makeUpdaterBackend = [this](Updater&) {
            auto fake = std::make_unique<FakeUpdaterBackend>();
            fake->canCheck = false;
            updates = fake.get();
            return fake;
        };
        model.reset();
        model = std::make_unique<AppModel>(std::move(env));
        return *model;
    }
};

// The menu's items as shown, dividers as "-", disabled items in brackets, checked ones marked.
inline QStringList items(const QMenu& menu)
{
    QStringList shown;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            shown << QStringLiteral("-");
            continue;
        }
        QString text = action->text();
        if (action->isChecked()) {
            text = QStringLiteral("✓ ") + text;
        }
        shown << (action->isEnabled() ? text : QLatin1Char('[') + text + QLatin1Char(']'));
    }
    return shown;
}

// The visible item whose text starts with `text`.
inline QAction* item(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && action->text().startsWith(text)) {
            return action;
        }
    }
    return nullptr;
}

} // namespace pendril::test
