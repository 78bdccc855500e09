/*
 * Keeps the user's settings as one table of rows, each giving a key, an in-memory kind, a default,
 * a start-up repair rule with bounds, a change signal and an optional callback member.
 * Construction runs read, which fills m_values by position from the defaults and falls back to the
 * row's default when nothing, or the wrong kind, is stored. It then runs sanitize, which pushes
 * any repaired value through set so that the repair is written back. Every change goes through
 * set, which writes the key (options as raw text), runs the callback and signals only a real
 * change. An import writes the defaults first, and reload then compares them against a fresh
 * object.
 */
#include "AppSettings.h"

#include "PhaseSymbol.h"
#include "core/records/AppUsage.h"
#include "core/records/DurationPreset.h"
#include "core/text/SiteRule.h"
#include "core/text/TextRules.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace pendril {

namespace {

// Longest playlist link kept by the start-up repair, counted in characters as TextRules counts
// them.
constexpr qsizetype playlistLimit = 300;
// An app id must have 1 to this many characters to survive the appIDs repair.
constexpr qsizetype appIdentifierLimit = 255;
// Most entries the appIDs and siteRules repairs keep in either distracting list.
constexpr qsizetype distractingLimit = 200;
// Default for musicVolume, and also what the unitInterval repair puts in place of an out-of-range
// volume.
constexpr double defaultMusicVolume = 0.6;

// Reading a stored value for a setting: a value of another kind gives none and is left stored.
// An integer is also read where a double is expected, and a whole double within range where an
// integer is; a Boolean is only ever a Boolean.

std::optional<qint64> readInteger(const DefaultsValue& stored)
{
    if (const auto* integer = std::get_if<qint64>(&stored)) {
        return *integer;
    }
    // A double counts only when it is whole and within qint64 range: 3.0 gives 3, while 3.5, NaN,
    // infinity or 1e19 give none.
    if (const auto* number = std::get_if<double>(&stored)) {
        // 2^63 is exactly representable; every whole double below it converts without overflow.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= -limit &&
            *number < limit) {
            return static_cast<qint64>(*number);
        }
    }
    return std::nullopt;
}

std::optional<double> readNumber(const DefaultsValue& stored)
{
    if (const auto* number = std::get_if<double>(&stored)) {
        return *number;
    }
    // An integer widens to double; above 2^53 the conversion can lose its low digits.
    if (const auto* integer = std::get_if<qint64>(&stored)) {
        return static_cast<double>(*integer);
    }
    return std::nullopt;
}

// An option travels as its raw text and is held as its case's position.
struct OptionCodec {
    // Turns a held position back into the text written to the defaults.
    QString (*rawText)(qint64 position);
    // Parses stored text into a position; text that matches no case gives none, and read then
    // keeps the default.
    std::optional<qint64> (*position)(QStringView rawText);
};

// Casts the position to the option type and asks rawValue for its text.
template <typename Option> QString optionText(qint64 position)
{
    return rawValue(static_cast<Option>(position));
}

// None when optionFromRawValue finds no case for the text.
template <typename Option> std::optional<qint64> optionPosition(QStringView text)
{
    const auto option = optionFromRawValue<Option>(text);
    return option ? std::optional<qint64>(static_cast<qint64>(*option)) : std::nullopt;
}

// An earlier version stored the menu-bar choice "ring", which showed the icon alone.
std::optional<qint64> menuBarDisplayPosition(QStringView text)
{
    // Only the exact text "ring" is mapped here; any other text goes through the normal
    // MenuBarDisplay lookup.
    if (text == QLatin1StringView("ring")) {
        return static_cast<qint64>(MenuBarDisplay::iconOnly);
    }
    return optionPosition<MenuBarDisplay>(text);
}

// One codec per option type, shared by every row of that type; rows keep its address, which stays
// valid because a namespace-scope variable has static storage.
template <typename Option>
constexpr OptionCodec optionCodec{&optionText<Option>, &optionPosition<Option>};
// Writes as the generic codec does but reads through menuBarDisplayPosition, so a stored "ring"
// loads as iconOnly and is rewritten as a current name only on the next set of this setting.
constexpr OptionCodec menuBarDisplayCodec{&optionText<MenuBarDisplay>, &menuBarDisplayPosition};

// The DefaultsValue alternative a row holds in memory: flag is bool, integer and option are
// qint64, number is double, text is QString and list is QStringList.
enum class Kind { flag, integer, number, text, list, option };

// How a value read at start-up is brought back into its range; the repaired value is written
// back. Setters never repair.
enum class Repair {
    none,
    clamp,          // into low...high
    symbol,         // an unknown symbol name becomes the default; an empty one stays
    unitInterval,   // outside 0...1 (or NaN) becomes the default
    characterLimit, // cut to `high` characters
    appIDs,         // ids of 1 to 255 characters, repeats dropped, at most 200
    siteRules,      // normalized rules, repeats dropped, at most 200
};

// Equality of settings values: doubles numerically (NaN never equal), texts canonically, lists
// entry by entry.
bool sameValue(const DefaultsValue& a, const DefaultsValue& b)
{
    // Texts compare through TextRules::canonicallyEqual, so setting a spelling it deems equal
    // emits no change signal.
    if (const auto* x = std::get_if<QString>(&a)) {
        const auto* y = std::get_if<QString>(&b);
        return y && TextRules::canonicallyEqual(*x, *y);
    }
    if (const auto* x = std::get_if<QStringList>(&a)) {
        const auto* y = std::get_if<QStringList>(&b);
        // Passing both ends to std::equal also checks the length, so lists differ when their
        // lengths do or when any pair at one position differs canonically.
        return y && std::equal(x->cbegin(), x->cend(), y->cbegin(), y->cend(),
                               [](const QString& p, const QString& q) {
                                   return TextRules::canonicallyEqual(p, q);
                               });
    }
    // Everything else uses variant equality, which compares the alternative first: an integer 1
    // and a double 1.0 are unequal.
    return a == b;
}

// Drops entries canonically equal to an earlier one and keeps at most the first `limit`.
QStringList firstDistinct(const QStringList& entries, qsizetype limit)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& entry : entries) {
        // Stops once `limit` entries are kept, so later entries are never examined: with a limit
        // of 200 and 250 distinct entries, the first 200 remain.
        if (kept.size() == limit) {
            break;
        }
        const QString canonical = TextRules::canonical(entry);
        if (!seen.contains(canonical)) {
            seen.insert(canonical);
            // Keeps the entry's own text rather than its canonical form; only the comparison is
            // canonical.
            kept.append(entry);
        }
    }
    return kept;
}

} // namespace

// One setting: its key (the setting's name), kind, default, repair rule, change signal and the
// change callback its sets run.
struct AppSettings::Row {
    // Must equal the row's position in the table, because the getters and set index by it.
    Setting setting;
    QString key;
    Kind kind;
    DefaultsValue fallback;
    Repair repair = Repair::none;
    qint64 low = 0;
    qint64 high = 0;
    // Signal that set emits only when the value really changes.
    void (AppSettings::*changed)() = nullptr;
    // Points at one of the public std::function members; null for a setting without a callback.
    std::function<void()> AppSettings::*callback = nullptr;
    // Set only for option rows, the only kind whose reading and writing go through a codec.
    const OptionCodec* codec = nullptr;
};

// The array is built on the first call as a function-local static, so every object shares one
// table.
const std::array<AppSettings::Row, AppSettings::settingCount>& AppSettings::table()
{
    using S = AppSettings;
    using C = std::function<void()> S::*;
    // Builds a plain row with no repair and no codec; `repaired` and `option` then return copies
    // with bounds or a codec added.
    const auto row = [](Setting setting, const char* key, Kind kind, DefaultsValue fallback,
                        void (S::*changed)(), C callback = nullptr) {
        return Row{setting,
                   QString::fromLatin1(key),
                   kind,
                   std::move(fallback),
                   Repair::none,
                   0,
                   0,
                   changed,
                   callback,
                   nullptr};
    };
    const auto repaired = [](Row r, Repair repair, qint64 low = 0, qint64 high = 0) {
        r.repair = repair;
        r.low = low;
        r.high = high;
        return r;
    };
    const auto option = [](Row r, const OptionCodec& codec) {
        r.codec = &codec;
        return r;
    };
    // Phase rows take their clamp bounds from DurationPreset::range, so the start-up repair and
    // setMinutes use the same range.
    const auto phase = [](Phase p) { return DurationPreset::range(p); };
    // Several settings share one callback: both music options and the volume run
    // onMusicSettingsChange, and the guard, focus-mode and calendar groups each run their own.
    const auto& music = &S::onMusicSettingsChange;
    const auto& guard = &S::onFocusGuardChange;
    const auto& focusMode = &S::onFocusModeChange;
    const auto& calendar = &S::onCalendarChange;
    const Kind flag = Kind::flag;
    const Kind integer = Kind::integer;
    const Kind text = Kind::text;
    const Kind list = Kind::list;
    // Option defaults are stored as their case's position, which is how read holds an option.
    const auto choice = [](auto option) { return DefaultsValue(static_cast<qint64>(option)); };
    using Q = QString;
    using L = QStringList;
    using I = qint64;

    // Captures the helper lambdas by reference; they are used only while this one-time initializer
    // runs.
    static const std::array<Row, settingCount> rows = [&] {
        const std::array<Row, settingCount> all{
            repaired(
                row(Setting::focusMinutes, "focusMinutes", integer, I(25), &S::focusMinutesChanged),
                Repair::clamp, phase(Phase::focus).lower, phase(Phase::focus).upper),
            repaired(row(Setting::shortBreakMinutes, "shortBreakMinutes", integer, I(5),
                         &S::shortBreakMinutesChanged),
                     Repair::clamp, phase(Phase::shortBreak).lower, phase(Phase::shortBreak).upper),
            repaired(row(Setting::longBreakMinutes, "longBreakMinutes", integer, I(15),
                         &S::longBreakMinutesChanged),
                     Repair::clamp, phase(Phase::longBreak).lower, phase(Phase::longBreak).upper),
            repaired(row(Setting::sessionsBeforeLongBreak, "sessionsBeforeLongBreak", integer, I(4),
                         &S::sessionsBeforeLongBreakChanged),
                     Repair::clamp, 2, 8),
            row(Setting::autoStartBreaks, "autoStartBreaks", flag, true,
                &S::autoStartBreaksChanged),
            row(Setting::autoStartFocus, "autoStartFocus", flag, false, &S::autoStartFocusChanged),
            row(Setting::playEndSound, "playEndSound", flag, true, &S::playEndSoundChanged),
            row(Setting::notificationsEnabled, "notificationsEnabled", flag, true,
                &S::notificationsEnabledChanged, &S::onNotificationsChange),
            option(row(Setting::timerStyle, "timerStyle", Kind::option, choice(TimerStyle::ring),
                       &S::timerStyleChanged),
                   optionCodec<TimerStyle>),
            option(row(Setting::menuBarDisplay, "menuBarDisplay", Kind::option,
                       choice(MenuBarDisplay::iconAndTime), &S::menuBarDisplayChanged),
                   menuBarDisplayCodec),
            option(row(Setting::appearance, "appearance", Kind::option,
                       choice(AppearanceMode::system), &S::appearanceChanged,
                       &S::onAppearanceChange),
                   optionCodec<AppearanceMode>),
            option(row(Setting::glassLevel, "glassLevel", Kind::option, choice(GlassLevel::medium),
                       &S::glassLevelChanged),
                   optionCodec<GlassLevel>),
            repaired(
                row(Setting::focusSymbol, "focusSymbol", text, Q("eye"), &S::focusSymbolChanged),
                Repair::symbol),
            repaired(row(Setting::breakSymbol, "breakSymbol", text, Q("cup.and.saucer"),
                         &S::breakSymbolChanged),
                     Repair::symbol),
            option(row(Setting::musicSource, "musicSource", Kind::option,
                       choice(MusicSource::ambient), &S::musicSourceChanged, music),
                   optionCodec<MusicSource>),
            option(row(Setting::ambientSound, "ambientSound", Kind::option,
                       choice(AmbientSound::rain), &S::ambientSoundChanged, music),
                   optionCodec<AmbientSound>),
            repaired(row(Setting::musicVolume, "musicVolume", Kind::number, defaultMusicVolume,
                         &S::musicVolumeChanged, music),
                     Repair::unitInterval),
            row(Setting::autoPlayMusic, "autoPlayMusic", flag, true, &S::autoPlayMusicChanged),
            row(Setting::pauseMusicOnBreaks, "pauseMusicOnBreaks", flag, true,
                &S::pauseMusicOnBreaksChanged),
            repaired(row(Setting::appleMusicPlaylist, "appleMusicPlaylist", text, Q(),
                         &S::appleMusicPlaylistChanged),
                     Repair::characterLimit, 0, playlistLimit),
            repaired(row(Setting::spotifyPlaylist, "spotifyPlaylist", text, Q(),
                         &S::spotifyPlaylistChanged),
                     Repair::characterLimit, 0, playlistLimit),
            repaired(row(Setting::dailyGoalMinutes, "dailyGoalMinutes", integer, I(50),
                         &S::dailyGoalMinutesChanged),
                     Repair::clamp, 10, 600),
            repaired(
                row(Setting::dayStartHour, "dayStartHour", integer, I(4), &S::dayStartHourChanged),
                Repair::clamp, 0, 6),
            row(Setting::streakFreezesEnabled, "streakFreezesEnabled", flag, true,
                &S::streakFreezesEnabledChanged),
            row(Setting::autoClearCompletedTasks, "autoClearCompletedTasks", flag, true,
                &S::autoClearCompletedTasksChanged),
            option(row(Setting::focusGuardMode, "focusGuardMode", Kind::option,
                       choice(FocusGuardMode::track), &S::focusGuardModeChanged, guard),
                   optionCodec<FocusGuardMode>),
            repaired(row(Setting::distractingApps, "distractingApps", list, L(),
                         &S::distractingAppsChanged, guard),
                     Repair::appIDs),
            repaired(row(Setting::distractingSites, "distractingSites", list, L(),
                         &S::distractingSitesChanged, guard),
                     Repair::siteRules),
            repaired(row(Setting::driftGraceSeconds, "driftGraceSeconds", integer, I(15),
                         &S::driftGraceSecondsChanged),
                     Repair::clamp, 0, 120),
            row(Setting::focusModeEnabled, "focusModeEnabled", flag, false,
                &S::focusModeEnabledChanged, focusMode),
            row(Setting::focusOnShortcut, "focusOnShortcut", text, Q(), &S::focusOnShortcutChanged,
                focusMode),
            row(Setting::focusOffShortcut, "focusOffShortcut", text, Q(),
                &S::focusOffShortcutChanged, focusMode),
            row(Setting::keepFocusModeDuringBreaks, "keepFocusModeDuringBreaks", flag, false,
                &S::keepFocusModeDuringBreaksChanged, focusMode),
            row(Setting::calendarEnabled, "calendarEnabled", flag, false,
                &S::calendarEnabledChanged, calendar),
            row(Setting::ignoredCalendarIDs, "ignoredCalendarIDs", list, L(),
                &S::ignoredCalendarIDsChanged, calendar),
            row(Setting::fitSessionsToCalendar, "fitSessionsToCalendar", flag, true,
                &S::fitSessionsToCalendarChanged),
            repaired(row(Setting::meetingBufferMinutes, "meetingBufferMinutes", integer, I(2),
                         &S::meetingBufferMinutesChanged),
                     Repair::clamp, 0, 15),
        };
        // The getters find a setting by its position: every row must stand at its own.
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Checked only in debug builds; a row out of place would make a getter read another
            // setting, and std::get throws on a mismatched alternative.
            Q_ASSERT(all[i].setting == static_cast<Setting>(i));
        }
        return all;
    }();
    return rows;
}

AppSettings::AppSettings(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // read must come first, because sanitize repairs the values that read fills in.
    read();
    // Repairs go through set, which writes the key; the callbacks are still empty here, so only
    // the write and the signal happen.
    sanitize();
}

const QStringList& AppSettings::persistedKeys()
{
    // Collected from the table in row order the first time it is asked for.
    static const QStringList keys = [] {
        QStringList all;
        for (const Row& row : table()) {
            all.append(row.key);
        }
        return all;
    }();
    return keys;
}

const QSet<QString>& AppSettings::keysNotImported()
{
    // Taken from the table rows, so these entries always equal their settings' keys.
    static const QSet<QString> keys{
        table()[std::size_t(Setting::focusModeEnabled)].key,
        table()[std::size_t(Setting::focusOnShortcut)].key,
        table()[std::size_t(Setting::focusOffShortcut)].key,
    };
    return keys;
}

QMap<QString, SettingValue> AppSettings::exportValues() const
{
    QMap<QString, SettingValue> values;
    for (const QString& key : persistedKeys()) {
        // Reads the stored value rather than m_values, so a value awaiting repair is exported as
        // stored, options go out as raw text, and a key whose value converts to none is left out.
        if (const auto value = SettingValue::fromDefaultsValue(m_defaults.value(key))) {
            values.insert(key, *value);
        }
    }
    return values;
}

void AppSettings::importValues(const QMap<QString, SettingValue>& values)
{
    // An integer and a double are one kind here, so a volume of 1 may replace 0.8.
    const auto isNumber = [](const DefaultsValue& value) {
        return std::holds_alternative<qint64>(value) || std::holds_alternative<double>(value);
    };
    const auto sameKind = [&](const DefaultsValue& a, const DefaultsValue& b) {
        return a.index() == b.index() || (isNumber(a) && isNumber(b));
    };
    for (const QString& key : persistedKeys()) {
        const auto incoming = values.constFind(key);
        // Entries in `values` that are not setting keys are never visited, since the loop walks
        // persistedKeys.
        if (keysNotImported().contains(key) || incoming == values.cend()) {
            continue;
        }
        const auto stored = m_defaults.value(key);
        // With nothing stored, any kind is written and read later falls back to the default if it
        // does not fit; a stored bool against an incoming integer differs in kind and is skipped.
        if (stored && !sameKind(*stored, incoming->defaultsValue())) {
            continue;
        }
        m_defaults.setValue(key, incoming->defaultsValue());
    }
    // Runs after every key is written, so the fresh object in reload reads the whole import at
    // once.
    reload();
}

void AppSettings::reload()
{
    // The fresh object repairs what needs repair and writes it back; it has no callbacks.
    const AppSettings fresh(m_defaults);
    // Example: an imported volume of 1.5 is repaired to 0.6 by the fresh object, which writes it;
    // if this object already holds 0.6, sameValue matches and nothing is set or signalled.
    for (std::size_t i = 0; i < settingCount; ++i) {
        if (!sameValue(m_values[i], fresh.m_values[i])) {
            set(static_cast<Setting>(i), fresh.m_values[i]);
        }
    }
}

void AppSettings::read()
{
    // Reading never writes: a key with nothing stored stays unstored, and a value of another
    // kind gives the default.
    for (std::size_t i = 0; i < settingCount; ++i) {
        const Row& row = table()[i];
        // Starts from the default, so every failed read below leaves the default in place.
        m_values[i] = row.fallback;
        const auto stored = m_defaults.value(row.key);
        if (!stored) {
            continue;
        }
        switch (row.kind) {
        case Kind::integer:
            if (const auto integer = readInteger(*stored)) {
                // A stored double of 25.0 loads as 25, while 25.5 keeps the default.
                m_values[i] = *integer;
            }
            break;
        case Kind::number:
            if (const auto number = readNumber(*stored)) {
                m_values[i] = *number;
            }
            break;
        case Kind::option:
            if (const auto* text = std::get_if<QString>(&*stored)) {
                // An option must be stored as text; a stored integer, or text that matches no
                // case, keeps the default.
                if (const auto position = row.codec->position(*text)) {
                    m_values[i] = *position;
                }
            }
            break;
        case Kind::flag:
        case Kind::text:
        case Kind::list:
            // Flags, texts and lists take the stored value only when it is exactly that
            // alternative, so a stored integer 1 is not read as true.
            if (stored->index() == row.fallback.index()) {
                m_values[i] = *stored;
            }
            break;
        }
    }
}

namespace {

// The value a repair rule makes of a value read at start-up, or none when it needs none.
std::optional<DefaultsValue> repairedValue(Repair repair, const DefaultsValue& value,
                                           const DefaultsValue& fallback, qint64 low, qint64 high)
{
    switch (repair) {
    case Repair::none:
        return std::nullopt;
    case Repair::clamp: {
        // read leaves only qint64 values in integer rows, which is what std::get needs here.
        const qint64 integer = std::get<qint64>(value);
        // With a range of 0...6, a stored dayStartHour of 9 becomes 6; a stored 3 gives none, and
        // nothing is written.
        const qint64 clamped = std::clamp(integer, low, high);
        return clamped != integer ? std::optional<DefaultsValue>(clamped) : std::nullopt;
    }
    case Repair::symbol: {
        const QString& name = std::get<QString>(value);
        // An empty name is left as it is; any other name stays only if PhaseSymbol::isChoice
        // accepts it.
        return !name.isEmpty() && !PhaseSymbol::isChoice(name)
                   ? std::optional<DefaultsValue>(fallback)
                   : std::nullopt;
    }
    case Repair::unitInterval: {
        const double number = std::get<double>(value);
        // A stored 1.5 or -0.1 becomes the default, while exactly 0 and 1 stay; NaN needs its own
        // test because every comparison with it is false.
        return std::isnan(number) || number < 0 || number > 1
                   ? std::optional<DefaultsValue>(fallback)
                   : std::nullopt;
    }
    case Repair::characterLimit: {
        const QString& text = std::get<QString>(value);
        // Counts characters with TextRules, so a 310-character link is cut to its first 300.
        return TextRules::characterCount(text) > high
                   ? std::optional<DefaultsValue>(TextRules::leftCharacters(text, high))
                   : std::nullopt;
    }
    case Repair::appIDs: {
        const QStringList& apps = std::get<QStringList>(value);
        QStringList kept;
        for (const QString& app : apps) {
            const qsizetype length = TextRules::characterCount(app);
            // Empty ids and ids over 255 characters are dropped before repeats are, so a dropped
            // id never takes one of the 200 places.
            if (length >= 1 && length <= appIdentifierLimit) {
                kept.append(app);
            }
        }
        kept = firstDistinct(kept, distractingLimit);
        // Gives a repair only when filtering changed the list, so a valid list is not rewritten at
        // start-up.
        return kept != apps ? std::optional<DefaultsValue>(kept) : std::nullopt;
    }
    case Repair::siteRules: {
        // Normalized before repeats are dropped, so two forms of one site count as one.
        const QStringList& sites = std::get<QStringList>(value);
        QStringList kept;
        for (const QString& site : sites) {
            // Sites that SiteRule::normalize rejects are dropped and the others are kept in
            // normalized form, so a list with no invalid entry can still be rewritten.
            if (const auto rule = SiteRule::normalize(site)) {
                kept.append(*rule);
            }
        }
        kept = firstDistinct(kept, distractingLimit);
        return kept != sites ? std::optional<DefaultsValue>(kept) : std::nullopt;
    }
    }
    // Reached only for a Repair value outside the cases listed above.
    return std::nullopt;
}

} // namespace

void AppSettings::sanitize()
{
    for (std::size_t i = 0; i < settingCount; ++i) {
        const Row& row = table()[i];
        // Only settings that need a repair are written, so a key with nothing stored, holding its
        // default, stays unstored.
        if (auto repaired =
                repairedValue(row.repair, m_values[i], row.fallback, row.low, row.high)) {
            set(row.setting, std::move(*repaired));
        }
    }
}

void AppSettings::set(Setting setting, DefaultsValue value)
{
    const Row& row = table()[static_cast<std::size_t>(setting)];
    DefaultsValue& field = m_values[static_cast<std::size_t>(setting)];
    // Compared before the overwrite; the key is written and the callback runs even when nothing
    // changed.
    const bool differs = !sameValue(field, value);
    field = std::move(value);
    // Options are written as the codec's raw text, so the defaults hold names while m_values holds
    // positions.
    m_defaults.setValue(row.key, row.kind == Kind::option
                                     ? DefaultsValue(row.codec->rawText(std::get<qint64>(field)))
                                     : field);
    // Both the member pointer and the function it points at must be set; during construction, and
    // in reload's fresh object, every function is empty.
    if (row.callback && this->*row.callback) {
        (this->*row.callback)();
    }
    if (differs) {
        // emit expands to nothing, so this calls the signal through its member pointer.
        emit(this->*row.changed)();
    }
}

TimerConfig AppSettings::timerConfig() const
{
    // The three minute counts widen to double; the session count and the two flags pass as they
    // are.
    return TimerConfig{
        static_cast<double>(focusMinutes()),
        static_cast<double>(shortBreakMinutes()),
        static_cast<double>(longBreakMinutes()),
        sessionsBeforeLongBreak(),
        autoStartBreaks(),
        autoStartFocus(),
    };
}

QSet<QString> AppSettings::distractingSet() const
{
    // QSet drops only exact duplicates, so two ids that are equal only canonically both stay.
    QSet<QString> ids(distractingApps().cbegin(), distractingApps().cend());
    for (const QString& rule : distractingSites()) {
        ids.insert(AppUsage::siteID(rule));
    }
    return ids;
}

std::optional<DurationPreset> AppSettings::activePreset() const
{
    return DurationPreset::matching(focusMinutes(), shortBreakMinutes(), longBreakMinutes());
}

void AppSettings::setMinutes(qint64 minutes, Phase phase)
{
    // Clamped here because set never clamps: a focus length below the range becomes the range's
    // lower end.
    const auto range = DurationPreset::range(phase);
    const qint64 clamped = std::clamp(minutes, range.lower, range.upper);
    // Each phase goes through its public setter, so its signal fires as for any other set.
    switch (phase) {
    case Phase::focus:
        setFocusMinutes(clamped);
        return;
    case Phase::shortBreak:
        setShortBreakMinutes(clamped);
        return;
    case Phase::longBreak:
        setLongBreakMinutes(clamped);
        return;
    }
}

void AppSettings::apply(const DurationPreset& preset)
{
    // Three separate sets, so between them listeners can see a mix of old and new lengths, and
    // activePreset can match the preset only after the third.
    setMinutes(preset.focusMinutes, Phase::focus);
    setMinutes(preset.shortBreakMinutes, Phase::shortBreak);
    setMinutes(preset.longBreakMinutes, Phase::longBreak);
}

} // namespace pendril
