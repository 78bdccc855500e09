#include "IcsFile.h"

#include "core/text/Utf8Text.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libical/ical.h>
#include <limits>
#include <set>

namespace pendril {
namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPointer = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct IteratorDeleter {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPointer = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

struct ParserDeleter {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using ParserPointer = std::unique_ptr<icalparser, ParserDeleter>;

// Hands the parser its input a piece at a time, as its own string reader does (up to a line, at
// most what its buffer holds, ending at the first NUL), and ends the input once the deadline
// has passed.
struct LineSource {
    // Pieces between two looks at the clock: a few kilobytes of input.
    static constexpr int piecesPerCheck = 64;

    const char* position;
    const char* end;
    const CpuDeadline* deadline;
    int pieces = 0;
    bool cutShort = false;

    static char* next(char* out, size_t room, void* data)
    {
        auto* source = static_cast<LineSource*>(data);
        if (room < 1) {
            return nullptr;
        }
        // The parser takes what is left in its buffer as more input: none is left at the end.
        out[0] = '\0';
        if (source->cutShort || source->position >= source->end || room < 2) {
            return nullptr;
        }
        if (++source->pieces % piecesPerCheck == 0 && source->deadline->expired()) {
            source->cutShort = true;
            return nullptr;
        }
        const auto left = static_cast<size_t>(source->end - source->position);
        const size_t most = std::min(left, room - 1);
        const void* newline = std::memchr(source->position, '\n', most);
        const size_t size =
            newline != nullptr
                ? static_cast<size_t>(static_cast<const char*>(newline) - source->position) + 1
                : most;
        std::memcpy(out, source->position, size);
        out[size] = '\0';
        source->position += size;
        return out;
    }
};

constexpr qint64 secondsPerDay = 86400;

// Where a file's zone definition is followed: from its first change to its last (to the end of
// time when a rule of it never ends). Outside that span the system's zone of the same name
// reads the times, which the definition was found to agree with inside it.
struct ZoneCover {
    Calendar system;
    qint64 from = 0;
    qint64 to = 0;

    bool covers(qint64 moment) const { return moment >= from && moment <= to; }
};

// How a time in the file maps onto moments: a date counts in the user's zone, a time with a
// zone in that zone, a time without one (floating) in the user's zone.
struct Frame {
    enum class Kind { date, utc, vtimezone, wall };
    Kind kind = Kind::wall;
    icaltimezone* vtimezone = nullptr;
    // Only with a definition of the file's that covers some years.
    std::shared_ptr<const ZoneCover> cover;
    std::optional<Calendar> wall;
};

std::optional<qint64> dayOf(const icaltimetype& time)
{
    const QDate date(time.year, time.month, time.day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

std::optional<qint64> secondsOf(const QDateTime& moment)
{
    if (!moment.isValid()) {
        return std::nullopt;
    }
    return moment.toSecsSinceEpoch();
}

std::optional<qint64> momentOf(const icaltimetype& time, const Frame& frame, const Calendar& local)
{
    if (icaltime_is_null_time(time)) {
        return std::nullopt;
    }
    const std::optional<qint64> day = dayOf(time);
    if (!day) {
        return std::nullopt;
    }
    if (frame.kind == Frame::Kind::date || time.is_date) {
        return secondsOf(local.moment(*day, 0));
    }
    const QTime clock(time.hour, time.minute, time.second);
    if (!clock.isValid()) {
        return std::nullopt;
    }
    switch (frame.kind) {
    case Frame::Kind::utc:
        return *day * secondsPerDay + clock.msecsSinceStartOfDay() / 1000;
    case Frame::Kind::vtimezone: {
        icaltimetype wall = time;
        wall.zone = nullptr;
        const auto moment = static_cast<qint64>(icaltime_as_timet_with_zone(wall, frame.vtimezone));
        if (frame.cover && !frame.cover->covers(moment)) {
            return secondsOf(frame.cover->system.moment(*day, clock.msecsSinceStartOfDay()));
        }
        return moment;
    }
    case Frame::Kind::wall:
    case Frame::Kind::date:
        break;
    }
    return secondsOf(frame.wall->moment(*day, clock.msecsSinceStartOfDay()));
}

icaltimetype wallTime(const QDate& date, qint64 msOfDay, bool isDate)
{
    icaltimetype time = icaltime_null_time();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    time.is_date = isDate ? 1 : 0;
    if (!isDate) {
        const qint64 seconds = msOfDay / 1000;
        time.hour = static_cast<int>(seconds / 3600);
        time.minute = static_cast<int>(seconds / 60 % 60);
        time.second = static_cast<int>(seconds % 60);
    }
    return time;
}

// The moment as the frame's wall clock reads it, in the form the recurrence iterator compares
// with the event's start (only a UTC time carries its zone).
icaltimetype timeIn(qint64 moment, const Frame& frame, const Calendar& local)
{
    switch (frame.kind) {
    case Frame::Kind::utc:
        return icaltime_from_timet_with_zone(static_cast<time_t>(moment), 0,
                                             icaltimezone_get_utc_timezone());
    case Frame::Kind::vtimezone: {
        if (frame.cover && !frame.cover->covers(moment)) {
            break;
        }
        icaltimetype time =
            icaltime_from_timet_with_zone(static_cast<time_t>(moment), 0, frame.vtimezone);
        time.zone = nullptr;
        return time;
    }
    case Frame::Kind::date:
    case Frame::Kind::wall:
        break;
    }
    const Calendar& zone = frame.kind == Frame::Kind::date        ? local
                           : frame.kind == Frame::Kind::vtimezone ? frame.cover->system
                                                                  : *frame.wall;
    const Calendar::WallTime reading =
        zone.wallTime(QDateTime::fromSecsSinceEpoch(moment, Qt::UTC));
    const QDate date = QDate(1970, 1, 1).addDays(reading.day);
    return wallTime(date, reading.msOfDay, frame.kind == Frame::Kind::date);
}

// A zone name from a file is only looked up among the zones the system knows, never used to
// build a path.
bool plausibleZoneId(const QByteArray& id)
{
    if (id.isEmpty() || id.size() > 64 || id.startsWith('/') || id.contains("..")) {
        return false;
    }
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '/' || c == '_' || c == '-' || c == '+';
    });
}

qint64 unitSeconds(icalrecurrencetype_frequency frequency)
{
    switch (frequency) {
    case ICAL_SECONDLY_RECURRENCE:
        return 1;
    case ICAL_MINUTELY_RECURRENCE:
        return 60;
    case ICAL_HOURLY_RECURRENCE:
        return 3600;
    case ICAL_DAILY_RECURRENCE:
        return secondsPerDay;
    case ICAL_WEEKLY_RECURRENCE:
        return 7 * secondsPerDay;
    case ICAL_MONTHLY_RECURRENCE:
        return 31 * secondsPerDay;
    case ICAL_YEARLY_RECURRENCE:
    case ICAL_NO_RECURRENCE:
        break;
    }
    return 366 * secondsPerDay;
}

QString normalizedAddress(QString address)
{
    address = address.trimmed();
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        address.remove(0, 7);
    }
    return address.toCaseFolded();
}

CalendarStore::Participation participationOf(icalproperty* attendee)
{
    icalparameter* parameter = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
    if (parameter == nullptr) {
        return CalendarStore::Participation::pending;
    }
    switch (icalparameter_get_partstat(parameter)) {
    case ICAL_PARTSTAT_NEEDSACTION:
        return CalendarStore::Participation::pending;
    case ICAL_PARTSTAT_ACCEPTED:
        return CalendarStore::Participation::accepted;
    case ICAL_PARTSTAT_DECLINED:
        return CalendarStore::Participation::declined;
    case ICAL_PARTSTAT_TENTATIVE:
        return CalendarStore::Participation::tentative;
    case ICAL_PARTSTAT_DELEGATED:
        return CalendarStore::Participation::delegated;
    default:
        return CalendarStore::Participation::other;
    }
}

} // namespace

struct IcsFile::Data {
    struct Item {
        QString uid;
        // The start as the recurrence iterator takes it, and the frame it is read in.
        icaltimetype start{};
        Frame frame;
        qint64 startMoment = 0;
        // Set on an override: the start of the instance it replaces, and its day as written.
        std::optional<qint64> recurrenceId;
        qint64 recurrenceDay = 0;
        // Which of several copies of an event is the latest: the highest sequence, then the
        // latest stamp.
        int sequence = 0;
        qint64 stamp = std::numeric_limits<qint64>::min();
        // Everything but the start; the title is null when the event has none.
        CalendarStore::Event details;
        // In their text form, read again when expanded: as values they take kilobytes each.
        QList<QByteArray> rules;
        QList<qint64> extraDates;
        // Instances by `instanceKey`.
        QSet<qint64> excludedDates;

        bool recurs() const { return !rules.isEmpty() || !extraDates.isEmpty(); }
        bool newerThan(const Item& other) const
        {
            return sequence != other.sequence ? sequence > other.sequence : stamp > other.stamp;
        }
    };

    // What names an instance of a series: its day for a series of whole days (exporters name
    // them by dates, by midnight in UTC or in some zone), its moment otherwise.
    qint64 instanceKey(const Item& series, qint64 start) const
    {
        return series.details.allDay
                   ? local.wallTime(QDateTime::fromSecsSinceEpoch(start, Qt::UTC)).day
                   : start;
    }

    // The usable zone definitions of each calendar in the file, which the times read in them
    // refer to.
    QList<std::shared_ptr<icalcomponent>> zones;
    Calendar local;
    QList<Item> items;
    // Per uid, the instances that an override replaces.
    QHash<QString, QSet<qint64>> overridden;
    QHash<QString, QString> masterTitles;

    // Keeps one copy of each series and one override of each instance (see there).
    void settleSeries();
    void expand(const Item& item, icalrecurrencetype rule, qint64 from, qint64 to,
                const CpuDeadline& deadline, bool* cutShort, std::set<qint64>& starts) const;
};

namespace {

// A zone id from a file, fit for a log line: printable ASCII only, and not too long.
QString loggedZoneId(const QByteArray& id)
{
    QString text;
    for (const char c : id.left(64)) {
        text += c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QChar(u'?');
    }
    return u'"' + text + u'"';
}

// Why a time zone definition of a file is not used.
enum class ZoneFault { none, tooOften, tooCostly };

// A change of offset that a definition names: the moment and the offset from then on.
struct ZoneChange {
    qint64 moment = 0;
    int offset = 0;

    friend bool operator==(const ZoneChange&, const ZoneChange&) = default;
};

// A definition worked out: whether it can be used and, when it can, its changes up to the last
// year the library looks at, and whether a rule of it goes on past them.
struct ZoneReading {
    ZoneFault fault = ZoneFault::none;
    QList<ZoneChange> changes;
    bool endless = false;
};

// The moment a wall-clock reading names at the given offset.
std::optional<qint64> momentAtOffset(const icaltimetype& time, int offset)
{
    const std::optional<qint64> day = dayOf(time);
    if (!day) {
        return std::nullopt;
    }
    const qint64 clock = time.is_date ? 0 : time.hour * 3600 + time.minute * 60 + time.second;
    const qint64 wall = *day * secondsPerDay + clock;
    return icaltime_is_utc(time) ? wall : wall - offset;
}

// The expansion a definition needs before its offsets can be read, done ahead and within its
// own budget: the library would expand a rule that repeats every second into billions of
// changes, with no way to stop it.
ZoneReading readZone(icalcomponent* vtimezone, const CpuDeadline& deadline)
{
    // The library works out changes up to a few years past the times it is asked about, and
    // never past the 2030s; counting a little further is on the safe side.
    constexpr int lastYear = 2040;
    const CpuDeadline own = deadline.within(IcsFile::zoneAllowance);
    ZoneReading reading;
    int changes = 0;
    const auto fail = [&reading](ZoneFault fault) {
        reading.fault = fault;
        reading.changes.clear();
        return reading;
    };
    for (icalcomponent* observance =
             icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
         observance != nullptr;
         observance = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(observance);
        if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) {
            continue;
        }
        icalproperty* fromProperty =
            icalcomponent_get_first_property(observance, ICAL_TZOFFSETFROM_PROPERTY);
        icalproperty* toProperty =
            icalcomponent_get_first_property(observance, ICAL_TZOFFSETTO_PROPERTY);
        const int offsetFrom =
            fromProperty != nullptr ? icalproperty_get_tzoffsetfrom(fromProperty) : 0;
        const int offsetTo = toProperty != nullptr ? icalproperty_get_tzoffsetto(toProperty) : 0;
        const auto note = [&](const icaltimetype& time) {
            if (const std::optional<qint64> moment = momentAtOffset(time, offsetFrom)) {
                reading.changes << ZoneChange{*moment, offsetTo};
            }
        };
        icalproperty* startProperty =
            icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
        const icaltimetype start = startProperty != nullptr
                                       ? icalproperty_get_dtstart(startProperty)
                                       : icaltime_null_time();
        ++changes;
        note(start);
        for (icalproperty* date = icalcomponent_get_first_property(observance, ICAL_RDATE_PROPERTY);
             date != nullptr;
             date = icalcomponent_get_next_property(observance, ICAL_RDATE_PROPERTY)) {
            ++changes;
            const icaldatetimeperiodtype value = icalproperty_get_rdate(date);
            note(icaltime_is_null_time(value.time) ? value.period.start : value.time);
        }
        for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY);
             rule != nullptr;
             rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
            if (recurrence.freq == ICAL_NO_RECURRENCE) {
                continue;
            }
            if (recurrence.freq != ICAL_YEARLY_RECURRENCE) {
                return fail(ZoneFault::tooOften);
            }
            if (icaltime_is_null_time(start)) {
                continue;
            }
            reading.endless = reading.endless ||
                              (recurrence.count == 0 && icaltime_is_null_time(recurrence.until));
            IteratorPointer iterator(icalrecur_iterator_new(recurrence, start));
            if (!iterator) {
                continue;
            }
            for (;;) {
                if (changes > IcsFile::maxZoneChanges || own.expired()) {
                    return fail(ZoneFault::tooCostly);
                }
                const icaltimetype next = icalrecur_iterator_next(iterator.get());
                if (icaltime_is_null_time(next) || next.year > lastYear) {
                    break;
                }
                ++changes;
                note(next);
            }
        }
        if (changes > IcsFile::maxZoneChanges || own.expired()) {
            return fail(ZoneFault::tooCostly);
        }
    }
    std::sort(reading.changes.begin(), reading.changes.end(),
              [](const ZoneChange& a, const ZoneChange& b) {
                  return a.moment < b.moment || (a.moment == b.moment && a.offset < b.offset);
              });
    reading.changes.erase(std::unique(reading.changes.begin(), reading.changes.end()),
                          reading.changes.end());
    return reading;
}

// A name the system may know as a Windows zone ("Pacific Standard Time"): it is only looked up
// in a table, so more characters may pass than in a zone id.
bool plausibleWindowsZoneName(const QByteArray& id)
{
    return !id.isEmpty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The system's zone of a name from a file: only looked up among the zones the system knows,
// never used to build a path. Outlook and Exchange name zones as Windows does; those names map
// to the zone the system takes for them.
std::optional<Calendar> systemZone(const QByteArray& id)
{
    if (plausibleZoneId(id) && QTimeZone::isTimeZoneIdAvailable(id)) {
        return Calendar(QTimeZone(id));
    }
    if (plausibleWindowsZoneName(id)) {
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
        if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana)) {
            return Calendar(QTimeZone(iana));
        }
    }
    return std::nullopt;
}

// Where a definition is followed and where the system's zone of its name reads the times: only
// when the definition's changes are the system's own over the years it names, so a file that
// defines its own rules keeps them everywhere.
std::shared_ptr<const ZoneCover> coverOf(const ZoneReading& reading,
                                         const std::optional<Calendar>& system)
{
    if (!system || reading.changes.isEmpty() || !system->timeZone().hasTransitions()) {
        return nullptr;
    }
    const QTimeZone& zone = system->timeZone();
    const auto at = [](qint64 moment) { return QDateTime::fromSecsSinceEpoch(moment, Qt::UTC); };
    // Changes the system makes that the definition does not name, besides the ones that keep
    // the offset (a new name for the same time).
    constexpr int steadyChangesBetween = 4;
    const QList<ZoneChange>& changes = reading.changes;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const ZoneChange& change = changes[i];
        if (i + 1 < changes.size() && changes[i + 1].moment == change.moment) {
            // Two offsets from the same moment: no reading of it can agree.
            return nullptr;
        }
        if (zone.offsetFromUtc(at(change.moment)) != change.offset) {
            return nullptr;
        }
        if (i + 1 == changes.size()) {
            break;
        }
        QDateTime after = at(change.moment);
        for (int step = 0;; ++step) {
            const QTimeZone::OffsetData next = zone.nextTransition(after);
            if (!next.atUtc.isValid() || next.atUtc.toSecsSinceEpoch() >= changes[i + 1].moment) {
                break;
            }
            if (next.offsetFromUtc != change.offset || step >= steadyChangesBetween) {
                return nullptr;
            }
            after = next.atUtc;
        }
    }
    return std::make_shared<const ZoneCover>(
        ZoneCover{*system, changes.first().moment,
                  reading.endless ? std::numeric_limits<qint64>::max() : changes.last().moment});
}

// The calendar's own zone definitions that are cheap to use, copied into a calendar of their
// own so that the rest of the parsed file can go; none when there are none. A definition that
// is not used is noted, and its name put in `noted`. `covers` gets where each definition of a zone
// the system knows is followed.
ComponentPointer usableZones(icalcomponent* calendar, const CpuDeadline& deadline,
                             QHash<QByteArray, std::shared_ptr<const ZoneCover>>& covers,
                             QStringList& notes, QSet<QByteArray>& noted)
{
    ComponentPointer zones;
    QSet<QByteArray> seen;
    for (icalcomponent* vtimezone =
             icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         vtimezone != nullptr;
         vtimezone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
        const char* name = tzid != nullptr ? icalproperty_get_tzid(tzid) : nullptr;
        if (name == nullptr || *name == '\0' || seen.contains(name)) {
            continue;
        }
        const QByteArray id(name);
        seen << id;
        const ZoneReading reading = readZone(vtimezone, deadline);
        if (reading.fault == ZoneFault::none) {
            if (!zones) {
                zones.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
            }
            icalcomponent_add_component(zones.get(), icalcomponent_new_clone(vtimezone));
            if (std::shared_ptr<const ZoneCover> cover = coverOf(reading, systemZone(id))) {
                covers.insert(id, std::move(cover));
            }
            continue;
        }
        noted << id;
        notes << QStringLiteral("the definition of time zone ") + loggedZoneId(id) +
                     (reading.fault == ZoneFault::tooOften
                          ? QStringLiteral(" repeats more often than yearly")
                          : QStringLiteral(" takes too long to work out")) +
                     (systemZone(id) ? QStringLiteral("; its times are read in the system's zone "
                                                      "of that name")
                                     : QStringLiteral("; its times are read as local times"));
    }
    return zones;
}

// Reads the files' times: resolves zones once per name.
class TimeReader {
public:
    // `zones` holds the file's usable zone definitions (may be null), `covers` where those of
    // zones the system knows are followed. Names that no zone answers to are added to `unknown`.
    TimeReader(icalcomponent* zones, QHash<QByteArray, std::shared_ptr<const ZoneCover>> covers,
               const Calendar& local, QList<QByteArray>& unknown)
        : m_zones(zones)
        , m_covers(std::move(covers))
        , m_local(local)
        , m_unknown(unknown)
    {
    }

    Frame frameOf(const icaltimetype& time, icalproperty* property)
    {
        Frame frame;
        if (time.is_date) {
            frame.kind = Frame::Kind::date;
            return frame;
        }
        if (icaltime_is_utc(time)) {
            frame.kind = Frame::Kind::utc;
            return frame;
        }
        frame.kind = Frame::Kind::wall;
        frame.wall = m_local;
        icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        const char* tzid = parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
        if (tzid == nullptr || *tzid == '\0') {
            return frame;
        }
        if (m_zones != nullptr) {
            if (icaltimezone* zone = icalcomponent_get_timezone(m_zones, tzid)) {
                frame.kind = Frame::Kind::vtimezone;
                frame.vtimezone = zone;
                frame.cover = m_covers.value(QByteArray(tzid));
                return frame;
            }
        }
        const QByteArray id(tzid);
        auto known = m_systemZones.find(id);
        if (known == m_systemZones.end()) {
            known = m_systemZones.insert(id, systemZone(id));
            if (!*known && !m_unknown.contains(id)) {
                m_unknown << id;
            }
        }
        if (*known) {
            frame.wall = **known;
        }
        return frame;
    }

    std::optional<qint64> momentOf(const icaltimetype& time, icalproperty* property)
    {
        return pendril::momentOf(time, frameOf(time, property), m_local);
    }

private:
    icalcomponent* m_zones;
    QHash<QByteArray, std::shared_ptr<const ZoneCover>> m_covers;
    Calendar m_local;
    QHash<QByteArray, std::optional<Calendar>> m_systemZones;
    QList<QByteArray>& m_unknown;
};

std::optional<IcsFile::Data::Item> readItem(icalcomponent* event, TimeReader& times,
                                            const QSet<QString>& userAddresses,
                                            const Calendar& local)
{
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (startProperty == nullptr) {
        return std::nullopt;
    }
    IcsFile::Data::Item item;
    const icaltimetype start = icalproperty_get_dtstart(startProperty);
    item.frame = times.frameOf(start, startProperty);
    const std::optional<qint64> startMoment = momentOf(start, item.frame, local);
    if (!startMoment) {
        return std::nullopt;
    }
    item.startMoment = *startMoment;
    item.start = start;
    item.start.zone =
        item.frame.kind == Frame::Kind::utc ? icaltimezone_get_utc_timezone() : nullptr;

    if (const char* uid = icalcomponent_get_uid(event)) {
        item.uid = utf8Text(uid);
    }
    item.sequence = icalcomponent_get_sequence(event);
    if (const std::optional<qint64> stamp = momentAtOffset(icalcomponent_get_dtstamp(event), 0)) {
        item.stamp = *stamp;
    }
    if (const char* summary = icalcomponent_get_summary(event)) {
        item.details.title = utf8Text(summary);
    }
    item.details.allDay = start.is_date != 0;
    item.details.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
    if (icalproperty* transparency =
            icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY)) {
        const icalproperty_transp value = icalproperty_get_transp(transparency);
        item.details.free =
            value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT;
    }
    for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY);
         attendee != nullptr;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        const char* address = icalproperty_get_attendee(attendee);
        if (address != nullptr && userAddresses.contains(normalizedAddress(utf8Text(address)))) {
            item.details.userParticipation = participationOf(attendee);
            break;
        }
    }

    if (icalproperty* recurrenceId =
            icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
        // A range override is taken as the one instance it names.
        const icaltimetype instance = icalproperty_get_recurrenceid(recurrenceId);
        item.recurrenceId = times.momentOf(instance, recurrenceId);
        const std::optional<qint64> day = dayOf(instance);
        if (!item.recurrenceId || !day) {
            return std::nullopt;
        }
        item.recurrenceDay = *day;
        return item;
    }
    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
         rule != nullptr; rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        if (recurrence.freq != ICAL_NO_RECURRENCE) {
            if (char* text = icalrecurrencetype_as_string_r(&recurrence)) {
                item.rules << QByteArray(text);
                icalmemory_free_buffer(text);
            }
        }
    }
    for (icalproperty* date = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
         date != nullptr; date = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(date);
        const icaltimetype time =
            icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (const std::optional<qint64> moment = times.momentOf(time, date)) {
            item.extraDates << *moment;
        }
    }
    for (icalproperty* date = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY);
         date != nullptr; date = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_exdate(date);
        if (const std::optional<qint64> key =
                item.details.allDay ? dayOf(time) : times.momentOf(time, date)) {
            item.excludedDates << *key;
        }
    }
    return item;
}

QList<icalcomponent*> calendarsIn(icalcomponent* root)
{
    switch (icalcomponent_isa(root)) {
    case ICAL_VCALENDAR_COMPONENT:
    case ICAL_VEVENT_COMPONENT:
        return {root};
    case ICAL_XROOT_COMPONENT: {
        QList<icalcomponent*> calendars;
        for (icalcomponent* child = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT);
             child != nullptr; child = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
            if (icalcomponent_isa(child) == ICAL_VCALENDAR_COMPONENT) {
                calendars << child;
            }
        }
        return calendars;
    }
    default:
        return {};
    }
}

// Whether a day the rule names can fall in a month it names (29 February included). A rule of
// days no month has, such as the 30th of February, gives nothing, and the library hunts for its
// first instance for a tenth of a second or more within a single call that no deadline can stop.
bool monthDaysCanOccur(const icalrecurrencetype& rule)
{
    // With a calendar scale, months have that scale's lengths and a missing day may move to a
    // neighbouring one (SKIP).
    if (rule.rscale != nullptr) {
        return true;
    }
    constexpr int longest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int longestNamed = 0;
    for (const short month : rule.by_month) {
        if (month == ICAL_RECURRENCE_ARRAY_MAX) {
            break;
        }
        const int number = icalrecurrencetype_month_month(month);
        if (icalrecurrencetype_month_is_leap(month) || number < 1 || number > 12) {
            return true;
        }
        longestNamed = std::max(longestNamed, longest[number - 1]);
    }
    if (longestNamed == 0) {
        longestNamed = 31;
    }
    bool daysNamed = false;
    for (const short day : rule.by_month_day) {
        if (day == ICAL_RECURRENCE_ARRAY_MAX) {
            break;
        }
        daysNamed = true;
        if (std::abs(day) <= longestNamed) {
            return true;
        }
    }
    return !daysNamed;
}

} // namespace

IcsFile::IcsFile(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{
}

IcsFile::Parsed IcsFile::parse(const QByteArray& bytes, const QStringList& userAddresses,
                               const Calendar& local, const CpuDeadline& deadline)
{
    // Damaged input must never abort the program.
    icalerror_set_errors_are_fatal(0);

    Parsed outcome;
    auto data = std::make_shared<Data>(Data{{}, local, {}, {}, {}});
    ComponentPointer root;
    // A byte order mark in front of the file is no part of its first line; any other U+FEFF is
    // text like the rest. The text ends at the first NUL, as for any C string.
    constexpr QByteArrayView mark("\xEF\xBB\xBF");
    const char* begin =
        bytes.constData() + (QByteArrayView(bytes).startsWith(mark) ? mark.size() : 0);
    const char* end = bytes.constData() + bytes.size();
    if (const void* nul = std::memchr(begin, '\0', static_cast<size_t>(end - begin))) {
        end = static_cast<const char*>(nul);
    }
    LineSource source{begin, end, &deadline};
    {
        const ParserPointer parser(icalparser_new());
        icalparser_set_gen_data(parser.get(), &source);
        const icalerrorstate errors = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
        root.reset(icalparser_parse(parser.get(), &LineSource::next));
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, errors);
    }
    const auto tooLong = [&outcome] {
        outcome.error = QStringLiteral("took too long to read");
        outcome.cutShort = true;
        return outcome;
    };
    if (source.cutShort) {
        return tooLong();
    }
    if (!root) {
        outcome.error = QStringLiteral("not an iCalendar file");
        return outcome;
    }
    const QList<icalcomponent*> calendars = calendarsIn(root.get());
    if (calendars.isEmpty()) {
        outcome.error = QStringLiteral("no calendar in the file");
        return outcome;
    }

    QSet<QString> addresses;
    for (const QString& address : userAddresses) {
        if (!address.trimmed().isEmpty()) {
            addresses << normalizedAddress(address);
        }
    }
    // Items between two looks at the clock.
    constexpr int itemsPerCheck = 32;
    int read = 0;
    QList<QByteArray> unknownZones;
    QSet<QByteArray> notedZones;
    for (icalcomponent* calendar : calendars) {
        const bool bare = icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT;
        QHash<QByteArray, std::shared_ptr<const ZoneCover>> covers;
        ComponentPointer zones =
            bare ? nullptr : usableZones(calendar, deadline, covers, outcome.notes, notedZones);
        TimeReader times(zones.get(), std::move(covers), local, unknownZones);
        if (zones) {
            data->zones << std::shared_ptr<icalcomponent>(zones.release(), ComponentDeleter());
        }
        const QList<icalcomponent*> events = [&] {
            if (bare) {
                return QList<icalcomponent*>{calendar};
            }
            QList<icalcomponent*> found;
            for (icalcomponent* event =
                     icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
                 event != nullptr;
                 event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
                found << event;
            }
            return found;
        }();
        for (icalcomponent* event : events) {
            if (++read % itemsPerCheck == 0 && deadline.expired()) {
                return tooLong();
            }
            if (std::optional<Data::Item> item = readItem(event, times, addresses, local)) {
                data->items << std::move(*item);
            }
        }
    }
    if (deadline.expired()) {
        return tooLong();
    }
    data->settleSeries();
    unknownZones.removeIf([&notedZones](const QByteArray& id) { return notedZones.contains(id); });
    if (!unknownZones.isEmpty()) {
        // Once for the file, however many times name them.
        constexpr qsizetype namedAtMost = 5;
        QStringList names;
        for (const QByteArray& id :
             unknownZones.first(std::min(unknownZones.size(), namedAtMost))) {
            names << loggedZoneId(id);
        }
        if (unknownZones.size() > namedAtMost) {
            names << QStringLiteral("%1 more").arg(unknownZones.size() - namedAtMost);
        }
        outcome.notes << (unknownZones.size() == 1
                              ? QStringLiteral("time zone ") + names.first() +
                                    QStringLiteral(" is not known; its times are read as local "
                                                   "times")
                              : QStringLiteral("time zones ") + names.join(QStringLiteral(", ")) +
                                    QStringLiteral(" are not known; their times are read as "
                                                   "local times"));
    }
    outcome.file = IcsFile(std::move(data));
    return outcome;
}

void IcsFile::Data::settleSeries()
{
    std::vector<bool> kept(static_cast<size_t>(items.size()), true);
    // The newest copy of each series. A uid that names only single events is left alone: it
    // may be one exporter's way of naming unrelated events.
    struct Copies {
        qsizetype newest = 0;
        bool series = false;
    };
    QHash<QString, Copies> copies;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.recurrenceId || item.uid.isEmpty()) {
            continue;
        }
        const auto found = copies.find(item.uid);
        if (found == copies.end()) {
            copies.insert(item.uid, Copies{i, item.recurs()});
            continue;
        }
        found->series = found->series || item.recurs();
        if (item.newerThan(items[found->newest])) {
            found->newest = i;
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.recurrenceId || item.uid.isEmpty()) {
            continue;
        }
        const Copies& found = copies[item.uid];
        kept[static_cast<size_t>(i)] = !found.series || found.newest == i;
    }

    // The newest override of each instance, unless the series excludes the instance.
    QHash<QPair<QString, qint64>, qsizetype> newestOverride;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (!item.recurrenceId) {
            continue;
        }
        const auto found = copies.constFind(item.uid);
        const Item* series = found != copies.constEnd() && items[found->newest].recurs()
                                 ? &items[found->newest]
                                 : nullptr;
        const qint64 key =
            series != nullptr && series->details.allDay ? item.recurrenceDay : *item.recurrenceId;
        if (series != nullptr && series->excludedDates.contains(key)) {
            kept[static_cast<size_t>(i)] = false;
            continue;
        }
        const auto other = newestOverride.find({item.uid, key});
        if (other == newestOverride.end()) {
            newestOverride.insert({item.uid, key}, i);
        } else if (item.newerThan(items[*other])) {
            kept[static_cast<size_t>(*other)] = false;
            *other = i;
        } else {
            kept[static_cast<size_t>(i)] = false;
        }
    }
    for (auto each = newestOverride.cbegin(); each != newestOverride.cend(); ++each) {
        overridden[each.key().first] << each.key().second;
    }

    QList<Item> settled;
    settled.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!kept[static_cast<size_t>(i)]) {
            continue;
        }
        Item& item = items[i];
        if (!item.recurrenceId && !item.recurs()) {
            // Only a series and its overrides meet by uid; a file of many single events is kept
            // small.
            item.uid.clear();
        } else if (!item.recurrenceId && !item.details.title.isNull()) {
            masterTitles.insert(item.uid, item.details.title);
        }
        settled << std::move(item);
    }
    items = std::move(settled);
}

void IcsFile::Data::expand(const Item& item, icalrecurrencetype rule, qint64 from, qint64 to,
                           const CpuDeadline& deadline, bool* cutShort,
                           std::set<qint64>& starts) const
{
    qint64 last = to;
    if (!icaltime_is_null_time(rule.until)) {
        const Frame untilFrame = rule.until.is_date ? Frame{Frame::Kind::date, nullptr, {}, {}}
                                 : icaltime_is_utc(rule.until)
                                     ? Frame{Frame::Kind::utc, nullptr, {}, {}}
                                     : item.frame;
        const std::optional<qint64> until = momentOf(rule.until, untilFrame, local);
        if (!until) {
            return;
        }
        last = std::min(last, *until);
    }
    if (last < from || last < item.startMoment || !monthDaysCanOccur(rule)) {
        return;
    }
    // The iterator hunts for matches one unit of the rule's frequency at a time, even for a
    // rule that never matches; an end it can see is what stops that hunt.
    const qint64 span = unitSeconds(rule.freq) * std::max<qint64>(1, rule.interval) *
                        static_cast<qint64>(maxStepsPerRule);

    const auto run = [&](qint64 end, bool skipAhead) {
        if (deadline.expired()) {
            *cutShort = true;
            return true;
        }
        icalrecurrencetype bounded = rule;
        bounded.until = timeIn(end, item.frame, local);
        IteratorPointer iterator(icalrecur_iterator_new(bounded, item.start));
        if (!iterator) {
            return true;
        }
        if (skipAhead &&
            icalrecur_iterator_set_start(iterator.get(), timeIn(from, item.frame, local)) == 0) {
            return false;
        }
        int found = 0;
        for (int step = 0; step < maxStepsPerRule; ++step) {
            if (deadline.expired()) {
                *cutShort = true;
                break;
            }
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            const std::optional<qint64> moment = momentOf(next, item.frame, local);
            if (!moment || *moment > end || *moment >= to) {
                break;
            }
            if (*moment >= from) {
                starts.insert(*moment);
                if (++found >= maxOccurrencesPerRule) {
                    break;
                }
            }
        }
        return true;
    };

    // Without a count the iterator can start at the window; with one it must count from the
    // first instance, so only so many units past it are looked at.
    if (rule.count == 0 && from > item.startMoment && run(last, true)) {
        return;
    }
    const qint64 reach = item.startMoment > std::numeric_limits<qint64>::max() - span
                             ? std::numeric_limits<qint64>::max()
                             : item.startMoment + span;
    run(std::min(last, reach), false);
}

QList<CalendarStore::Event> IcsFile::occurrences(const QDateTime& from, const QDateTime& to,
                                                 const CpuDeadline& deadline, bool* cutShort) const
{
    const qint64 first = from.toSecsSinceEpoch();
    const qint64 end = to.toSecsSinceEpoch();
    struct Found {
        qint64 start;
        CalendarStore::Event event;
    };
    QList<Found> found;
    const auto add = [&](const Data::Item& item, qint64 start) {
        CalendarStore::Event event = item.details;
        event.start = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
        if (event.title.isNull() && item.recurrenceId) {
            event.title = m_data->masterTitles.value(item.uid);
        }
        found << Found{start, event};
    };

    for (const Data::Item& item : m_data->items) {
        if (item.recurrenceId || !item.recurs()) {
            if (item.startMoment >= first && item.startMoment < end) {
                add(item, item.startMoment);
            }
            continue;
        }
        std::set<qint64> starts;
        if (item.startMoment >= first && item.startMoment < end) {
            starts.insert(item.startMoment);
        }
        for (const QByteArray& rule : item.rules) {
            // Each rule costs a search even when it gives nothing: none starts once the time is
            // up, or once the file has given as many occurrences as one file may.
            if (deadline.expired() || found.size() >= maxOccurrencesPerFile) {
                *cutShort = true;
                break;
            }
            m_data->expand(item, icalrecurrencetype_from_string(rule.constData()), first, end,
                           deadline, cutShort, starts);
        }
        for (const qint64 date : item.extraDates) {
            if (date >= first && date < end) {
                starts.insert(date);
            }
        }
        const QSet<qint64> replaced = m_data->overridden.value(item.uid);
        for (const qint64 start : starts) {
            const qint64 key = m_data->instanceKey(item, start);
            if (!item.excludedDates.contains(key) && !replaced.contains(key)) {
                add(item, start);
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.start < b.start; });
    QList<CalendarStore::Event> events;
    events.reserve(found.size());
    for (const Found& each : found) {
        events << each.event;
    }
    return events;
}

} // namespace pendril
