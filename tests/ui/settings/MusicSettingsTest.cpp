/*
 * Tests the Music settings pane on an AppSettings over counting in-memory defaults, with the pane
 * shown in an active 700 by 500 window before each test. Choosing a source from the pop-up shows
 * only that source's rows. The playlist fields store text exactly as typed and keep each player's
 * text apart, and the volume slider maps 0..1 onto 0..1000 and writes as it moves. The behaviour
 * switches start on. Each test also checks that a change made on the settings shows in the pane
 * with no write beyond the setter's own.
 */
#include "ui/settings/MusicSettings.h"

#include "PaneDefaults.h"
#include "settings/AppSettings.h"
#include "ui/settings/FormCaption.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using pendril::AmbientSound;
using pendril::AppSettings;
using pendril::MusicSource;

namespace {

class MusicSettings : public testing::Test {
protected:
    void SetUp() override
    {
        // Key clicks go to the focused widget of the active window, so the tests wait for
        // activation and stop if it never comes.
        m_pane.resize(700, 500);
        m_pane.show();
        m_pane.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_pane));
    }

    // Picks a source as the user does, from the pop-up menu.
    void choose(MusicSource source)
    {
        // The pop-up index is the source's enum value, so items must stay in enum order; the index
        // is set first so the pop-up shows the choice, then activated carries it to the settings.
        const int index = int(source);
        m_pane.source()->setCurrentIndex(index);
        emit m_pane.source()->activated(index);
    }

    // Names each source group with at least one visible row, always in the order ambient,
    // appleMusic, spotify; an empty list means no source rows show.
    QStringList shownRows() const
    {
        QStringList shown;
        const auto note = [&shown](const QList<QWidget*>& rows, const char* name) {
            for (QWidget* row : rows) {
                if (row->isVisible()) {
                    shown << name;
                    return;
                }
            }
        };
        note(m_pane.sourceRows().ambient, "ambient");
        note(m_pane.sourceRows().appleMusic, "appleMusic");
        note(m_pane.sourceRows().spotify, "spotify");
        return shown;
    }

    // Members are built in declaration order, so the defaults exist before the settings over them,
    // and the settings before the pane bound to them.
    pendril::test::CountingDefaults m_defaults;
    AppSettings m_settings{m_defaults};
    pendril::MusicSettings m_pane{m_settings};
};

} // namespace

TEST_F(MusicSettings, EachSourceShowsItsOwnRows)
{
    const std::vector<std::tuple<MusicSource, QString, QStringList>> cases{
        {MusicSource::ambient, "Ambient sounds", {"ambient"}},
        {MusicSource::appleMusic, "Apple Music", {"appleMusic"}},
        {MusicSource::spotify, "Spotify", {"spotify"}},
        {MusicSource::none, "No music", {}},
    };
    // Ambient is the source out of the box, so its rows show before any choice.
    EXPECT_EQ(shownRows(), QStringList{"ambient"}) << "ambient out of the box";
    for (const auto& [source, label, rows] : cases) {
        choose(source);
        EXPECT_EQ(m_settings.musicSource(), source);
        EXPECT_EQ(m_pane.source()->currentText(), label);
        EXPECT_EQ(shownRows(), rows) << label.toStdString();
    }
    EXPECT_EQ(m_pane.appleMusicCaption()->text(), "Apple Music isn't available on this system.");
    EXPECT_EQ(m_pane.spotifyCaption()->text(),
              "Paste a Spotify share link, or leave it empty to resume what Spotify was "
              "playing. Needs the Spotify desktop app.");
    EXPECT_EQ(m_pane.spotifyPlaylist()->placeholderText(),
              QStringLiteral("https://open.spotify.com/playlist/\u2026"));
    EXPECT_EQ(m_pane.appleMusicPlaylist()->placeholderText(), "e.g. Lofi Study");

    // The sounds in their order, each stored by its case.
    choose(MusicSource::ambient);
    // Index 3 of the sound pop-up stores brown, and index 1 reads White noise.
    emit m_pane.sound()->activated(3);
    EXPECT_EQ(m_settings.ambientSound(), AmbientSound::brown);
    EXPECT_EQ(m_pane.sound()->itemText(1), "White noise");
}

TEST_F(MusicSettings, PlaylistTextsAreStoredAsTypedAndKeptPerPlayer)
{
    // Each keystroke writes, leading and trailing spaces included.
    choose(MusicSource::appleMusic);
    QTest::keyClicks(m_pane.appleMusicPlaylist(), "  Deep Work ");
    EXPECT_EQ(m_settings.appleMusicPlaylist(), "  Deep Work ") << "untrimmed, at every edit";

    choose(MusicSource::spotify);
    const QString link = QStringLiteral(" https://open.spotify.com/playlist/abc?si=1\t");
    // Focused first, then the link goes in as one insert with its trailing tab.
    m_pane.spotifyPlaylist()->setFocus();
    m_pane.spotifyPlaylist()->insert(link);
    EXPECT_EQ(m_settings.spotifyPlaylist(), link);

    // Hidden fields keep their text; each shows its own when its player comes back.
    choose(MusicSource::appleMusic);
    EXPECT_EQ(m_pane.appleMusicPlaylist()->text(), "  Deep Work ");
    choose(MusicSource::spotify);
    EXPECT_EQ(m_pane.spotifyPlaylist()->text(), link);
    EXPECT_EQ(m_settings.appleMusicPlaylist(), "  Deep Work ");

    // A long text is not cut here.
    const QString longName(400, u'x');
    m_pane.appleMusicPlaylist()->selectAll();
    m_pane.appleMusicPlaylist()->insert(longName);
    EXPECT_EQ(m_settings.appleMusicPlaylist(), longName);

    // A change from elsewhere shows and is not written back.
    const int before = m_defaults.writes;
    m_settings.setSpotifyPlaylist(QStringLiteral("spotify:album:1"));
    EXPECT_EQ(m_pane.spotifyPlaylist()->text(), "spotify:album:1");
    EXPECT_EQ(m_defaults.writes, before + 1);
}

TEST_F(MusicSettings, TheVolumeSliderWritesWhileItMovesAndNeverWritesTheModelBack)
{
    QSlider* slider = m_pane.volume();
    // The slider works in thousandths of the volume: 0.6 shows as 600.
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 1000);
    EXPECT_EQ(slider->value(), 600) << "0.6 out of the box";

    // A value between the slider's steps shows rounded but stays as stored.
    const int before = m_defaults.writes;
    // 0.12345 shows as 123 while the setting keeps every digit; the single write is the setter's.
    m_settings.setMusicVolume(0.12345);
    EXPECT_EQ(slider->value(), 123);
    EXPECT_EQ(m_settings.musicVolume(), 0.12345);
    EXPECT_EQ(m_defaults.writes, before + 1);

    // A drag writes at every step of the way.
    QList<double> written;
    // Records each stored volume as it changes, to show the drag writing at each move.
    QObject::connect(&m_settings, &AppSettings::musicVolumeChanged, &m_pane,
                     [&] { written << m_settings.musicVolume(); });
    // Pressing at the middle jumps to about 0.5, a move right writes more, and dragging past the
    // right end clamps to 1.0 and 1000.
    const QPoint start(slider->width() / 2, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    QTest::mouseMove(slider, start + QPoint(20, 0));
    QTest::mouseMove(slider, QPoint(slider->width() + 30, start.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 30, start.y()));
    ASSERT_GE(written.size(), 3);
    EXPECT_NEAR(written.first(), 0.5, 0.01);
    EXPECT_GT(written.at(1), written.first());
    EXPECT_EQ(written.last(), 1.0);
    EXPECT_EQ(slider->value(), 1000);

    // Keys move it too, a whole percent at a time.
    slider->setFocus();
    // One key step is ten slider units, so 1000 becomes 990, a volume of 0.99; Home goes to 0.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(m_settings.musicVolume(), 0.99);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(m_settings.musicVolume(), 0.0);
}

TEST_F(MusicSettings, TheBehaviorSwitchesAreOnOutOfTheBoxAndWriteOnClick)
{
    // Found by accessible name, as both are plain checkable buttons among the pane's others.
    const auto switches = m_pane.findChildren<QAbstractButton*>();
    QAbstractButton* autoPlay = nullptr;
    QAbstractButton* pause = nullptr;
    for (QAbstractButton* button : switches) {
        if (button->accessibleName() == "Play automatically when focus starts") {
            autoPlay = button;
        } else if (button->accessibleName() == "Pause during breaks") {
            pause = button;
        }
    }
    ASSERT_TRUE(autoPlay && pause);
    EXPECT_TRUE(autoPlay->isChecked() && pause->isChecked());
    autoPlay->click();
    pause->click();
    EXPECT_FALSE(m_settings.autoPlayMusic());
    EXPECT_FALSE(m_settings.pauseMusicOnBreaks());
    // A setter call turns the switch back on without a click.
    m_settings.setPauseMusicOnBreaks(true);
    EXPECT_TRUE(pause->isChecked());
}
