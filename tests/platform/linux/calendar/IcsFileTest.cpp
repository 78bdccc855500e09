#include "platform/linux/calendar/IcsFile.h"

#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace test = pendril::test;
using pendril::CpuDeadline;

namespace {

// Calendar files as real clients write them, read the way the store reads them: floating times
// and whole days count in Berlin.
class IcsFile : public testing::Test {
protected:
    struct Read {
        // One line an occurrence: its start in UTC, its title, and whether it is cancelled.
        QStringList occurrences;
        QStringList notes;
    };

    static QDateTime at(const char* text)
    {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    }

    static Read read(const QByteArray& body, const char* from, const char* to)
    {
        const QByteArray bytes =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pendril tests//EN\r\n" + body +
            "END:VCALENDAR\r\n";
        const CpuDeadline deadline(std::chrono::minutes(1));
        const pendril::IcsFile::Parsed parsed =
            pendril::IcsFile::parse(bytes, {}, test::calendar("Europe/Berlin"), deadline);
        Read result;
        result.notes = parsed.notes;
        if (!parsed.file) {
            ADD_FAILURE() << parsed.error.toStdString();
            return result;
        }
        bool cutShort = false;
        for (const auto& event : parsed.file->occurrences(at(from), at(to), deadline, &cutShort)) {
            result.occurrences << event.start.toString(Qt::ISODate) + u' ' + event.title +
                                      (event.cancelled ? QStringLiteral(" (cancelled)")
                                                       : QString());
        }
        EXPECT_FALSE(cutShort);
        return result;
    }

    static QByteArray vevent(const QByteArray& lines)
    {
        return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
    }
};

// US Pacific time as Outlook defines it, from 1601 on, under a name of the file's choosing.
QByteArray pacificDefinition(const QByteArray& name)
{
    return "BEGIN:VTIMEZONE\r\nTZID:" + name +
           "\r\n"
           "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0700\r\n"
           "TZOFFSETTO:-0800\r\nRRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=1SU;BYMONTH=11\r\n"
           "END:STANDARD\r\n"
           "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0800\r\n"
           "TZOFFSETTO:-0700\r\nRRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=2SU;BYMONTH=3\r\n"
           "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
}

// A zone name that no definition of the file answers to is looked up among the system's zones,
// Windows names included; only a name nobody knows reads as local time, and the file says so
// once.
TEST_F(IcsFile, AZoneNameWithoutADefinitionIsLookedUpAsTheSystemKnowsIt)
{
    const struct {
        const char* name;
        QByteArray body;
        QStringList expected;
        // Unchecked where the file has a definition: whether its work fits its allowance
        // depends on the machine.
        std::optional<QStringList> notes;
    } cases[] = {
        {"a Windows name beside a definition named otherwise",
         pacificDefinition("Pacific Standard Time:") +
             vevent("UID:a\r\nSUMMARY:Weekly\r\n"
                    "RRULE:FREQ=WEEKLY;UNTIL=20230608T170000Z;INTERVAL=1;BYDAY=TH;WKST=SU\r\n"
                    "DTSTART;TZID=Pacific Standard Time:20230105T100000\r\n"
                    "DTEND;TZID=Pacific Standard Time:20230105T110000\r\n"),
         // Winter, then summer time; the instance on the end of the rule is one of them.
         {QStringLiteral("2023-01-05T18:00:00Z Weekly"),
          QStringLiteral("2023-06-01T17:00:00Z Weekly"),
          QStringLiteral("2023-06-08T17:00:00Z Weekly")},
         std::nullopt},
        {"a Windows name alone",
         vevent("UID:b\r\nSUMMARY:Tokyo\r\nDTSTART;TZID=Tokyo Standard Time:20230105T100000\r\n"),
         {QStringLiteral("2023-01-05T01:00:00Z Tokyo")},
         QStringList{}},
        {"a zone id alone",
         vevent("UID:c\r\nSUMMARY:Pacific\r\nDTSTART;TZID=America/Los_Angeles:20230601T100000\r\n"),
         {QStringLiteral("2023-06-01T17:00:00Z Pacific")},
         QStringList{}},
        {"names nobody knows, named again and again",
         vevent("UID:d\r\nSUMMARY:Nowhere\r\nDTSTART;TZID=Nowhere Standard Time:20230105T100000\r\n"
                "RRULE:FREQ=DAILY;COUNT=2\r\n"
                "EXDATE;TZID=Nowhere Standard Time:20230106T100000\r\n") +
             vevent("UID:e\r\nSUMMARY:Nowhere too\r\n"
                    "DTSTART;TZID=Nowhere Standard Time:20230601T100000\r\n") +
             vevent("UID:f\r\nSUMMARY:Elsewhere\r\nDTSTART;TZID=Elsewhere/Far:20230601T110000\r\n"),
         {QStringLiteral("2023-01-05T09:00:00Z Nowhere"),
          QStringLiteral("2023-06-01T08:00:00Z Nowhere too"),
          QStringLiteral("2023-06-01T09:00:00Z Elsewhere")},
         QStringList{QStringLiteral(
             "time zones \"Nowhere Standard Time\", \"Elsewhere/Far\" are not known; "
             "their times are read as local times")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList found;
        QStringList notes;
        for (const auto& window : {std::pair{"2023-01-01T00:00:00Z", "2023-01-10T00:00:00Z"},
                                   std::pair{"2023-06-01T00:00:00Z", "2023-07-01T00:00:00Z"}}) {
            const Read result = read(c.body, window.first, window.second);
            found << result.occurrences;
            notes = result.notes;
        }
        EXPECT_EQ(found, c.expected);
        if (c.notes) {
            EXPECT_EQ(notes, *c.notes);
        }
    }
}

// Exporters name the instance an override replaces by a date, by midnight in UTC or by midnight
// in some zone, whatever the series' start: a series of whole days matches by the day, any
// other by the moment.
TEST_F(IcsFile, AnOverrideReplacesItsInstanceWhateverTypeItNamesItBy)
{
    const QByteArray wholeDays =
        vevent("UID:days\r\nSUMMARY:Bins\r\nDTSTART;VALUE=DATE:20200907\r\n"
               "DTEND;VALUE=DATE:20200908\r\nRRULE:FREQ=WEEKLY\r\n");
    const QByteArray timed = vevent("UID:timed\r\nSUMMARY:Meeting\r\n"
                                    "DTSTART;TZID=Europe/Berlin:20200910T140000\r\n"
                                    "RRULE:FREQ=WEEKLY\r\n");
    const QStringList days{QStringLiteral("2020-09-06T22:00:00Z Bins"),
                           QStringLiteral("2020-09-14T22:00:00Z Moved"),
                           QStringLiteral("2020-09-20T22:00:00Z Bins")};
    const QStringList times{QStringLiteral("2020-09-10T12:00:00Z Meeting"),
                            QStringLiteral("2020-09-18T13:00:00Z Moved"),
                            QStringLiteral("2020-09-24T12:00:00Z Meeting")};
    const QByteArray movedDay = "DTSTART;VALUE=DATE:20200915\r\n";
    const QByteArray movedTime = "DTSTART;TZID=Europe/Berlin:20200918T150000\r\n";
    const struct {
        QByteArray series;
        QByteArray recurrenceId;
        QByteArray start;
        QStringList expected;
    } cases[] = {
        {wholeDays, "RECURRENCE-ID;VALUE=DATE:20200914", movedDay, days},
        {wholeDays, "RECURRENCE-ID:20200914T000000Z", movedDay, days},
        {wholeDays, "RECURRENCE-ID;TZID=GMT Standard Time:20200914T000000", movedDay, days},
        {wholeDays, "RECURRENCE-ID;TZID=America/New_York:20200914T000000", movedDay, days},
        {timed, "RECURRENCE-ID:20200917T120000Z", movedTime, times},
        {timed, "RECURRENCE-ID;TZID=America/New_York:20200917T080000", movedTime, times},
        {timed, "RECURRENCE-ID;TZID=Europe/Berlin:20200917T140000", movedTime, times},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recurrenceId.toStdString());
        const QByteArray uid = c.series.contains("UID:days") ? "days" : "timed";
        const QByteArray body = c.series + vevent("UID:" + uid + "\r\nSUMMARY:Moved\r\n" +
                                                  c.recurrenceId + "\r\n" + c.start);
        EXPECT_EQ(read(body, "2020-09-06T00:00:00Z", "2020-09-25T00:00:00Z").occurrences,
                  c.expected);
    }
}

// A biweekly series of whole days, as a client writes it with the day it excludes.
QByteArray biweekly(const QByteArray& title, int sequence, const QByteArray& stamp,
                    const QByteArray& more = {})
{
    return "BEGIN:VEVENT\r\nUID:111\r\nSUMMARY:" + title + "\r\nDTSTAMP:" + stamp +
           "\r\nDTSTART;VALUE=DATE:20240701\r\nDTEND;VALUE=DATE:20240702\r\n"
           "RRULE:FREQ=WEEKLY;UNTIL=20240801;INTERVAL=2;BYDAY=MO\r\nSEQUENCE:" +
           QByteArray::number(sequence) + "\r\n" + more + "END:VEVENT\r\n";
}

// A client that keeps the old copy of an edited series next to the new one: the copy with the
// highest sequence, then the latest stamp, is the series, and what it excludes stays out, an
// override of that day too.
TEST_F(IcsFile, TheNewestCopyOfASeriesIsTheSeries)
{
    const QByteArray early = "20240707T214014Z";
    const QByteArray late = "20240708T080000Z";
    const QByteArray excluded = "EXDATE;VALUE=DATE:20240715\r\n";
    const QStringList edited{QStringLiteral("2024-06-30T22:00:00Z Edited"),
                             QStringLiteral("2024-07-28T22:00:00Z Edited")};
    const struct {
        const char* name;
        QByteArray body;
        QStringList expected;
    } cases[] = {
        {"a higher sequence, after the old copy",
         biweekly("Old", 1, early) + biweekly("Edited", 2, early, excluded), edited},
        {"a higher sequence, before the old copy",
         biweekly("Edited", 2, early, excluded) + biweekly("Old", 1, late), edited},
        {"the same sequence, a later stamp",
         biweekly("Edited", 1, late, excluded) + biweekly("Old", 1, early), edited},
        {"the newer copy excludes a day an override moved",
         biweekly("Old", 1, late) +
             vevent("UID:111\r\nSUMMARY:Moved\r\nSEQUENCE:1\r\nDTSTAMP:" + late +
                    "\r\nRECURRENCE-ID;VALUE=DATE:20240715\r\nDTSTART;VALUE=DATE:20240716\r\n") +
             biweekly("Edited", 2, early, excluded),
         edited},
        {"the newer copy adds a day and ends the series sooner",
         biweekly("Old", 1, early) +
             vevent("UID:111\r\nSUMMARY:Edited\r\nSEQUENCE:2\r\nDTSTART;VALUE=DATE:20240701\r\n"
                    "RRULE:FREQ=WEEKLY;COUNT=2;INTERVAL=2;BYDAY=MO\r\n"
                    "RDATE;VALUE=DATE:20240717\r\n"),
         {QStringLiteral("2024-06-30T22:00:00Z Edited"),
          QStringLiteral("2024-07-14T22:00:00Z Edited"),
          QStringLiteral("2024-07-16T22:00:00Z Edited")}},
        // Single events that share a uid are no copies of a series: some exporters name
        // unrelated events alike.
        {"single events that share a uid",
         vevent("UID:1\r\nSUMMARY:One\r\nSEQUENCE:1\r\nDTSTART:20240702T090000Z\r\n") +
             vevent("UID:1\r\nSUMMARY:Two\r\nSEQUENCE:2\r\nDTSTART:20240703T090000Z\r\n"),
         {QStringLiteral("2024-07-02T09:00:00Z One"), QStringLiteral("2024-07-03T09:00:00Z Two")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.body, "2024-06-01T00:00:00Z", "2024-09-01T00:00:00Z").occurrences,
                  c.expected);
    }
}

// An override written twice gives one occurrence: the copy with the highest sequence, then the
// latest stamp.
TEST_F(IcsFile, AnInstanceOverriddenTwiceOccursOnce)
{
    const QByteArray series = vevent("UID:111\r\nSUMMARY:Series\r\nDTSTART;VALUE=DATE:20240401\r\n"
                                     "RRULE:FREQ=WEEKLY;INTERVAL=3;BYDAY=MO\r\nSEQUENCE:1\r\n");
    const auto copy = [](const QByteArray& title, int sequence, const QByteArray& more = {}) {
        return "BEGIN:VEVENT\r\nUID:111\r\nSUMMARY:" + title +
               "\r\nSEQUENCE:" + QByteArray::number(sequence) +
               "\r\nRECURRENCE-ID;VALUE=DATE:20240826\r\nDTSTART;VALUE=DATE:20240826\r\n" + more +
               "END:VEVENT\r\n";
    };
    const QByteArray stamp = "DTSTAMP:20240821T032820Z\r\n";
    const QByteArray later = "DTSTAMP:20240821T040000Z\r\n";
    const struct {
        const char* name;
        QByteArray overrides;
        const char* expected;
    } cases[] = {
        {"identical copies", copy("Kept", 1, stamp) + copy("Kept", 1, stamp), "Kept"},
        {"a higher sequence first", copy("Kept", 2) + copy("Old", 1), "Kept"},
        {"a higher sequence last", copy("Old", 1) + copy("Kept", 2), "Kept"},
        {"a later stamp", copy("Kept", 1, later) + copy("Old", 1, stamp), "Kept"},
        {"a newer cancelled copy", copy("Old", 1) + copy("Kept", 2, "STATUS:CANCELLED\r\n"),
         "Kept (cancelled)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            read(series + c.overrides, "2024-08-01T00:00:00Z", "2024-09-20T00:00:00Z").occurrences,
            (QStringList{QStringLiteral("2024-08-04T22:00:00Z Series"),
                         QStringLiteral("2024-08-25T22:00:00Z ") + QString::fromLatin1(c.expected),
                         QStringLiteral("2024-09-15T22:00:00Z Series")}));
    }
}

// Berlin's changes of 2018 to 2020 only, as some exporters write just the years they need.
QByteArray someYearsOf(const QByteArray& name, const QByteArray& winter, const QByteArray& summer)
{
    return "BEGIN:VTIMEZONE\r\nTZID:" + name +
           "\r\n"
           "BEGIN:STANDARD\r\nDTSTART:20181028T030000\r\nTZOFFSETFROM:" +
           summer + "\r\nTZOFFSETTO:" + winter +
           "\r\nRDATE:20191027T030000\r\nEND:STANDARD\r\n"
           "BEGIN:DAYLIGHT\r\nDTSTART:20190331T020000\r\nTZOFFSETFROM:" +
           winter + "\r\nTZOFFSETTO:" + summer +
           "\r\nRDATE:20200329T020000\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
}

// A definition of some years of a zone the system knows, that agrees with the system's in those
// years, gives way to the system's zone outside them; one that differs is followed everywhere.
TEST_F(IcsFile, AZoneDefinitionOfSomeYearsGivesWayToTheSystemsZoneOutsideThem)
{
    const auto events = [](const QByteArray& zone) {
        const QByteArray start = "DTSTART;TZID=" + zone + ":";
        return "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Before\r\n" + start +
               "20161203T140000\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:Within\r\n" +
               start +
               "20190615T140000\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:Monthly\r\n" +
               start + "20180106T140000\r\nRRULE:FREQ=MONTHLY;BYDAY=1SA\r\nEND:VEVENT\r\n";
    };
    const auto lines = [](const char* before, const char* within, const char* june,
                          const char* december) {
        return QStringList{QString::fromLatin1(before) + QStringLiteral(" Before"),
                           QString::fromLatin1(within) + QStringLiteral(" Within"),
                           QString::fromLatin1(june) + QStringLiteral(" Monthly"),
                           QString::fromLatin1(december) + QStringLiteral(" Monthly")};
    };
    const QStringList berlin = lines("2016-12-03T13:00:00Z", "2019-06-15T12:00:00Z",
                                     "2026-06-06T12:00:00Z", "2026-12-05T13:00:00Z");
    const struct {
        const char* name;
        QByteArray body;
        QStringList expected;
    } cases[] = {
        {"a zone id", someYearsOf("Europe/Berlin", "+0100", "+0200") + events("Europe/Berlin"),
         berlin},
        {"a Windows name",
         someYearsOf("W. Europe Standard Time", "+0100", "+0200") +
             events("W. Europe Standard Time"),
         berlin},
        // The file's own rules: two hours more than the system's.
        {"a zone id with other offsets",
         someYearsOf("Europe/Berlin", "+0300", "+0400") + events("Europe/Berlin"),
         lines("2016-12-03T10:00:00Z", "2019-06-15T10:00:00Z", "2026-06-06T10:00:00Z",
               "2026-12-05T10:00:00Z")},
        {"a name the system does not know",
         someYearsOf("Office Time", "+0100", "+0200") + events("Office Time"),
         lines("2016-12-03T12:00:00Z", "2019-06-15T12:00:00Z", "2026-06-06T12:00:00Z",
               "2026-12-05T12:00:00Z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList found;
        for (const auto& window : {std::pair{"2016-12-01T00:00:00Z", "2017-01-01T00:00:00Z"},
                                   std::pair{"2019-06-15T00:00:00Z", "2019-06-16T00:00:00Z"},
                                   std::pair{"2026-06-01T00:00:00Z", "2026-07-01T00:00:00Z"},
                                   std::pair{"2026-12-01T00:00:00Z", "2027-01-01T00:00:00Z"}}) {
            found << read(c.body, window.first, window.second).occurrences;
        }
        EXPECT_EQ(found, c.expected);
    }
}

} // namespace
