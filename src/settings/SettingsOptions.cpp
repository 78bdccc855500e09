/*
 * Converts each settings option enum to and from its stored text through one table per type,
 * indexed by the case's underlying value. rawText takes the entry at the case's position, and
 * fromRawText scans the table for an exact match and casts the index back to the case. A
 * static_assert checks at compile time that each table's length equals its all-list's and that the
 * list holds its cases in order from 0, so position and text stay paired. The public overloads and
 * specializations only forward to these two templates.
 */
#include "SettingsOptions.h"

namespace pendril {

namespace {

// One table per option: the raw texts in case order, so a case's position finds its text.
constexpr auto rawNames(TimerStyle)
{
    return std::array{"ring", "bar", "minimal"};
}
constexpr auto rawNames(MenuBarDisplay)
{
    return std::array{"iconAndTime", "iconOnly", "timeOnly"};
}
constexpr auto rawNames(AppearanceMode)
{
    return std::array{"system", "light", "dark"};
}
constexpr auto rawNames(GlassLevel)
{
    return std::array{"off", "low", "medium", "high"};
}
constexpr auto rawNames(MusicSource)
{
    return std::array{"ambient", "appleMusic", "spotify", "none"};
}
constexpr auto rawNames(AmbientSound)
{
    return std::array{"rain", "white", "pink", "brown"};
}
constexpr auto rawNames(FocusGuardMode)
{
    return std::array{"off", "track", "nudge", "hide"};
}

// Each table must name every case of its `all` list, in the same order.
template <typename Option, std::size_t count>
constexpr bool tableMatches(const std::array<Option, count>& all)
{
    // A missing or extra text fails here; for example, four texts for the three timer styles gives
    // 4 != 3.
    if (rawNames(Option{}).size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // A reordered or repeated case fails here, since both conversions rely on a case's value
        // being its position.
        if (static_cast<std::size_t>(all[i]) != i) {
            return false;
        }
    }
    return true;
}
// If any of the seven tables disagrees with its list, the build stops here.
static_assert(tableMatches(allTimerStyles) && tableMatches(allMenuBarDisplays) &&
              tableMatches(allAppearanceModes) && tableMatches(allGlassLevels) &&
              tableMatches(allMusicSources) && tableMatches(allAmbientSounds) &&
              tableMatches(allFocusGuardModes));

template <typename Option> QString rawText(Option option)
{
    // The argument only picks the overload by type; the value-initialized case is never read.
    constexpr auto names = rawNames(Option{});
    const auto index = static_cast<std::size_t>(option);
    // A value outside the table, such as one cast from an out-of-range integer, gives an empty
    // string instead of reading past the array. For example, GlassLevel::high is 3, which gives
    // "high".
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

template <typename Option> std::optional<Option> fromRawText(QStringView text)
{
    constexpr auto names = rawNames(Option{});
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first exact match wins: "nudge" matches index 2 and gives FocusGuardMode::nudge,
        // while "Nudge" gives none.
        if (text == QLatin1StringView(names[i])) {
            return static_cast<Option>(i);
        }
    }
    return std::nullopt;
}

} // namespace

QString rawValue(TimerStyle option)
{
    return rawText(option);
}

QString rawValue(MenuBarDisplay option)
{
    return rawText(option);
}

QString rawValue(AppearanceMode option)
{
    return rawText(option);
}

QString rawValue(GlassLevel option)
{
    return rawText(option);
}

QString rawValue(MusicSource option)
{
    return rawText(option);
}

QString rawValue(AmbientSound option)
{
    return rawText(option);
}

QString rawValue(FocusGuardMode option)
{
    return rawText(option);
}

template <> std::optional<TimerStyle> optionFromRawValue<TimerStyle>(QStringView text)
{
    return fromRawText<TimerStyle>(text);
}

template <> std::optional<MenuBarDisplay> optionFromRawValue<MenuBarDisplay>(QStringView text)
{
    return fromRawText<MenuBarDisplay>(text);
}

template <> std::optional<AppearanceMode> optionFromRawValue<AppearanceMode>(QStringView text)
{
    return fromRawText<AppearanceMode>(text);
}

template <> std::optional<GlassLevel> optionFromRawValue<GlassLevel>(QStringView text)
{
    return fromRawText<GlassLevel>(text);
}

template <> std::optional<MusicSource> optionFromRawValue<MusicSource>(QStringView text)
{
    return fromRawText<MusicSource>(text);
}

template <> std::optional<AmbientSound> optionFromRawValue<AmbientSound>(QStringView text)
{
    return fromRawText<AmbientSound>(text);
}

template <> std::optional<FocusGuardMode> optionFromRawValue<FocusGuardMode>(QStringView text)
{
    return fromRawText<FocusGuardMode>(text);
}

bool reactsToDrift(FocusGuardMode mode)
{
    // Off and track give false.
    return mode == FocusGuardMode::nudge || mode == FocusGuardMode::hide;
}

} // namespace pendril
