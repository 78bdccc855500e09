#include "SettingsOptions.h"

namespace pendril {

namespace {

template <typename Option, std::size_t count>
std::optional<Option> findCase(const std::array<Option, count>& all, QStringView text)
{
    for (const Option option : all) {
        if (text == rawValue(option)) {
            return option;
        }
    }
    return std::nullopt;
}

} // namespace

QString rawValue(TimerStyle option)
{
    switch (option) {
    case TimerStyle::ring:
        return QStringLiteral("ring");
    case TimerStyle::bar:
        return QStringLiteral("bar");
    case TimerStyle::minimal:
        return QStringLiteral("minimal");
    }
    return {};
}

QString rawValue(MenuBarDisplay option)
{
    switch (option) {
    case MenuBarDisplay::iconAndTime:
        return QStringLiteral("iconAndTime");
    case MenuBarDisplay::iconOnly:
        return QStringLiteral("iconOnly");
    case MenuBarDisplay::timeOnly:
        return QStringLiteral("timeOnly");
    }
    return {};
}

QString rawValue(AppearanceMode option)
{
    switch (option) {
    case AppearanceMode::system:
        return QStringLiteral("system");
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    }
    return {};
}

QString rawValue(GlassLevel option)
{
    switch (option) {
    case GlassLevel::off:
        return QStringLiteral("off");
    case GlassLevel::low:
        return QStringLiteral("low");
    case GlassLevel::medium:
        return QStringLiteral("medium");
    case GlassLevel::high:
        return QStringLiteral("high");
    }
    return {};
}

QString rawValue(MusicSource option)
{
    switch (option) {
    case MusicSource::ambient:
        return QStringLiteral("ambient");
    case MusicSource::appleMusic:
        return QStringLiteral("appleMusic");
    case MusicSource::spotify:
        return QStringLiteral("spotify");
    case MusicSource::none:
        return QStringLiteral("none");
    }
    return {};
}

QString rawValue(AmbientSound option)
{
    switch (option) {
    case AmbientSound::rain:
        return QStringLiteral("rain");
    case AmbientSound::white:
        return QStringLiteral("white");
    case AmbientSound::pink:
        return QStringLiteral("pink");
    case AmbientSound::brown:
        return QStringLiteral("brown");
    }
    return {};
}

QString rawValue(FocusGuardMode option)
{
    switch (option) {
    case FocusGuardMode::off:
        return QStringLiteral("off");
    case FocusGuardMode::track:
        return QStringLiteral("track");
    case FocusGuardMode::nudge:
        return QStringLiteral("nudge");
    case FocusGuardMode::hide:
        return QStringLiteral("hide");
    }
    return {};
}

template <> std::optional<TimerStyle> optionFromRawValue<TimerStyle>(QStringView text)
{
    return findCase(allTimerStyles, text);
}

template <> std::optional<MenuBarDisplay> optionFromRawValue<MenuBarDisplay>(QStringView text)
{
    return findCase(allMenuBarDisplays, text);
}

template <> std::optional<AppearanceMode> optionFromRawValue<AppearanceMode>(QStringView text)
{
    return findCase(allAppearanceModes, text);
}

template <> std::optional<GlassLevel> optionFromRawValue<GlassLevel>(QStringView text)
{
    return findCase(allGlassLevels, text);
}

template <> std::optional<MusicSource> optionFromRawValue<MusicSource>(QStringView text)
{
    return findCase(allMusicSources, text);
}

template <> std::optional<AmbientSound> optionFromRawValue<AmbientSound>(QStringView text)
{
    return findCase(allAmbientSounds, text);
}

template <> std::optional<FocusGuardMode> optionFromRawValue<FocusGuardMode>(QStringView text)
{
    return findCase(allFocusGuardModes, text);
}

bool reactsToDrift(FocusGuardMode mode)
{
    return mode == FocusGuardMode::nudge || mode == FocusGuardMode::hide;
}

} // namespace pendril
