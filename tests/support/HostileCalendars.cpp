/*
 * Builds each test folder as a name and a writer: all() wraps every writer so it writes the
 * Standup calendar first and then its own files, while the helpers put iCalendar text together
 * from byte strings with CRLF line ends. Counts and sizes go through scaled(), so the same shapes
 * can be written small.
 */
#include "HostileCalendars.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace pendril::test::HostileCalendars {
namespace {

constexpr qint64 fourMegabytes = 4 * 1024 * 1024;

// Never below one, so even a scale of zero writes one item: scaled(5000, 0.001) is 5 and
// scaled(5000, 0) is 1.
qint64 scaled(double count, double scale)
{
    return std::max<qint64>(1, std::llround(count * scale));
}

void put(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first; a file that can't be opened is simply not written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

QByteArray utc(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray calendarOf(const QByteArray& body)
{
    // Wraps the body in the calendar's header and footer, 74 bytes together.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pendril tests//EN\r\n" + body +
           "END:VCALENDAR\r\n";
}

// start carries its own separator, since it is glued straight after DTSTART: event(7,
// ":20200101T000000Z") gives DTSTART:20200101T000000Z, and a parameter such as
// ";TZID=Europe/Berlin:..." fits the same way.
QByteArray event(qint64 number, const QByteArray& start, const QByteArray& lines = {})
{
    const QByteArray id = QByteArray::number(number);
    return "BEGIN:VEVENT\r\nUID:" + id + "\r\nSUMMARY:Event " + id + "\r\nDTSTART" + start +
           "\r\n" + lines + "END:VEVENT\r\n";
}

// Events after the pattern until the file holds just under `bytes`.
QByteArray eventsOf(qint64 bytes, const std::function<QByteArray(qint64)>& make)
{
    QByteArray body;
    for (qint64 i = 0;; ++i) {
        const QByteArray next = make(i);
        // The 100 bytes left over cover the 74 the calendar wrapper adds; the first event that
        // would pass the limit ends the loop, so the body stays under it.
        if (body.size() + next.size() + 100 > bytes) {
            break;
        }
        body += next;
    }
    return calendarOf(body);
}

void standup(const QString& root, const QDateTime& now)
{
    put(root + QStringLiteral("/0-home/standup.ics"),
        calendarOf("BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\nDTSTART:" +
                   utc(now.addSecs(standupSeconds)) + "\r\nEND:VEVENT\r\n"));
}

// A zone whose standard time recurs at the given frequency; the event in it starts in two hours.
QByteArray zoneFile(const QByteArray& frequency, const QDateTime& now)
{
    // Only the standard part's rule carries the given frequency; the daylight part keeps an
    // ordinary yearly rule.
    const QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                            "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nRRULE:FREQ=" +
                            frequency +
                            "\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
                            "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
                            "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                            "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\n"
                            "END:VTIMEZONE\r\n";
    // The start is now plus two hours, written as Berlin local time with no Z, so it has to be
    // read through the TZID rather than as UTC.
    const QByteArray start = now.addSecs(7200)
                                 .toTimeZone(QTimeZone("Europe/Berlin"))
                                 .toString(QStringLiteral("yyyyMMdd'T'HHmmss"))
                                 .toLatin1();
    return calendarOf(zone + event(1, ";TZID=Europe/Berlin:" + start));
}

} // namespace

QList<Folder> all()
{
    QList<Folder> folders;
    // Every writer is wrapped so the Standup calendar is written before the folder's own files, in
    // every folder.
    const auto add = [&](const char* name,
                         std::function<void(const QString&, const QDateTime&, double)> write) {
        folders << Folder{QString::fromLatin1(name),
                          [write](const QString& root, const QDateTime& now, double scale) {
                              standup(root, now);
                              write(root, now, scale);
                          }};
    };

    add("one valid event soon", [](const QString&, const QDateTime&, double) {});

    // Rules that recur every second with a huge count or with no end, and rules naming February 30
    // or second 60 with set positions.
    add("hostile rules", [](const QString& root, const QDateTime&, double) {
        const QString folder = root + QStringLiteral("/rules/");
        put(folder + QStringLiteral("count.ics"),
            calendarOf(event(1, ":20200101T000000Z", "RRULE:FREQ=SECONDLY;COUNT=2000000000\r\n")));
        put(folder + QStringLiteral("endless.ics"),
            calendarOf(event(2, ":19000101T000000Z", "RRULE:FREQ=SECONDLY\r\n")));
        put(folder + QStringLiteral("february-30.ics"),
            calendarOf(
                event(3, ":20200101T000000Z", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\r\n")));
        put(folder + QStringLiteral("second-60.ics"),
            calendarOf(event(4, ":20200101T000000Z",
                             "RRULE:FREQ=MINUTELY;BYSECOND=60;BYSETPOS=1,-1\r\n")));
    });

    add("damaged and strange files", [](const QString& root, const QDateTime& now, double scale) {
        const QString folder = root + QStringLiteral("/damaged/");
        const QByteArray soon = ":" + utc(now.addSecs(3600));
        QByteArray nested;
        // VEVENT components opened one per line and never closed.
        const qint64 depth = scaled(150000, scale);
        for (qint64 i = 0; i < depth; ++i) {
            nested += "BEGIN:VEVENT\r\n";
        }
        put(folder + QStringLiteral("nested.ics"), calendarOf(nested));
        QByteArray open;
        for (qint64 i = 0, n = scaled(280000, scale); i < n; ++i) {
            open += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "\r\n";
        }
        put(folder + QStringLiteral("unterminated.ics"), "BEGIN:VCALENDAR\r\n" + open);
        // soon is a colon and a 16-character UTC stamp; left(16) keeps the colon and drops the
        // trailing Z, leaving a local time in a zone whose TZID is a file path.
        put(folder + QStringLiteral("zone-paths.ics"),
            calendarOf(event(1, ";TZID=../../../etc/passwd" + soon.left(16)) +
                       event(2, ";TZID=/etc/localtime" + soon.left(16))));
        put(folder + QStringLiteral("not-utf-8.ics"),
            calendarOf(event(3, soon, "DESCRIPTION:\xff\xfe\xc0\x80\r\n")));
        QByteArray folded = "DESCRIPTION:";
        // One line just under the largest file read, folded every 75 bytes.
        for (qint64 i = 0, n = scaled((fourMegabytes - 1000) / 77, scale); i < n; ++i) {
            // Each pass adds 77 bytes (74 x's, CRLF and the folding space), so the count is how
            // many such pieces fit under the 4 MB limit less 1000 bytes.
            folded += QByteArray(74, 'x') + "\r\n ";
        }
        put(folder + QStringLiteral("folded.ics"), calendarOf(event(4, soon, folded + "x\r\n")));
        // Above the size any calendar file may have, however small the rest.
        put(folder + QStringLiteral("large.ics"),
            calendarOf(QByteArray(std::max(scaled(50'000'000, scale), fourMegabytes + 1), 'x')));
    });

    add("many small files", [](const QString& root, const QDateTime& now, double scale) {
        // File i holds one event i minutes after two days from now, so none of them comes before
        // Standup.
        for (qint64 i = 0, n = scaled(5000, scale); i < n; ++i) {
            put(root + QStringLiteral("/small/%1.ics").arg(i),
                calendarOf(event(i, ":" + utc(now.addDays(2).addSecs(i * 60)))));
        }
    });

    add("many calendars", [](const QString& root, const QDateTime& now, double scale) {
        for (qint64 i = 0, n = scaled(2000, scale); i < n; ++i) {
            put(root + QStringLiteral("/account/calendar-%1/item.ics").arg(i),
                calendarOf(event(i, ":" + utc(now.addDays(2).addSecs(i * 60)))));
        }
    });

    add("a file of secondly events", [](const QString& root, const QDateTime&, double scale) {
        // One file filled to just under the scaled limit with events that recur every second from
        // 2020.
        put(root + QStringLiteral("/secondly/all.ics"),
            eventsOf(scaled(fourMegabytes, scale), [](qint64 i) {
                return event(i, ":20200101T000000Z", "RRULE:FREQ=SECONDLY\r\n");
            }));
    });

    add("a file of never-matching rules", [](const QString& root, const QDateTime&, double scale) {
        put(root + QStringLiteral("/never/all.ics"),
            eventsOf(scaled(fourMegabytes, scale), [](qint64 i) {
                return event(i, ":20200101T000000Z",
                             "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\n");
            }));
    });

    add("many files of events", [](const QString& root, const QDateTime& now, double scale) {
        // The file's bytes are built once and written under many names; its events start three
        // days from now, a minute apart.
        const QByteArray file = eventsOf(scaled(fourMegabytes, scale), [&now](qint64 i) {
            return event(i, ":" + utc(now.addDays(3).addSecs(i * 60)));
        });
        // The file count scales by the square root of scale while each file scales by scale, so at
        // 0.01 there are 20 files of about 42 KB each.
        for (qint64 i = 0, n = scaled(200, std::sqrt(scale)); i < n; ++i) {
            put(root + QStringLiteral("/large/%1.ics").arg(i), file);
        }
    });

    // One folder per frequency, each named after it in lower case, as in "a time zone recurring
    // hourly"; the rule is captured by value for the writer to use later.
    for (const char* frequency : {"HOURLY", "MINUTELY", "SECONDLY"}) {
        const QByteArray rule(frequency);
        add(QByteArray("a time zone recurring " + rule.toLower()).constData(),
            [rule](const QString& root, const QDateTime& now, double) {
                put(root + QStringLiteral("/zone/event.ics"), zoneFile(rule, now));
            });
    }
    return folders;
}

} // namespace pendril::test::HostileCalendars
