#include "ui/settings/CalendarSection.h"

#include "../ServicesModel.h"
#include "platform/linux/calendar/VdirCalendarStore.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"
#include "support/TestZones.h"
#include "ui/look/MonoSwitch.h"
#include "ui/look/PlainText.h"
#include "ui/settings/FormCaption.h"
#include "ui/settings/FormDisclosure.h"
#include "ui/settings/FormStepper.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace pendril;

namespace {

WindowEnvironment environmentOf(test::ServicesModel& s)
{
    WindowEnvironment env;
    env.model = s.model;
    env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return env;
}

QStringList switchNames(const CalendarSection& section)
{
    QStringList names;
    for (const MonoSwitch* toggle : section.calendarSwitches()) {
        names << toggle->accessibleName();
    }
    return names;
}

} // namespace

TEST(CalendarSection, OffShowsTheSwitchAloneAndOnListsTwoAccountsCalendars)
{
    test::ServicesModel s;
    s.calendarStore->calendarList = {
        {QStringLiteral("w"), QStringLiteral("Work"), QStringLiteral("Zeta Co")},
        {QStringLiteral("h"), QStringLiteral("Home"), QStringLiteral("Acme")},
        {QStringLiteral("b"), QStringLiteral("Birthdays"), QStringLiteral("Acme")}};
    AppSettings& settings = s.model->settings();
    settings.setIgnoredCalendarIDs({QStringLiteral("elsewhere")});
    CalendarSection section(environmentOf(s));
    section.show();
    EXPECT_TRUE(section.enableSwitch()->isVisibleTo(&section));
    EXPECT_FALSE(section.fitSwitch()->isVisibleTo(&section));
    EXPECT_FALSE(section.bufferStepper()->isVisibleTo(&section));
    EXPECT_FALSE(section.deniedRow()->isVisibleTo(&section));

    settings.setCalendarEnabled(true);
    ASSERT_TRUE(test::waitUntil([&section] { return section.calendars() != nullptr; }, 60000));
    EXPECT_TRUE(section.fitSwitch()->isVisibleTo(&section));
    EXPECT_EQ(section.bufferStepper()->valueLabel()->text(),
              QStringLiteral("Leave 2 min before each event"));
    // The stepper's text is its row's label, at the leading edge like the others.
    section.resize(640, section.sizeHint().height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_NEAR(section.bufferStepper()->valueLabel()->mapTo(&section, QPoint()).x(),
                section.fitSwitch()->mapTo(&section, QPoint()).x(), 4);
    EXPECT_FALSE(section.calendars()->isExpanded());
    EXPECT_EQ(switchNames(section), (QStringList{QStringLiteral("Birthdays"),
                                                 QStringLiteral("Home"), QStringLiteral("Work")}));

    // Off appends, on removes; an id of a calendar not here is kept in its place.
    section.calendarSwitches()[1]->click();
    EXPECT_EQ(settings.ignoredCalendarIDs(),
              (QStringList{QStringLiteral("elsewhere"), QStringLiteral("h")}));
    EXPECT_FALSE(section.calendarSwitches()[1]->isChecked());
    section.calendarSwitches()[0]->click();
    section.calendarSwitches()[1]->click();
    EXPECT_EQ(settings.ignoredCalendarIDs(),
              (QStringList{QStringLiteral("elsewhere"), QStringLiteral("b")}));

    settings.setCalendarEnabled(false);
    EXPECT_FALSE(section.fitSwitch()->isVisibleTo(&section));
    EXPECT_FALSE(section.calendars()->isVisibleTo(&section));
    EXPECT_EQ(settings.ignoredCalendarIDs().size(), 2) << "turning off keeps the other settings";
}

TEST(CalendarSection, RefusedAccessReplacesTheControls)
{
    using Authorization = CalendarStore::Authorization;
    const auto controlsShow = [](const CalendarSection& section) {
        return section.fitSwitch()->isVisibleTo(&section) &&
               section.bufferStepper()->isVisibleTo(&section);
    };

    // Refused before: the block stands in for the controls as soon as the calendar is on.
    {
        test::ServicesModel s({.calendarAccess = Authorization::denied});
        CalendarSection section(environmentOf(s));
        section.show();
        s.model->settings().setCalendarEnabled(true);
        EXPECT_TRUE(section.deniedRow()->isVisibleTo(&section));
        EXPECT_FALSE(section.fitSwitch()->isVisibleTo(&section));
        EXPECT_FALSE(section.bufferStepper()->isVisibleTo(&section));
    }

    // Never asked: the controls show while the answer is pending, the block once it is a no.
    test::ServicesModel s({.calendarAccess = Authorization::notDetermined});
    s.calendarStore->calendarList = {
        {QStringLiteral("w"), QStringLiteral("Work"), QStringLiteral("Acme")}};
    CalendarSection section(environmentOf(s));
    section.show();
    s.model->settings().setCalendarEnabled(true);
    ASSERT_TRUE(test::waitUntil([&s] { return s.calendarStore->requests == 1; }, 60000));
    EXPECT_TRUE(controlsShow(section));
    EXPECT_EQ(section.calendars(), nullptr);
    EXPECT_FALSE(section.deniedRow()->isVisibleTo(&section));

    s.calendarStore->answer(false, Authorization::denied);
    EXPECT_TRUE(section.deniedRow()->isVisibleTo(&section));
    EXPECT_FALSE(section.fitSwitch()->isVisibleTo(&section));
    EXPECT_FALSE(section.bufferStepper()->isVisibleTo(&section));
}

// On this system the calendars are folders that a sync tool keeps: without the folder there are
// no calendars yet, which is no refusal. The section says where it looks, picks the folder up
// when it appears, and empties the list when the folder goes.
TEST(CalendarSection, WithoutTheFolderItSaysWhereItLooksAndPicksTheFolderUpWhenItAppears)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("calendars"));
    test::ServicesModel s({.makeCalendarStore = [&root] {
        return std::make_unique<VdirCalendarStore>(root, QStringList(),
                                                   test::calendar("Europe/Berlin"));
    }});
    CalendarSection section(environmentOf(s));
    section.show();
    const auto noteShows = [&section] { return section.noCalendarsNote()->isVisibleTo(&section); };
    EXPECT_FALSE(noteShows()) << "not while the calendar is off";

    s.model->settings().setCalendarEnabled(true);
    ASSERT_TRUE(test::waitUntil(noteShows, 60000));
    // A caption may break a long path for display; the words are the same.
    EXPECT_EQ(section.noCalendarsNote()->text(),
              PlainText::forCaption(
                  QStringLiteral("No calendars found. Pendril looks in ") + root +
                  QStringLiteral(", where calendar sync tools keep calendars in the vdir layout: "
                                 "one folder per calendar, one .ics file per event.")));
    EXPECT_FALSE(section.deniedRow()->isVisibleTo(&section));
    EXPECT_TRUE(section.fitSwitch()->isVisibleTo(&section));
    EXPECT_TRUE(section.bufferStepper()->isVisibleTo(&section));
    EXPECT_EQ(section.calendars(), nullptr);

    // A sync tool sets the folder up elsewhere and moves it into place.
    const QString staged = dir.filePath(QStringLiteral("staged"));
    ASSERT_TRUE(QDir().mkpath(staged + QStringLiteral("/work")));
    test::put(staged + QStringLiteral("/work/displayname"), "Work\n");
    ASSERT_TRUE(QDir().rename(staged, root));
    ASSERT_TRUE(test::waitUntil([&section] { return section.calendars() != nullptr; }, 60000));
    EXPECT_FALSE(noteShows());
    EXPECT_EQ(switchNames(section), QStringList{QStringLiteral("Work")});

    // Moved away whole: the list empties, as when a calendar is removed.
    ASSERT_TRUE(QDir().rename(root, dir.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(test::waitUntil([&section] { return section.calendars() == nullptr; }, 60000));
    EXPECT_TRUE(noteShows());
}
