// Runs under a virtual X server and a private session bus (xvfb-run, dbus-run-session) with a
// fake tray host on it (TrayHost.h): the item's registration, the clicks and every update cross
// the bus as real messages.

#include "shell/StatusNotifierButton.h"

#include "ModelFixture.h"
#include "TrayHost.h"
#include "shell/StatusItemController.h"
#include "shell/StatusNotifierItem.h"
#include "shell/StatusNotifierRegistration.h"
#include "support/EventLoop.h"
#include "support/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSvgRenderer>
#include <QTemporaryDir>

using namespace pendril;
using namespace pendril::test;
using Status = MenuBarLabel::Inputs::Status;

namespace {

class FixedContent : public QWidget {
public:
    QSize sizeHint() const override { return {340, 520}; }
};

// The tray item of a running focus phase of 25 minutes, 24:59 left, shown in a host.
struct Tray {
    std::unique_ptr<TrayHost> host = std::make_unique<TrayHost>();
    ModelFixture state;
    AppModel model{state.environment()};
    WindowCoordinator windows{model, *state.defaults};
    MenuBarLabel::Inputs inputs{
        Phase::focus, Status::running, 1499, 1500, MenuBarDisplay::iconAndTime, false};
    QTemporaryDir icons;
    StatusNotifierButton* button =
        new StatusNotifierButton(QDBusConnection::sessionBus(), icons.path() + "/tray-icons");
    StatusItemController controller{{{}, [this] { return inputs; }, {}},
                                    windows,
                                    std::unique_ptr<StatusButton>(button),
                                    [] { return new FixedContent; }};

    Tray()
    {
        EXPECT_TRUE(waitUntil([&] { return host->watcher->items().contains(button->service()); }));
    }

    QVariant property(const char* name)
    {
        return host->property(button->service(), QLatin1String(name));
    }
    // One pass of the controller, and every signal it sent delivered.
    void pass()
    {
        controller.scheduleUpdate();
        runEventLoop(5);
        property("Id");
        runEventLoop(20);
    }
    QStringList iconFiles() const
    {
        return QDir(icons.path() + "/tray-icons/" + DialIconFolder::appsFolder)
            .entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

TEST(StatusNotifierButton, RegistersWithTheTrayAndAgainWhenTheTrayRestarts)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    Tray tray;
    EXPECT_TRUE(StatusNotifierRegistration::trayOnBus(QDBusConnection::sessionBus()));
    EXPECT_EQ(tray.property("Category"), QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(tray.property("Id"), QStringLiteral("pendril"));
    EXPECT_EQ(tray.property("Title"), QStringLiteral("Pendril"));
    EXPECT_EQ(tray.property("Status"), QStringLiteral("Active"));
    EXPECT_EQ(tray.property("IconThemePath"), tray.icons.path() + "/tray-icons");
    EXPECT_EQ(tray.host->toolTipTitle(tray.button->service()),
              QStringLiteral("Pendril, Focus, 24:59 remaining"));

    // The panel restarts: its new watcher has heard of no item until the item registers again.
    tray.host.reset();
    EXPECT_FALSE(StatusNotifierRegistration::trayOnBus(QDBusConnection::sessionBus()));
    tray.host = std::make_unique<TrayHost>(QStringLiteral("tray-host-again"));
    EXPECT_TRUE(waitUntil(
        [&] { return tray.host->watcher->items() == QStringList{tray.button->service()}; }));
}

TEST(StatusNotifierButton, ActivateTogglesThePopoverUnderOrAboveThePoint)
{
    Tray tray;
    const QString item = tray.button->service();
    const struct {
        const char* method;
        QPoint point;
        QPoint topLeft;
    } cases[] = {
        // A top panel: centred under the point, 6 below it.
        {"Activate", {400, 10}, {231, 17}},
        // A bottom panel (Xvfb's screen is 1280 x 1024): above the point.
        {"SecondaryActivate", {400, 1015}, {231, 489}},
        // Near the right edge: 8 inside it.
        {"ContextMenu", {1275, 10}, {1280 - 340 - 8, 17}},
    };
    for (const auto& c : cases) {
        tray.host->call(item, TrayHost::itemInterface, QLatin1String(c.method),
                        {c.point.x(), c.point.y()});
        ASSERT_TRUE(waitUntil([&] { return tray.controller.panel().isVisible(); })) << c.method;
        EXPECT_EQ(tray.controller.panel().pos(), c.topLeft) << c.method;
        tray.host->call(item, TrayHost::itemInterface, QLatin1String(c.method),
                        {c.point.x(), c.point.y()});
        EXPECT_TRUE(waitUntil([&] { return !tray.controller.panel().isVisible(); })) << c.method;
    }
}

TEST(StatusNotifierButton, TheLabelFollowsTheDisplaySettingAndThePhase)
{
    Tray tray;
    const QString runningDial = QStringLiteral("pendril-dial-running-120-symbolic");
    const struct {
        const char* what;
        MenuBarDisplay display;
        Status status;
        double remaining;
        QString label;
        QString guide;
        QString icon;
    } cases[] = {
        {"dial and clock", MenuBarDisplay::iconAndTime, Status::running, 1499, "24:59", "00:00",
         runningDial},
        {"clock alone, beside the blank", MenuBarDisplay::timeOnly, Status::running, 1499, "24:59",
         "00:00", QStringLiteral("pendril-blank-symbolic")},
        {"dial alone", MenuBarDisplay::iconOnly, Status::running, 1499, "", "", runningDial},
        {"over an hour", MenuBarDisplay::iconAndTime, Status::paused, 3665, "1:01:05", "0:00:00",
         QStringLiteral("pendril-dial-paused-120-symbolic")},
        {"idle: the dial alone", MenuBarDisplay::timeOnly, Status::idle, 1500, "", "",
         QStringLiteral("pendril-dial-idle-90-symbolic")},
    };
    for (const auto& c : cases) {
        tray.inputs.display = c.display;
        tray.inputs.status = c.status;
        tray.inputs.remaining = c.remaining;
        tray.inputs.duration = std::max(c.remaining, 1500.0);
        tray.pass();
        EXPECT_EQ(tray.property("XAyatanaLabel"), c.label) << c.what;
        EXPECT_EQ(tray.property("XAyatanaLabelGuide"), c.guide) << c.what;
        EXPECT_EQ(tray.property("IconName"), c.icon) << c.what;
        // What decides whether the program wakes each second for the tray.
        EXPECT_EQ(tray.button->showsClock(), !c.label.isEmpty()) << c.what;
    }
}

TEST(StatusNotifierButton, SendsOneSignalPerChangedValueAndNothingWhileNothingChanges)
{
    Tray tray;
    const QString item = tray.button->service();
    SignalCounter icons;
    SignalCounter labels;
    SignalCounter toolTips;
    ASSERT_TRUE(tray.host->listen(item, "NewIcon", icons, SLOT(received())));
    ASSERT_TRUE(tray.host->listen(item, "NewToolTip", toolTips, SLOT(received())));
    ASSERT_TRUE(
        tray.host->listen(item, "XAyatanaNewLabel", labels, SLOT(receivedLabel(QString, QString))));
    const auto counts = [&] { return std::tuple(icons.count, labels.count, toolTips.count); };

    // A pass with nothing changed sends nothing.
    tray.pass();
    EXPECT_EQ(counts(), std::tuple(0, 0, 0));
    // A second on: the label, and the tooltip that says the time too.
    tray.inputs.remaining = 1498;
    tray.pass();
    EXPECT_EQ(counts(), std::tuple(0, 1, 1));
    EXPECT_EQ(labels.lastArguments, (QVariantList{"24:58", "00:00"}));
    EXPECT_EQ(tray.host->toolTipTitle(item), QStringLiteral("Pendril, Focus, 24:58 remaining"));

    // The dial alone: the label goes once, then the seconds send nothing until the dial steps
    // (1500 s in 120 steps: from 119/120 below 1493.75 s); the step brings the tooltip along.
    tray.inputs.display = MenuBarDisplay::iconOnly;
    tray.pass();
    EXPECT_EQ(counts(), std::tuple(0, 2, 1));
    for (const double remaining : {1497.0, 1496.0, 1495.0, 1494.0}) {
        tray.inputs.remaining = remaining;
        tray.pass();
    }
    EXPECT_EQ(counts(), std::tuple(0, 2, 1));
    EXPECT_EQ(tray.host->toolTipTitle(item), QStringLiteral("Pendril, Focus, 24:54 remaining"))
        << "a host that reads the tooltip between announcements gets the current text";
    EXPECT_EQ(tray.property("IconName"), QStringLiteral("pendril-dial-running-120-symbolic"));
    tray.inputs.remaining = 1493;
    tray.pass();
    EXPECT_EQ(counts(), std::tuple(1, 2, 2));
    EXPECT_EQ(tray.property("IconName"), QStringLiteral("pendril-dial-running-119-symbolic"));
    EXPECT_EQ(tray.host->toolTipTitle(item), QStringLiteral("Pendril, Focus, 24:53 remaining"));

    // A pause rewords the tooltip and restyles the dial: one of each.
    tray.inputs.status = Status::paused;
    tray.pass();
    EXPECT_EQ(counts(), std::tuple(2, 2, 3));
    tray.pass();
    EXPECT_EQ(counts(), std::tuple(2, 2, 3));
}

TEST(StatusNotifierButton, IconFilesAreValidSymbolicSvgOnePerDialDrawing)
{
    Tray tray;
    tray.inputs.display = MenuBarDisplay::iconOnly;
    // Two passes over a whole phase in steps of 5 s: the second writes nothing new.
    for (int round = 0; round < 2; ++round) {
        for (double remaining = 1500; remaining >= 0; remaining -= 5) {
            tray.inputs.remaining = remaining;
            tray.controller.scheduleUpdate();
            runEventLoop(0);
        }
    }
    const QStringList files = tray.iconFiles();
    // The 121 steps of the running style; the first look is one of them.
    EXPECT_EQ(files.size(), 121);
    for (const QString& name : files) {
        EXPECT_TRUE(name.endsWith("-symbolic.svg")) << name.toStdString();
        QSvgRenderer svg(tray.icons.path() + "/tray-icons/" + DialIconFolder::appsFolder + "/" +
                         name);
        EXPECT_TRUE(svg.isValid()) << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(tray.icons.path() + "/tray-icons/hicolor/index.theme"));
}

TEST(StatusNotifierButton, PicturesForHostsThatDrawNoIconsByName)
{
    Tray tray;
    const QDBusArgument pictures = tray.property("IconPixmap").value<QDBusArgument>();
    QList<int> sizes;
    int opaque = 0;
    pictures.beginArray();
    while (!pictures.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        pictures.beginStructure();
        pictures >> width >> height >> bytes;
        pictures.endStructure();
        EXPECT_EQ(width, height);
        EXPECT_EQ(bytes.size(), width * height * 4);
        sizes << width;
        if (width == 22) {
            // ARGB in network order: the first byte of each pixel is its alpha.
            for (qsizetype at = 0; at < bytes.size(); at += 4) {
                opaque += quint8(bytes[at]) == 255;
            }
        }
    }
    pictures.endArray();
    EXPECT_EQ(sizes, (QList<int>{16, 22, 32, 48}));
    EXPECT_GT(opaque, 20) << "the dial is drawn at the full size";
}

TEST(StatusNotifierButton, LabelGuideAndHostsThatShowNoLabel)
{
    const struct {
        QString label;
        QString guide;
    } guides[] = {{"24:59", "00:00"}, {"1:01:05", "0:00:00"}, {"", ""}};
    for (const auto& c : guides) {
        EXPECT_EQ(StatusNotifierButton::labelGuide(c.label), c.guide) << c.label.toStdString();
    }
    for (const char* plasma : {"kded5", "kded6", "plasmashell"}) {
        EXPECT_FALSE(StatusNotifierRegistration::showsLabels(QLatin1String(plasma))) << plasma;
    }
    for (const char* other : {"gnome-shell", "xfce4-panel", "panel-13-sntray", ""}) {
        EXPECT_TRUE(StatusNotifierRegistration::showsLabels(QLatin1String(other))) << other;
    }
}

TEST(StatusNotifierButton, HostsThatHideTheIconOfALabelledItemGetNoLabel)
{
    // The applet (out of the panel, its name cut to 15 characters by the kernel) or the panel.
    const struct {
        const char* process;
        bool labelHidesIcon;
        bool wantsPictures;
    } hosts[] = {
        {"notification-ar", true, true},
        {"mate-panel", true, true},
        // It draws the icon from the folder as it is: dark grey on a dark panel.
        {"lxqt-panel", false, true},
        {"gnome-shell", false, false},
        {"xfce4-panel", false, false},
        {"kded5", false, false},
        {"", false, false},
    };
    for (const auto& host : hosts) {
        const QLatin1String process(host.process);
        EXPECT_EQ(StatusNotifierRegistration::labelHidesIcon(process), host.labelHidesIcon)
            << host.process;
        EXPECT_EQ(StatusNotifierRegistration::wantsPictures(process), host.wantsPictures)
            << host.process;
    }

    // Exported for such a host, the item has neither label property, even empty.
    TrayHost host;
    StatusNotifierItem item(QStringLiteral("/nowhere"));
    const QString service = QStringLiteral("org.kde.StatusNotifierItem-test-label");
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto names = [&] {
        const QDBusMessage reply =
            host.call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("GetAll"), {TrayHost::itemInterface});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0)).keys();
    };
    ASSERT_TRUE(bus.registerService(service));
    ASSERT_TRUE(
        bus.registerObject(TrayHost::itemPath, &item, StatusNotifierItem::exportFlags(false)));
    QStringList keys = names();
    EXPECT_TRUE(keys.contains(QStringLiteral("IconName")));
    EXPECT_FALSE(keys.contains(QStringLiteral("XAyatanaLabel")));
    EXPECT_FALSE(keys.contains(QStringLiteral("XAyatanaLabelGuide")));
    bus.unregisterObject(TrayHost::itemPath);
    ASSERT_TRUE(
        bus.registerObject(TrayHost::itemPath, &item, StatusNotifierItem::exportFlags(true)));
    keys = names();
    EXPECT_TRUE(keys.contains(QStringLiteral("XAyatanaLabel")));
    EXPECT_TRUE(keys.contains(QStringLiteral("XAyatanaLabelGuide")));
    bus.unregisterObject(TrayHost::itemPath);
    bus.unregisterService(service);
}
