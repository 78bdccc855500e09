#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace pendril {

// The settings that choose among a few fixed options. Each option is stored as its case name,
// which also travels in backups, so the raw texts never change.

enum class TimerStyle { ring, bar, minimal };
enum class MenuBarDisplay { iconAndTime, iconOnly, timeOnly };
enum class AppearanceMode { system, light, dark };
enum class GlassLevel { off, low, medium, high };
enum class MusicSource { ambient, appleMusic, spotify, none };
// The noise synthesizer takes the case's position (rain 0 to brown 3) as its noise kind.
enum class AmbientSound { rain, white, pink, brown };
enum class FocusGuardMode { off, track, nudge, hide };

inline constexpr std::array allTimerStyles{TimerStyle::ring, TimerStyle::bar, TimerStyle::minimal};
inline constexpr std::array allMenuBarDisplays{MenuBarDisplay::iconAndTime,
                                               MenuBarDisplay::iconOnly, MenuBarDisplay::timeOnly};
inline constexpr std::array allAppearanceModes{AppearanceMode::system, AppearanceMode::light,
                                               AppearanceMode::dark};
inline constexpr std::array allGlassLevels{GlassLevel::off, GlassLevel::low, GlassLevel::medium,
                                           GlassLevel::high};
inline constexpr std::array allMusicSources{MusicSource::ambient, MusicSource::appleMusic,
                                            MusicSource::spotify, MusicSource::none};
inline constexpr std::array allAmbientSounds{AmbientSound::rain, AmbientSound::white,
                                             AmbientSound::pink, AmbientSound::brown};
inline constexpr std::array allFocusGuardModes{FocusGuardMode::off, FocusGuardMode::track,
                                               FocusGuardMode::nudge, FocusGuardMode::hide};

// The stored text: the case name exactly.
QString rawValue(TimerStyle option);
QString rawValue(MenuBarDisplay option);
QString rawValue(AppearanceMode option);
QString rawValue(GlassLevel option);
QString rawValue(MusicSource option);
QString rawValue(AmbientSound option);
QString rawValue(FocusGuardMode option);

// The case of `Option` whose raw value is exactly the text (case-sensitive, untrimmed), or none.
template <typename Option> std::optional<Option> optionFromRawValue(QStringView text);

template <> std::optional<TimerStyle> optionFromRawValue<TimerStyle>(QStringView text);
template <> std::optional<MenuBarDisplay> optionFromRawValue<MenuBarDisplay>(QStringView text);
template <> std::optional<AppearanceMode> optionFromRawValue<AppearanceMode>(QStringView text);
template <> std::optional<GlassLevel> optionFromRawValue<GlassLevel>(QStringView text);
template <> std::optional<MusicSource> optionFromRawValue<MusicSource>(QStringView text);
template <> std::optional<AmbientSound> optionFromRawValue<AmbientSound>(QStringView text);
template <> std::optional<FocusGuardMode> optionFromRawValue<FocusGuardMode>(QStringView text);

// The modes that act on a drift (and so need notification permission): nudge and hide. Track
// watches and records but does not react.
bool reactsToDrift(FocusGuardMode mode);

} // namespace pendril
