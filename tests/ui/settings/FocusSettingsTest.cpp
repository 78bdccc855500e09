/*
 * Tests the Focus settings pane and its parts with GoogleTest on Qt widgets: the guard mode picker
 * with its captions and grace stepper, the distracting-apps list with its add menu and app
 * chooser, the distracting-sites section with its accessibility warning, and the shortcut picker.
 * Most tests build a WindowFixture or ServicesModel, start it to get AppSettings, and build the
 * widget from that environment. They then either change settings directly or click widgets, and
 * check both the stored settings and what the widgets show. Write counts from f.defaults->writes
 * are read before and after an action, so a test can prove the action stored nothing.
 */
#include "ui/settings/FocusSettings.h"

#include "../ApplicationScheme.h"
#include "../ServicesModel.h"
#include "../WidgetImages.h"
#include "../tasks/TaskViewsFixture.h"
#include "../window/WindowFixture.h"
#include "FakePrompter.h"
#include "app/AppIdentity.h"
#include "core/text/SiteRule.h"
#include "support/EventLoop.h"
#include "support/FakeAccessibilitySwitch.h"
#include "support/FakeAppCatalog.h"
#include "support/FakeBrowserQuery.h"
#include "support/FakeRunningApp.h"
#include "ui/settings/AddAppMenu.h"
#include "ui/settings/AppChooser.h"
#include "ui/settings/AppDisplayName.h"
#include "ui/settings/DistractingSitesSection.h"
#include "ui/settings/FormCaption.h"
#include "ui/settings/FormListBlock.h"
#include "ui/settings/FormListRow.h"
#include "ui/settings/FormStepper.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/settings/ShortcutPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace pendril;

namespace {

// Counts what the add-app menu asks of the catalog.
class CountingCatalog : public test::FakeAppCatalog {
public:
    // Mutable because isInstalled is const. Each queried id is appended in call order, duplicates
    // included, so a test can clear it and then see exactly what one rebuild looked up.
    mutable QStringList installedAsked;
    // Records the id first, then defers to the fake, so the answers are the same as a plain
    // FakeAppCatalog would give.
    bool isInstalled(const QString& appID) const override
    {
        installedAsked << appID;
        return FakeAppCatalog::isInstalled(appID);
    }
};

// Row names in the block's row order, which lets a test check both contents and order in one
// comparison; an empty block gives an empty list.
QStringList rowNames(const FormListBlock& block)
{
    QStringList names;
    for (const FormListRow* row : block.rows()) {
        names << row->name();
    }
    return names;
}

// The menu's texts in order; headings and the divider included ("—").
QStringList menuTexts(QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        // A separator has no text, so it becomes the dash. Headings are plain actions and appear
        // by their text, which keeps Qt's escaping, so a literal ampersand reads as "&&".
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    return texts;
}

} // namespace

TEST(FocusSettings, CaptionAndStepperFollowTheMode)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    // Set before the pane is built, so the pane must read it on construction. Seven is off the
    // five-step grid on purpose; the end of the test relies on it.
    settings.setDriftGraceSeconds(7);
    FocusSettings pane(f.environment());
    pane.show();
    struct Case {
        FocusGuardMode mode;
        bool stepper;
        QString captionStart;
    };
    const Case cases[] = {
        {FocusGuardMode::off, false, QStringLiteral("Pendril won't look")},
        {FocusGuardMode::track, false, QStringLiteral("Notes which app")},
        {FocusGuardMode::nudge, true, QStringLiteral("Sends a notification")},
        {FocusGuardMode::hide, true, QStringLiteral("Hides a distracting app")},
    };
    for (const Case& c : cases) {
        // The mode is changed only through AppSettings, so the pane must follow the setting
        // without any call of its own.
        settings.setFocusGuardMode(c.mode);
        // The stepper shows only for nudge and hide; streaming the mode as an int names the
        // failing case.
        EXPECT_EQ(pane.graceStepper()->isVisibleTo(&pane), c.stepper) << int(c.mode);
        EXPECT_TRUE(pane.guardSection()->footer().startsWith(c.captionStart)) << int(c.mode);
    }
    EXPECT_EQ(settings.driftGraceSeconds(), 7) << "hiding the stepper keeps the value";
    // An off-grid value shows as it is and steps by 5 from there.
    EXPECT_EQ(pane.graceStepper()->valueLabel()->text(),
              QStringLiteral("Act after 7 seconds on a distraction"));
    // One step adds 5 to the shown value rather than snapping to the grid: 7 becomes 12, not 10.
    pane.graceStepper()->incrementButton()->click();
    EXPECT_EQ(settings.driftGraceSeconds(), 12);
}

TEST(FocusSettings, WhereTheDesktopHidesTheAppInFrontThePaneSaysSoAndKeepsItsChoices)
{
    // Both cases build their own model and pane, so nothing carries over between iterations.
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "the app in front is known" : "unknown");
        test::ServicesModel s;
        // The fake front-app source decides whether the desktop reports the app in front; this
        // flag is what the pane reads.
        s.frontApps->isAvailable = available;
        WindowEnvironment env;
        env.model = s.model;
        // A fixed English locale, so the texts compared below do not depend on the machine's
        // language.
        env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        FocusSettings pane(env);
        pane.show();
        if (available) {
            // When the app in front is known, no note widget is made at all, so the getter returns
            // null rather than a hidden label.
            EXPECT_EQ(pane.frontAppNote(), nullptr);
            continue;
        }
        ASSERT_NE(pane.frontAppNote(), nullptr);
        EXPECT_TRUE(pane.frontAppNote()->isVisibleTo(&pane));
        EXPECT_EQ(pane.frontAppNote()->text(), SettingsTexts::frontAppUnseen);
        // In the Focus Guard section, whatever the mode; the modes and their captions stay as
        // they are, for a desktop that tells.
        EXPECT_TRUE(pane.guardSection()->isAncestorOf(pane.frontAppNote()));
        // The first combo box inside the guard section is taken as the mode picker; it stays
        // enabled with one entry for each of the four modes.
        const auto* picker = pane.guardSection()->findChild<QComboBox*>();
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->isEnabled());
        EXPECT_EQ(picker->count(), 4);
        // Each mode is set through the model's settings. The note must stay visible, and the
        // footer must equal exactly the caption the pane gives when the desktop does report the
        // app.
        for (const FocusGuardMode mode : allFocusGuardModes) {
            s.model->settings().setFocusGuardMode(mode);
            EXPECT_TRUE(pane.frontAppNote()->isVisibleTo(&pane)) << int(mode);
            EXPECT_EQ(pane.guardSection()->footer(), FocusSettings::caption(mode)) << int(mode);
        }
    }
}

TEST(FocusSettings, AnAddThatChangesNothingWritesNothing)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    QStringList full;
    // Two hundred ids, which this test treats as a full list: adding to it must store nothing.
    for (int index = 0; index < 200; ++index) {
        full << QStringLiteral("app.%1").arg(index);
    }
    FocusSettings pane(f.environment());
    int callbacks = 0;
    // Counts each focus-guard change notification, so an add that changes nothing can be told
    // apart from one that changes something.
    settings.onFocusGuardChange = [&callbacks] { ++callbacks; };

    // Two new ids are appended in the order added, each giving one notification.
    pane.addApp(QStringLiteral("org.example.Chat"));
    pane.addApp(QStringLiteral("org.example.Video"));
    EXPECT_EQ(settings.distractingApps(), (QStringList{QStringLiteral("org.example.Chat"),
                                                       QStringLiteral("org.example.Video")}));
    EXPECT_EQ(callbacks, 2);

    // Snapshot taken after the first two adds, so only the duplicate add below is measured.
    const int writes = f.defaults->writes;
    pane.addApp(QStringLiteral("org.example.Chat"));
    EXPECT_EQ(f.defaults->writes, writes) << "a duplicate";
    EXPECT_EQ(callbacks, 2);

    // Setting the list writes and may notify by itself, so the snapshots are taken after this
    // call, not before it.
    settings.setDistractingApps(full);
    const int fullWrites = f.defaults->writes;
    const int fullCallbacks = callbacks;
    pane.addApp(QStringLiteral("org.example.New"));
    EXPECT_EQ(f.defaults->writes, fullWrites) << "a full list";
    EXPECT_EQ(callbacks, fullCallbacks);
    // The list keeps 200 entries and the new id is dropped rather than appended.
    EXPECT_EQ(settings.distractingApps().size(), 200);
}

TEST(FocusSettings, RowsFollowTheListAndRemoveKeepsTheOrder)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    settings.setDistractingApps(
        {QStringLiteral("a.one"), QStringLiteral("b.two"), QStringLiteral("c.three")});
    FocusSettings pane(f.environment());
    pane.show();
    // ASSERT rather than EXPECT, because rows()[1] below would index past the end if fewer rows
    // were made.
    ASSERT_EQ(pane.appRows()->rows().size(), 3);
    // Not installed: the id is the name.
    EXPECT_EQ(
        rowNames(*pane.appRows()),
        (QStringList{QStringLiteral("a.one"), QStringLiteral("b.two"), QStringLiteral("c.three")}));
    EXPECT_FALSE(pane.appRows()->placeholder()->isVisibleTo(&pane));
    // Removing the middle row must leave the other two in their first order, both in settings and
    // in the rows.
    pane.appRows()->rows()[1]->removeButton()->click();
    EXPECT_EQ(settings.distractingApps(),
              (QStringList{QStringLiteral("a.one"), QStringLiteral("c.three")}));
    EXPECT_EQ(rowNames(*pane.appRows()),
              (QStringList{QStringLiteral("a.one"), QStringLiteral("c.three")}));
    // An empty list brings the placeholder back in place of the rows.
    settings.setDistractingApps({});
    EXPECT_TRUE(pane.appRows()->placeholder()->isVisibleTo(&pane));
}

TEST(FocusSettings, TabMeetsEachListsRowsWhereTheyStand)
{
    // Rows are made after the pane: left where Qt puts them, they would come after the page's
    // last control. Here each list's rows come just before its add control.
    const QStringList apps{QStringLiteral("a.one")};
    const QStringList sites{QStringLiteral("a.com"), QStringLiteral("b.com")};
    // Focuses the widget as if reached by Tab, sends one key, and returns the accessible name of
    // whatever holds focus next, or an empty string if nothing does.
    const auto nameAfter = [](QWidget* from, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, key, modifiers);
        QWidget* now = QApplication::focusWidget();
        return now != nullptr ? now->accessibleName() : QString();
    };
    // Rows made while building the pane and rows made after it shows go through different paths;
    // the tab order must come out the same for both.
    for (const bool listedFirst : {true, false}) {
        SCOPED_TRACE(listedFirst ? "listed as the pane opens" : "added while it shows");
        test::WindowFixture f;
        AppSettings& settings = f.start().settings();
        if (listedFirst) {
            settings.setDistractingApps(apps);
            settings.setDistractingSites(sites);
        }
        FocusSettings pane(f.environment());
        // The window must be active for key clicks to move focus; the test stops if it never
        // becomes active.
        ASSERT_TRUE(test::showActive(pane));
        if (!listedFirst) {
            settings.setDistractingApps(apps);
            settings.setDistractingSites(sites);
        }
        QWidget* addApp = pane.addAppMenu();
        QWidget* field = pane.sites()->field();
        // Back from the add-app control reaches the single app row, and forward from it reaches
        // the first site row, so the app rows sit just before that control.
        EXPECT_EQ(nameAfter(addApp, Qt::Key_Backtab, Qt::ShiftModifier), "Remove a.one");
        EXPECT_EQ(nameAfter(addApp, Qt::Key_Tab, {}), "Remove a.com");
        // Back from the site entry field reaches the last site row, and forward from that row
        // reaches the control named Add Website.
        EXPECT_EQ(nameAfter(field, Qt::Key_Backtab, Qt::ShiftModifier), "Remove b.com");
        QWidget* last = pane.sites()->rows()->rows().last()->removeButton();
        EXPECT_EQ(nameAfter(last, Qt::Key_Tab, {}), "Add Website");
    }
}

TEST(FocusSettings, DisplayNameDropsEveryDotApp)
{
    test::FakeAppCatalog catalog;
    // The catalog name carries ".app" twice; both are removed, which gives "My Tool".
    catalog.apps[QStringLiteral("x.y")] = {QStringLiteral("My.app Tool.app"), {}};
    EXPECT_EQ(appDisplayName(&catalog, QStringLiteral("x.y")), QStringLiteral("My Tool"));
    // An id missing from the catalog is shown as it stands, ".app" included, because removal
    // applies only to catalog names.
    EXPECT_EQ(appDisplayName(&catalog, QStringLiteral("gone.app.id")),
              QStringLiteral("gone.app.id"));
    EXPECT_EQ(appDisplayName(nullptr, QStringLiteral("x.y")), QStringLiteral("x.y"));
}

// The menu reads running apps and chooser results through lambdas that capture this fixture. A
// test can therefore change running or chosen after make(), and the next rebuild or choose sees
// the change. The fixture must outlive the menu; in each test the menu is a later local, so it is
// destroyed first.
struct MenuFixture {
    test::WindowFixture f;
    CountingCatalog catalog;
    QList<RunningAppPtr> running;
    QStringList added;
    QStringList chosen;
    bool chooserRan = false;
    AppSettings* settings = nullptr;
    std::unique_ptr<AppIdentity> identity;

    std::unique_ptr<AddAppMenu> make()
    {
        // Starts the window fixture, so make() is meant to be called once for each fixture.
        settings = &f.start().settings();
        identity = std::make_unique<AppIdentity>(&catalog);
        AddAppMenu::Sources sources;
        sources.catalog = &catalog;
        sources.runningApps = [this] { return running; };
        // Matches the process id given to the fake of the running program itself, which the menu
        // leaves out of its running group.
        sources.ownProcessID = 4242;
        sources.chooseApps = [this] {
            chooserRan = true;
            return chosen;
        };
        // The last argument receives each id the menu adds, in order, so tests read what was added
        // from the added list.
        return std::make_unique<AddAppMenu>(*settings, *identity, std::move(sources),
                                            [this](const QString& id) { added << id; });
    }
};

TEST(AddAppMenu, GroupsOfferWhatIsNotListed)
{
    MenuFixture m;
    const QString slack = QStringLiteral("com.slack.Slack");
    const QString discord = QStringLiteral("discord");
    m.catalog.apps[slack] = {QStringLiteral("Slack"), {}};
    m.catalog.apps[discord] = {QStringLiteral("Discord"), {}};
    m.catalog.apps[QStringLiteral("org.b")] = {QStringLiteral("beta"), {}};
    m.catalog.apps[QStringLiteral("org.B")] = {QStringLiteral("Beta"), {}};
    m.catalog.apps[QStringLiteral("org.amp")] = {QStringLiteral("Salt & Pepper"), {}};
    // Six running entries: process 4242 is the program itself and is left out, the entry with no
    // id is skipped, and org.B runs twice but is offered once.
    m.running = {test::makeApp(4242, QStringLiteral("org.pendril")), // ourselves
                 test::makeApp(10, QStringLiteral("org.B")),
                 test::makeApp(11, slack),
                 test::makeApp(12, QStringLiteral("org.b")),
                 test::makeApp(13, std::nullopt),
                 test::makeApp(14, QStringLiteral("org.amp")),
                 test::makeApp(15, QStringLiteral("org.B"))}; // a second process of one app
    auto menu = m.make();
    // The listed id is set after make() and before rebuild, so the rebuild must leave it out of
    // both groups.
    m.settings->setDistractingApps({discord});
    // Cleared, so only lookups made by this rebuild are checked.
    m.catalog.installedAsked.clear();
    menu->rebuild();

    EXPECT_FALSE(m.catalog.installedAsked.contains(discord)) << "a listed id is not looked up";
    // Only the common entry that is not listed remains in the common group.
    EXPECT_EQ(menu->common(), QStringList{slack});
    // Names equal but for case keep the source's order; an app in both groups shows twice.
    EXPECT_EQ(menu->running(), (QStringList{QStringLiteral("org.B"), QStringLiteral("org.b"),
                                            QStringLiteral("org.amp"), slack}));
    EXPECT_EQ(
        menuTexts(*menu->menu()),
        (QStringList{QStringLiteral("Common distractions"), QStringLiteral("Slack"),
                     QStringLiteral("Open now"), QStringLiteral("Beta"), QStringLiteral("beta"),
                     QStringLiteral("Salt && Pepper"), QStringLiteral("Slack"), QStringLiteral("—"),
                     QStringLiteral("Choose from Applications…")}));
    // The first action is the common-group heading; it is disabled, so triggering it cannot add
    // anything.
    EXPECT_FALSE(menu->menu()->actions().first()->isEnabled()) << "a heading is not a choice";

    // Index 1 is the first common entry, just below its heading; triggering it passes its id to
    // the add callback.
    menu->menu()->actions()[1]->trigger();
    EXPECT_EQ(m.added, QStringList{slack});
}

TEST(AddAppMenu, NothingToOfferLeavesTheChooserAlone)
{
    MenuFixture m;
    auto menu = m.make();
    // With an empty catalog and no running apps, no headings are made; only the divider and the
    // chooser entry remain.
    EXPECT_EQ(menuTexts(*menu->menu()),
              (QStringList{QStringLiteral("—"), QStringLiteral("Choose from Applications…")}));
    // The divider is drawn even with nothing above it.
    menu->menu()->popup(QPoint(0, 0));
    EXPECT_GT(menu->menu()->actionGeometry(menu->menu()->actions().first()).height(), 0);
    menu->menu()->hide();
    // Only the program's own process runs, so the running group stays empty after the rebuild.
    m.running = {test::makeApp(4242, QStringLiteral("org.pendril"))};
    menu->rebuild();
    EXPECT_EQ(menu->running(), QStringList());
}

TEST(AddAppMenu, TheChooserAddsInOrderAndCancelAddsNothing)
{
    MenuFixture m;
    auto menu = m.make();
    m.chosen = {QStringLiteral("z.last"), QStringLiteral("a.first")};
    // The last action is the chooser entry. Its picks are added in the order the chooser returns
    // them, not sorted.
    menu->menu()->actions().last()->trigger();
    EXPECT_EQ(m.added, (QStringList{QStringLiteral("z.last"), QStringLiteral("a.first")}));
    m.added.clear();
    m.chosen.clear();
    // Calling choose() directly with an empty result still runs the chooser, but adds nothing.
    menu->choose();
    EXPECT_TRUE(m.chooserRan);
    EXPECT_TRUE(m.added.isEmpty());
}

TEST(AppChooser, ListsInstalledAppsByNameAndHandsOverThePicked)
{
    test::FakeAppCatalog catalog;
    catalog.apps[QStringLiteral("a.zed")] = {QStringLiteral("zed"), {}};
    catalog.apps[QStringLiteral("b.alpha")] = {QStringLiteral("Alpha"), {}};
    // The false third field marks an entry the chooser must not list.
    catalog.apps[QStringLiteral("c.hidden")] = {QStringLiteral("Hidden"), {}, false};
    catalog.apps[QStringLiteral("d.mid")] = {QStringLiteral("Mid.app"), {}};
    AppIdentity identity(&catalog);
    AppChooser chooser(&catalog, identity);
    // Ordered by display name without regard to case (Alpha, Mid, zed), not by id. The entry
    // marked false above is absent.
    EXPECT_EQ(chooser.shownApps(), (QStringList{QStringLiteral("b.alpha"), QStringLiteral("d.mid"),
                                                QStringLiteral("a.zed")}));
    // Row 1 shows the name with ".app" removed.
    EXPECT_EQ(chooser.list()->item(1)->text(), QStringLiteral("Mid"));
    EXPECT_EQ(chooser.list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Row 2 is selected before row 0, yet chosenApps returns them in list order.
    chooser.list()->item(2)->setSelected(true);
    chooser.list()->item(0)->setSelected(true);
    EXPECT_EQ(chooser.chosenApps(),
              (QStringList{QStringLiteral("b.alpha"), QStringLiteral("a.zed")}));
}

TEST(AppChooser, NamesLineUpAndTheListTakesTheSchemesColours)
{
    // Builds a solid-colour icon of the given size, so its pixels can never be taken for text ink.
    const auto icon = [](QSize size, Qt::GlobalColor colour) {
        QPixmap picture(size);
        picture.fill(colour);
        return QIcon(picture);
    };
    // Icons of other sizes than the row's, as icon themes have them (a theme's icon is not
    // scaled up), in colours no text is drawn in.
    test::FakeAppCatalog catalog;
    // A 48-pixel icon and a 16-pixel icon: if the text position followed the icon width, the two
    // names would start at different x.
    catalog.apps[QStringLiteral("a.wide")] = {
        QStringLiteral("App One"), {}, true, icon({48, 48}, Qt::red)};
    catalog.apps[QStringLiteral("b.narrow")] = {
        QStringLiteral("App Two"), {}, true, icon({16, 16}, Qt::blue)};
    AppIdentity identity(&catalog);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        // Applies the scheme for this scope, so each pass draws in that scheme's colours.
        test::ApplicationScheme applied(scheme);
        // Then with a desktop theme's own colours for lists, the other scheme's.
        for (const bool desktopList : {false, true}) {
            SCOPED_TRACE(desktopList ? "the desktop's list colours" : "");
            if (desktopList) {
                // Gives item views the other scheme's palette, as a desktop theme might. The
                // chooser must still draw in the applied scheme's colours.
                QApplication::setPalette(Theme::palette(scheme == ColorScheme::light
                                                            ? ColorScheme::dark
                                                            : ColorScheme::light),
                                         "QAbstractItemView");
            }
            AppChooser chooser(&catalog, identity);
            chooser.resize(380, 300);
            const QListWidget& list = *chooser.list();
            // Renders the whole chooser off screen, so pixels can be read without a compositor.
            const QImage picture = chooser.grab().toImage();
            // Where a row's name begins: its first pixel of text ink.
            const QColor ink = Theme::color(Theme::Role::primary, scheme);
            // Scans right from the row's left edge at its vertical centre, checking 4 pixels above
            // and below. It returns the first x whose colour is within 90 of the text colour, or
            // -1 if no such pixel is found.
            const auto nameStart = [&](int row) {
                const QRect rect = list.visualItemRect(list.item(row));
                const QPoint left =
                    list.viewport()->mapTo(&chooser, QPoint(rect.left(), rect.center().y()));
                for (int x = left.x(); x < picture.width(); ++x) {
                    for (int dy = -4; dy <= 4; ++dy) {
                        if (test::near(test::pixel(picture, {x, left.y() + dy}), ink, 90)) {
                            return x;
                        }
                    }
                }
                return -1;
            };
            // Both names are drawn in the scheme's text colour, from one place.
            const int first = nameStart(0);
            EXPECT_GE(first, 0);
            // The second row's name must start at exactly the same x as the first.
            EXPECT_EQ(nameStart(1), first);
            // Below the rows, the form's card over the window's surface, not the desktop's list.
            const QPoint empty =
                list.viewport()->mapTo(&chooser, QPoint(20, list.viewport()->height() - 4));
            const QColor surface = Theme::color(Theme::Role::surface, scheme);
            // The colour must be the card colour laid over the surface colour, within 4, and not
            // the item-view palette set above.
            EXPECT_TRUE(test::near(test::pixel(picture, empty),
                                   Theme::over(Theme::color(Theme::Role::card, scheme), surface),
                                   4));
        }
    }
}

TEST(AppChooser, ButtonsCarryNoStockIconsUnderAStyleThatGivesThem)
{
    // Such styles decorate the standard buttons of a button box with their stock icons.
    class IconButtons : public QProxyStyle {
    public:
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* data) const override
        {
            // Answers yes only to the button-box icon hint and leaves every other hint to the
            // wrapped style.
            return hint == SH_DialogButtonBox_ButtonsHaveIcons
                       ? 1
                       : QProxyStyle::styleHint(hint, option, widget, data);
        }
    };
    const QString previous = QApplication::style()->name();
    // QApplication takes ownership of the proxy. It wraps a new style made from the current
    // style's name, which is the same name used to restore the style later.
    QApplication::setStyle(new IconButtons(previous));
    {
        test::FakeAppCatalog catalog;
        AppIdentity identity(&catalog);
        AppChooser chooser(&catalog, identity);
        QStringList titles;
        for (const QPushButton* button : chooser.findChildren<QPushButton*>()) {
            titles << button->text();
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
        }
        // findChildren gives no order the test relies on, so the titles are sorted before
        // comparing.
        titles.sort();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Add"), QStringLiteral("Cancel")}));
    }
    QApplication::setStyle(previous);
}

TEST(DistractingSitesSection, EntryFieldAddsTheHostOrExplains)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    DistractingSitesSection section(f.environment());
    section.show();
    QLineEdit* field = section.field();

    QTest::keyClicks(field, QStringLiteral("https://WWW.Example.com:8080/path?q=1"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(settings.distractingSites(), QStringList{QStringLiteral("example.com")});
    EXPECT_TRUE(field->text().isEmpty());

    // A word with no dot is refused: the message shows and the text stays in the field to be
    // edited.
    QTest::keyClicks(field, QStringLiteral("nonsense"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(section.invalidMessage()->isVisibleTo(&section));
    EXPECT_EQ(section.invalidMessage()->text(),
              QStringLiteral("That doesn't look like a website. Try something like youtube.com."));
    EXPECT_EQ(field->text(), QStringLiteral("nonsense"));
    // Any further typing hides the message again.
    QTest::keyClicks(field, QStringLiteral("s"));
    EXPECT_FALSE(section.invalidMessage()->isVisibleTo(&section));

    // A duplicate in another case: nothing written, the field emptied, no message.
    field->clear();
    const int writes = f.defaults->writes;
    QTest::keyClicks(field, QStringLiteral("EXAMPLE.com"));
    // The Add button takes the same path as Return. A duplicate that differs only in case is
    // matched, so nothing is written, yet the field is still emptied.
    section.addButton()->click();
    EXPECT_EQ(f.defaults->writes, writes);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(section.invalidMessage()->isVisibleTo(&section));

    // Spaces only: "Add" stays disabled and Return says nothing.
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(section.addButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(section.invalidMessage()->isVisibleTo(&section));
}

TEST(DistractingSitesSection, AFullListAddsNothingButEmptiesTheField)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    QStringList full;
    // Two hundred sites, which this test treats as a full list.
    for (int index = 0; index < 200; ++index) {
        full << QStringLiteral("site%1.example").arg(index);
    }
    settings.setDistractingSites(full);
    DistractingSitesSection section(f.environment());
    const int writes = f.defaults->writes;
    section.field()->setText(QStringLiteral("new.example"));
    // The field path and the direct add path are both tried; neither writes, and the field is
    // still emptied.
    section.addDraft();
    section.add(QStringLiteral("youtube.com"));
    EXPECT_EQ(f.defaults->writes, writes);
    EXPECT_TRUE(section.field()->text().isEmpty());
}

TEST(DistractingSitesSection, SuggestionsLeaveAndComeBackInOrder)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    DistractingSitesSection section(f.environment());
    section.show();
    const QStringList all = SiteSuggestions::common();
    for (const QString& site : all) {
        // Every suggestion is already in its normalized form, so a suggestion that is picked is
        // stored exactly as listed, and the list comparisons below hold.
        EXPECT_EQ(SiteRule::normalize(site), site) << site.toStdString();
    }
    EXPECT_EQ(section.suggestions(), all);
    // Picking the third suggestion stores it and takes it out of the offered list.
    section.suggestionsButton()->menu()->actions()[2]->trigger();
    EXPECT_EQ(settings.distractingSites(), QStringList{all[2]});
    QStringList left = all;
    left.removeAt(2);
    EXPECT_EQ(section.suggestions(), left);
    EXPECT_EQ(section.suggestionsButton()->menu()->actions().size(), 8);
    // Removing the site returns the suggestion to its first place, not to the end.
    section.remove(all[2]);
    EXPECT_EQ(section.suggestions(), all);
    settings.setDistractingSites(all);
    // With every suggestion listed, the button hides itself.
    EXPECT_FALSE(section.suggestionsButton()->isVisibleTo(&section));
}

TEST(DistractingSitesSection, RefusedBrowsersAreNamedInOneSentence)
{
    test::FakeAppCatalog catalog;
    catalog.apps[QStringLiteral("org.web.Zeta")] = {QStringLiteral("Zeta"), {}};
    catalog.apps[QStringLiteral("org.web.Alpha")] = {QStringLiteral("Alpha"), {}};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QSet<QString> ids;
        QString names;
    };
    const Case cases[] = {
        {{QStringLiteral("org.web.Zeta")}, QStringLiteral("Zeta")},
        {{QStringLiteral("org.web.Zeta"), QStringLiteral("org.web.Alpha")},
         QStringLiteral("Alpha and Zeta")},
        {{QStringLiteral("org.web.Zeta"), QStringLiteral("org.web.Alpha"),
          QStringLiteral("gone.Browser")},
         QStringLiteral("Alpha, Zeta, and gone.Browser")},
    };
    for (const Case& c : cases) {
        // Known browsers come out sorted by name and joined by the locale's list rules: one name
        // alone, two with "and", three with commas and a final "and". In the last case the unknown
        // id is given as it stands, at the end.
        EXPECT_EQ(DistractingSitesSection::browserNames(c.ids, &catalog, english), c.names);
    }
}

TEST(DistractingSitesSection, TheWarningSwitchesAccessibilityOnOnlyAfterAYes)
{
    // The fake query refuses every browser with notAllowed until it is told to answer.
    const auto query = std::make_shared<test::FakeBrowserQuery>(BrowserQuery::Error::notAllowed);
    test::ServicesModel s({.makeBrowserWatcher = [query] {
        BrowserWatcher::Setup setup;
        setup.query = query;
        setup.supported = {{QStringLiteral("org.example.Web"), BrowserQuery::Engine::gecko}};
        // A long poll interval, so the answers in this test come from the explicit watch calls.
        setup.pollInterval = 3600;
        return std::make_unique<BrowserWatcher>(setup);
    }});
    const auto prompter = std::make_shared<test::FakePrompter>();
    WindowEnvironment env;
    env.model = s.model;
    env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    env.prompter = prompter;

    // Where nothing can be switched, the button stays disabled.
    DistractingSitesSection without(env);
    EXPECT_FALSE(without.allowButton()->isEnabled());

    test::FakeAccessibilitySwitch* access = nullptr;
    // The section owns the switch it makes. The raw pointer lets the test count requests, set a
    // failure, and flip the state.
    env.makeAccessibilitySwitch = [&access] {
        auto made = std::make_unique<test::FakeAccessibilitySwitch>();
        access = made.get();
        return made;
    };
    DistractingSitesSection section(env);
    section.show();
    EXPECT_FALSE(section.refusedRow()->isVisibleTo(&section));
    BrowserWatcher& watcher = s.services->focusGuard()->browserWatcher();
    const auto browser = test::makeApp(401, QStringLiteral("org.example.Web"));
    watcher.watch(browser);
    // Watching the browser starts the query that is refused; the row shows once the refusal
    // arrives, with a generous wait.
    ASSERT_TRUE(
        test::waitUntil([&section] { return section.refusedRow()->isVisibleTo(&section); }, 60000));
    const QString refused = QStringLiteral("Pendril isn't allowed to check org.example.Web.");
    EXPECT_EQ(section.refusedText(), refused);
    EXPECT_TRUE(section.allowButton()->isVisibleTo(&section));
    EXPECT_TRUE(section.allowButton()->isEnabled());

    // No: nothing is switched on.
    section.allowButton()->click();
    // Clicking allow opens the prompt and does not switch anything yet. The prompt must be exactly
    // the section's allow prompt.
    ASSERT_NE(prompter->current(), nullptr);
    EXPECT_EQ(*prompter->current(), DistractingSitesSection::allowPrompt());
    // Cancelling leaves the switch untouched: no request is made.
    EXPECT_TRUE(prompter->choose(QStringLiteral("Cancel")));
    EXPECT_EQ(access->requests, 0);

    // A failure shows the desktop's words under the row, and nothing is on.
    access->failure =
        QStringLiteral("The name org.a11y.Bus was not provided by any .service files");
    section.allowButton()->click();
    EXPECT_TRUE(prompter->choose(QStringLiteral("Turn On")));
    EXPECT_EQ(access->requests, 1);
    EXPECT_EQ(section.allowError()->text(), *access->failure);
    EXPECT_TRUE(section.allowButton()->isVisibleTo(&section));

    // Yes: on. The button goes, its focus to the entry field rather than a remove button; the
    // warning says the browser follows once it answers.
    s.model->settings().setDistractingSites({QStringLiteral("video.example")});
    access->failure.reset();
    section.activateWindow();
    section.allowButton()->setFocus();
    // Activation and focus arrive through the event loop, so the test waits until the button
    // really holds focus.
    ASSERT_TRUE(test::waitUntil([&section] { return section.allowButton()->hasFocus(); }, 5000));
    section.allowButton()->click();
    EXPECT_TRUE(prompter->choose(QStringLiteral("Turn On")));
    EXPECT_EQ(access->requests, 2);
    EXPECT_FALSE(section.allowButton()->isVisibleTo(&section));
    EXPECT_TRUE(section.field()->hasFocus());
    EXPECT_TRUE(section.allowError()->text().isEmpty());
    // While the refusal stays, the row keeps the refused sentence and adds a second one after a
    // space.
    EXPECT_EQ(section.refusedText(), refused + u' ' + SettingsTexts::browsersFollowOnceOn);

    // The browser's next answer takes it out of the warning.
    query->answer(std::optional<QString>(QStringLiteral("https://docs.example/")));
    watcher.watch(nullptr);
    watcher.watch(browser);
    EXPECT_TRUE(test::waitUntil([&section] { return !section.refusedRow()->isVisibleTo(&section); },
                                60000));

    // Switched off elsewhere, the button is back for the next refusal.
    access->set(false);
    EXPECT_FALSE(section.allowButton()->isHidden());
}

// Issue: the note showed only once a browser had been in front during a focus session, so a
// user who listed sites with accessibility off learned nothing until then.
TEST(DistractingSitesSection, ListedSitesWithAccessibilityOffShowTheNoteAtOnce)
{
    test::ServicesModel s;
    WindowEnvironment env;
    env.model = s.model;
    env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    env.prompter = std::make_shared<test::FakePrompter>();
    test::FakeAccessibilitySwitch* access = nullptr;
    env.makeAccessibilitySwitch = [&access] {
        auto made = std::make_unique<test::FakeAccessibilitySwitch>();
        access = made.get();
        return made;
    };
    DistractingSitesSection section(env);
    section.show();
    EXPECT_FALSE(section.refusedRow()->isVisibleTo(&section)) << "nothing listed";

    // Listing a site with accessibility off shows the note at once, with no browser watched and no
    // refusal.
    s.model->settings().setDistractingSites({QStringLiteral("video.example")});
    EXPECT_TRUE(section.refusedRow()->isVisibleTo(&section));
    EXPECT_EQ(section.refusedText(), SettingsTexts::sitesNeedAccessibility);
    EXPECT_TRUE(section.allowButton()->isVisibleTo(&section));

    // Switching on hides the row, since no browser has refused; switching off brings it back.
    access->set(true);
    EXPECT_FALSE(section.refusedRow()->isVisibleTo(&section)) << "on, and no browser refused";
    access->set(false);
    EXPECT_TRUE(section.refusedRow()->isVisibleTo(&section));
    // Emptying the list hides the row, even though accessibility is still off.
    s.model->settings().setDistractingSites({});
    EXPECT_FALSE(section.refusedRow()->isVisibleTo(&section)) << "the list emptied";
}

TEST(ShortcutPicker, ASavedNameTheListLacksStaysChosen)
{
    QString stored = QStringLiteral("Old & Gone");
    // The binding reads and writes a local string, so the test sees exactly what the picker
    // stores.
    Binding<QString> binding([&stored] { return stored; },
                             [&stored](const QString& name) { stored = name; });
    ShortcutPicker picker(QStringLiteral("Turn on with"), binding);
    picker.setShortcuts({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    // The empty entry stands for no shortcut and comes first. The stored name that the list lacks
    // is kept as the second entry, ahead of the list's own names.
    EXPECT_EQ(picker.entryNames(), (QStringList{QString(), QStringLiteral("Old & Gone"),
                                                QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(picker.currentText(), QStringLiteral("Old & Gone"));
    // Choosing the empty entry stores an empty string. Once the stale name is no longer stored,
    // its entry is dropped.
    picker.activated(0);
    EXPECT_EQ(stored, QString());
    EXPECT_EQ(picker.entryNames(),
              (QStringList{QString(), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // The empty entry is shown as "None".
    EXPECT_EQ(picker.currentText(), QStringLiteral("None"));
}

TEST(ShortcutPicker, WidensForNamesReadAfterItWasLaidOut)
{
    QString stored;
    Binding<QString> binding([&stored] { return stored; },
                             [&stored](const QString& name) { stored = name; });
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* picker = new ShortcutPicker(QStringLiteral("Turn on with"), binding);
    // The stretch to the left means the picker's width comes from its size hint, not from the
    // row's width.
    layout->addStretch();
    layout->addWidget(picker);
    row.resize(600, 40);
    // As in the pane: hidden while Do Not Disturb is off, shown before the list arrives.
    picker->hide();
    row.show();
    QCoreApplication::processEvents();
    picker->show();
    QCoreApplication::processEvents();
    const int before = picker->width();

    const QString name = QStringLiteral("Pendril Focus On");
    stored = name;
    // The second name repeats its phrase 8 times, far wider than the picker may grow.
    picker->setShortcuts({name, QStringLiteral("A very long name ").repeated(8)});
    // The widening may come after a later layout pass, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(test::waitUntil([&] { return picker->width() > before; }, 2000))
        << "stayed " << before << " wide";
    EXPECT_GE(picker->width(), picker->fontMetrics().horizontalAdvance(name));
    // The picker grows to fit the stored name, but never beyond 300 pixels for the long one.
    EXPECT_LE(picker->width(), 300) << "a long name is cut short";
}
