// Starting points for the Timer and Music panes beyond a new user's: settings as a user who has
// made the panes their own would have them. --set still changes any one of them.

#include "ViewRegistry.h"

namespace pendril::viewshot {

void registerSettingsPaneViews(ViewRegistry& registry)
{
    // Lengths that match no preset, the bar style over a long cycle, one symbol left out.
    registry.addPaneFixture({QStringLiteral("custom-timer"), [](PaneSetup& setup) {
                                 setup.settings << QStringLiteral("focusMinutes=40")
                                                << QStringLiteral("shortBreakMinutes=8")
                                                << QStringLiteral("longBreakMinutes=20")
                                                << QStringLiteral("sessionsBeforeLongBreak=6")
                                                << QStringLiteral("timerStyle=bar")
                                                << QStringLiteral("focusSymbol=flame")
                                                << QStringLiteral("breakSymbol=")
                                                << QStringLiteral("autoStartFocus=true");
                             }});
    // Both players' playlists filled in, a quieter brown noise, Spotify chosen.
    registry.addPaneFixture(
        {QStringLiteral("playlists"), [](PaneSetup& setup) {
             setup.settings
                 << QStringLiteral("musicSource=spotify")
                 << QStringLiteral(
                        "spotifyPlaylist=https://open.spotify.com/playlist/37i9dQZF1DX8Uebhn9wzrS")
                 << QStringLiteral("appleMusicPlaylist=Lofi Study")
                 << QStringLiteral("ambientSound=brown") << QStringLiteral("musicVolume=0.35")
                 << QStringLiteral("pauseMusicOnBreaks=false");
         }});
}

} // namespace pendril::viewshot
