/*
 * Tests the popover's music row. It checks how the chosen source and ambient sound appear in the
 * row's icon, title, menu checks, volume slider and buttons, and which settings keys each menu
 * choice or slider move writes. RowFixture builds a services model whose defaults store records
 * every key written, so a test can call clearWrites() and then check exactly which keys an action
 * writes and in what order. Hover, keyboard focus and playback each make the slider visible, and
 * hiding the row drops hover and stops the pulse. Other tests cover a failing sound output, what a
 * screen reader sees, and where the menu heading is drawn.
 */
#include "ui/popover/MusicRow.h"

#include "ServicesModel.h"
#include "core/base/Log.h"
#include "music/MusicController.h"
#include "tasks/TaskViewsFixture.h"
#include "ui/look/IconButton.h"
#include "ui/look/LookStyle.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QSlider>
#include <QTest>

using namespace pendril;

namespace {

// Notes every settings key written, in order.
class RecordingDefaults : public test::MemoryDefaults {
public:
    // Every key passed to setValue, in call order and with repeats; nothing removes entries except
    // clearWrites().
    QStringList writes;
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        writes << key;
        // Forwarding to the memory store keeps the value readable through the settings, so
        // recording never changes what the model sees.
        MemoryDefaults::setValue(key, value);
    }
};

struct RowFixture {
    // Declared before f because members are built in declaration order: f's constructor lambda
    // must find this store already made to hand it to the harness.
    std::shared_ptr<RecordingDefaults> defaults = std::make_shared<RecordingDefaults>();
    test::ServicesModel f;
    MusicRow row;

    // The default of false means the one-of-the-players-is-missing case is the normal state for
    // these tests.
    explicit RowFixture(bool appleMusicInstalled = false)
        : f([this](test::ModelHarness& h) { h.defaults = defaults; }, appleMusicInstalled)
        , row(*f.model)
    {
        // Gives the row a real size, so clicks and visibility checks have a geometry even without
        // a layout around it.
        row.resize(row.sizeHint());
    }

    AppSettings& settings() { return f.model->settings(); }
    MusicController& music() { return *f.model->music(); }
    QStringList musicWrites() const
    {
        QStringList out;
        for (const QString& key : defaults->writes) {
            // Keeps keys that start with "music" (such as musicSource and musicVolume) plus
            // ambientSound, so writes to unrelated settings never upset the expected lists.
            if (key.startsWith(QStringLiteral("music")) || key == QStringLiteral("ambientSound")) {
                out << key;
            }
        }
        return out;
    }
    void clearWrites() { defaults->writes.clear(); }
};

// Texts of the checked ambient actions, in menu order. The list is empty whenever a non-ambient
// source is chosen, as the table below expects.
QStringList checkedAmbient(const MusicRow& row)
{
    QStringList out;
    for (QAction* action : row.ambientActions()) {
        if (action->isChecked()) {
            out << action->text();
        }
    }
    return out;
}

} // namespace

TEST(MusicRow, ShowsEachSourceWithItsMarksAndControls)
{
    RowFixture r;
    r.row.show();
    // One row per source. Each row sets a sound and a source, then lists the expected icon and
    // title, the checked ambient item, the texts of the source actions that carry a checkmark icon
    // (joined with commas), and whether the slider, the open button and the sound button show or
    // work.
    const struct {
        MusicSource source;
        AmbientSound sound;
        const char* icon;
        const char* title;
        QStringList checkedAmbient;
        const char* checkmark;
        bool slider;
        bool open;
        bool soundEnabled;
    } cases[] = {
        {MusicSource::ambient,
         AmbientSound::rain,
         "cloud.rain",
         "Rain",
         {"Rain"},
         "",
         true,
         false,
         true},
        {MusicSource::ambient,
         AmbientSound::brown,
         "waveform",
         "Brown noise",
         {"Brown noise"},
         "",
         true,
         false,
         true},
        {MusicSource::appleMusic,
         AmbientSound::rain,
         "music.note",
         "Apple Music",
         {},
         "Apple Music",
         false,
         true,
         true},
        {MusicSource::spotify,
         AmbientSound::pink,
         "music.note",
         "Spotify",
         {},
         "Spotify",
         false,
         true,
         true},
        {MusicSource::none,
         AmbientSound::rain,
         "speaker.slash",
         "No music",
         {},
         "No music",
         false,
         false,
         false},
    };
    for (const auto& c : cases) {
        // The sound is set even for non-ambient sources, which proves the title and checks ignore
        // it there (for example, pink noise under the player source still shows only that player).
        r.settings().setAmbientSound(c.sound);
        r.settings().setMusicSource(c.source);
        EXPECT_EQ(r.row.sourceIcon(), c.icon) << c.title;
        EXPECT_EQ(r.row.sourceTitle(), c.title);
        EXPECT_EQ(checkedAmbient(r.row), c.checkedAmbient) << c.title;
        QStringList marked;
        // Only the three non-ambient source actions are read here; ambient choices are read
        // through checkedAmbient.
        for (QAction* action : {r.row.apple(), r.row.spotify(), r.row.none()}) {
            // The mark is taken from the icon, not from isChecked: a non-null icon is the visible
            // checkmark.
            if (!action->icon().isNull()) {
                marked << action->text();
            }
            // Checked too, for a screen reader.
            EXPECT_EQ(action->isChecked(), !action->icon().isNull())
                << action->text().toStdString();
        }
        // For example, the "No music" row marks only that action and yields "No music", while both
        // ambient rows yield an empty string.
        EXPECT_EQ(marked.join(","), c.checkmark) << c.title;
        // Only the ambient source shows the slider, only the outside players show the open button,
        // and only "No music" disables the sound button.
        EXPECT_EQ(r.row.volume()->isVisible(), c.slider) << c.title;
        EXPECT_EQ(r.row.openButton()->isVisible(), c.open) << c.title;
        EXPECT_EQ(r.row.soundButton()->isEnabled(), c.soundEnabled) << c.title;
        // Nothing plays during this loop, so the sound button keeps its "off" symbol and tooltip
        // for every source.
        EXPECT_EQ(r.row.soundButton()->symbol(), "speaker.slash");
        EXPECT_EQ(r.row.soundButton()->toolTip(), "Turn sound on");
    }
    // The open button's tooltip names whichever player is chosen.
    r.settings().setMusicSource(MusicSource::appleMusic);
    EXPECT_EQ(r.row.openButton()->toolTip(), "Open Apple Music");
    r.settings().setMusicSource(MusicSource::spotify);
    EXPECT_EQ(r.row.openButton()->toolTip(), "Open Spotify");
}

TEST(MusicRow, MenuWritesTheSoundThenTheSourceEvenWhenCurrent)
{
    RowFixture r;
    // Start from an outside player so that picking an ambient sound also has to switch the source.
    r.settings().setMusicSource(MusicSource::spotify);
    r.clearWrites();
    // Index 2 of ambientActions is the third ambient choice, pink noise.
    r.row.ambientActions()[2]->trigger(); // Pink noise
    // Order is checked too: the sound is written before the source.
    EXPECT_EQ(r.musicWrites(), (QStringList{"ambientSound", "musicSource"}));
    EXPECT_EQ(r.settings().ambientSound(), AmbientSound::pink);
    EXPECT_EQ(r.settings().musicSource(), MusicSource::ambient);
    EXPECT_EQ(r.row.sourceTitle(), "Pink noise");
    EXPECT_EQ(r.row.sourceIcon(), "waveform");
    // isVisible needs a shown row, so the row is shown only now.
    r.row.show();
    EXPECT_TRUE(r.row.volume()->isVisible());
    EXPECT_FALSE(r.row.openButton()->isVisible());

    // Already current: both written again.
    r.clearWrites();
    // Both keys are written again even though the values are unchanged.
    r.row.ambientActions()[2]->trigger();
    EXPECT_EQ(r.musicWrites(), (QStringList{"ambientSound", "musicSource"}));

    r.clearWrites();
    r.row.none()->trigger();
    // Choosing a source that has no sound writes the source alone; ambientSound is left as it was.
    EXPECT_EQ(r.musicWrites(), (QStringList{"musicSource"}));
    EXPECT_EQ(r.settings().musicSource(), MusicSource::none);
}

TEST(MusicRow, TheKeyboardsRingShowsTheVolumeAsThePointerDoes)
{
    // A parent window shown active lets keyboard focus really land on the slider.
    QWidget window;
    RowFixture r;
    r.row.setParent(&window);
    ASSERT_TRUE(test::showActive(window));
    // A leave event first clears any hover, so the opacity starts at 0 wherever the pointer
    // happens to be.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&r.row, &leave);
    ASSERT_EQ(r.row.volumeOpacity(), 0);
    // Tab focus draws a focus ring, so the slider must be visible for the ring to show.
    r.row.volume()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(r.row.volumeOpacity(), 1);
    r.row.volume()->clearFocus();
    EXPECT_EQ(r.row.volumeOpacity(), 0);
    // The focus a click gives it shows no ring, and so does not keep it shown.
    r.row.volume()->setFocus(Qt::MouseFocusReason);
    // Mouse focus leaves the opacity at 0, unlike tab focus.
    EXPECT_EQ(r.row.volumeOpacity(), 0);
}

TEST(MusicRow, VolumeShowsWhilePlayingOrHoveredAndOnlyUserMovesWriteIt)
{
    RowFixture r;
    r.row.show();
    EXPECT_EQ(r.row.volumeOpacity(), 0);
    // Invisible, the slider keeps its place in the row.
    EXPECT_TRUE(r.row.volume()->isVisible());
    // A pointer entering at (5, 5), inside the row, counts as hovering.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&r.row, &enter);
    EXPECT_EQ(r.row.volumeOpacity(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&r.row, &leave);
    EXPECT_EQ(r.row.volumeOpacity(), 0);

    r.music().play();
    ASSERT_TRUE(r.music().isPlaying());
    // Playback keeps the slider at full opacity with no hover, and it also makes the row pulse.
    EXPECT_EQ(r.row.volumeOpacity(), 1);
    EXPECT_TRUE(r.row.isPulsing());
    EXPECT_EQ(r.row.soundButton()->symbol(), "speaker.wave.2.fill");
    EXPECT_EQ(r.row.soundButton()->toolTip(), "Turn sound off");
    r.row.hide();
    // Hiding the row stops the pulse.
    EXPECT_FALSE(r.row.isPulsing()) << "only while the row is visible";
    r.row.show();

    // A model change moves the slider without writing the volume back.
    r.clearWrites();
    // The slider works in thousandths: a volume of 0.25 becomes slider value 250.
    r.settings().setMusicVolume(0.25);
    EXPECT_EQ(r.row.volume()->value(), 250);
    // The single write is the one setMusicVolume itself made; the slider's change does not echo
    // back into the settings.
    EXPECT_EQ(r.musicWrites(), (QStringList{"musicVolume"}));
    // The user's moves write 0...1.
    r.clearWrites();
    // triggerAction counts as a user move. SliderToMaximum gives 1000, which is written as 1.0.
    r.row.volume()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_DOUBLE_EQ(r.settings().musicVolume(), 1.0);
    r.row.volume()->triggerAction(QAbstractSlider::SliderPageStepSub);
    // One page step down gives 900, or 0.9, so a page step is 100. EXPECT_NEAR is used because
    // 900/1000 is not exact as a double.
    EXPECT_NEAR(r.settings().musicVolume(), 0.9, 1e-9);
    // Each user move writes once, so two moves give two writes.
    EXPECT_EQ(r.musicWrites(), (QStringList{"musicVolume", "musicVolume"}));
}

TEST(MusicRow, ARowHiddenUnderThePointerShowsNoVolumeWhenItShowsAgain)
{
    // The popover closes (Escape, a click on the tray) while the pointer is on the row: no leave
    // event comes, and the pointer is elsewhere when the popover opens again.
    QWidget window;
    RowFixture r;
    r.row.setParent(&window);
    ASSERT_TRUE(test::showActive(window));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&r.row, &enter);
    ASSERT_EQ(r.row.volumeOpacity(), 1);
    // Hiding the window sends the row no leave event, so the row itself must drop its hover state
    // when it is shown again.
    window.hide();
    ASSERT_TRUE(test::showActive(window));
    EXPECT_FALSE(r.row.isHovering());
    EXPECT_EQ(r.row.volumeOpacity(), 0);
    // While the noise plays the slider stays, hidden and shown or not.
    r.music().play();
    window.hide();
    ASSERT_TRUE(test::showActive(window));
    // Playback makes the slider show whatever the hover state.
    EXPECT_EQ(r.row.volumeOpacity(), 1);
}

TEST(MusicRow, TheAmbientHeadingHasTheRoomOfAnyMenusFirstRow)
{
    // As the program draws its menus; the heading then reads as a row of its own.
    LookStyle style;
    RowFixture r;
    QMenu& menu = *r.row.menu();
    menu.setStyle(&style);
    QMenu plain;
    plain.setStyle(&style);
    plain.addAction(QStringLiteral("Rain"));
    // The heading is the menu's first action: a separator that carries the text "Ambient".
    const QAction* heading = menu.actions().constFirst();
    ASSERT_TRUE(heading->isSeparator());
    ASSERT_EQ(heading->text(), QStringLiteral("Ambient"));
    // actionGeometry takes a non-const pointer, hence the const_cast.
    const QRect headingRow = menu.actionGeometry(const_cast<QAction*>(heading));
    const QRect firstRow = plain.actionGeometry(plain.actions().constFirst());
    EXPECT_EQ(headingRow.top(), firstRow.top());
    EXPECT_EQ(headingRow.height(), firstRow.height());
    // The heading's row is at least as tall as a normal ambient item.
    EXPECT_GE(headingRow.height(),
              menu.actionGeometry(r.row.ambientActions().constFirst()).height());

    // Its title is drawn inside that row, clear of the menu's top edge by as much as a first
    // row's title is.
    const auto inkTop = [](QMenu& drawn, const QRect& rect) {
        const QImage picture = drawn.grab().toImage();
        const QRgb paper = picture.pixel(rect.right() - 2, rect.center().y());
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x < rect.right() - 4; ++x) {
                if (picture.pixel(x, y) != paper) {
                    return y;
                }
            }
        }
        return -1;
    };
    const int headingInk = inkTop(menu, headingRow);
    const int rowInk = inkTop(plain, firstRow);
    ASSERT_GE(headingInk, 0);
    // Within one pixel: the heading's text sits as far down as a plain first row's text.
    EXPECT_NEAR(headingInk, rowInk, 1);
    menu.setStyle(nullptr);
}

TEST(MusicRow, SoundAndOpenButtonsCallTheController)
{
    RowFixture r;
    r.row.show();
    r.settings().setMusicSource(MusicSource::spotify);
    // The open click reaches the chosen player exactly once.
    QTest::mouseClick(r.row.openButton(), Qt::LeftButton);
    EXPECT_EQ(r.f.spotify->calls, (QStringList{"open"}));

    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    EXPECT_TRUE(r.music().isPlaying());
    // The sound button starts playback through the player; the recorded call begins with "play".
    EXPECT_TRUE(r.f.spotify->calls.last().startsWith("play"));
    EXPECT_FALSE(r.row.isPulsing()) << "only ambient noise pulses";
    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    EXPECT_FALSE(r.music().isPlaying());
    EXPECT_EQ(r.f.spotify->calls.last(), "pause");
    EXPECT_EQ(r.row.soundButton()->symbol(), "speaker.slash");
    EXPECT_EQ(r.row.soundButton()->toolTip(), "Turn sound on");

    // A player this system lacks: the open call reaches it (and does nothing there), the sound
    // button starts nothing.
    r.settings().setMusicSource(MusicSource::appleMusic);
    QTest::mouseClick(r.row.openButton(), Qt::LeftButton);
    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    EXPECT_FALSE(r.music().isPlaying());
    EXPECT_EQ(r.row.soundButton()->symbol(), "speaker.slash");
    // That player recorded only "open": the sound click never reached it.
    EXPECT_EQ(r.f.appleMusic->calls, QStringList{"open"});

    // No music: the sound button does nothing.
    r.settings().setMusicSource(MusicSource::none);
    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    EXPECT_FALSE(r.music().isPlaying());
}

TEST(MusicRow, WithoutASoundOutputTheRowShowsItIsSilentAndWhy)
{
    Log::Capture log;
    RowFixture r;
    r.row.show();
    r.settings().setMusicSource(MusicSource::ambient);
    // The reason contains <, > and &, so the test can check that it is escaped in the rich-text
    // tooltip.
    const QString reason = QStringLiteral("ALSA: Couldn't open <audio> device & mixer");
    // The failure is set before the click, so starting the output fails while the controller still
    // counts as playing.
    r.f.audioFailure = reason;
    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    ASSERT_TRUE(r.music().isPlaying());

    // Nothing claims to play: no speaker waves, no pulse, no slider unless hovered; the
    // tooltip gives the output's reason as text, and the button still turns the sound off.
    EXPECT_EQ(r.row.soundButton()->symbol(), "speaker.slash");
    // The tooltip is HTML with white-space:pre. It holds the escaped reason, then a line break,
    // then the action. The accessible name carries only the action, and the description carries
    // the plain, unescaped reason.
    EXPECT_EQ(r.row.soundButton()->toolTip(),
              "<p style=\"white-space:pre\">No sound: ALSA: Couldn't open &lt;audio&gt; device "
              "&amp; mixer<br>Turn sound off</p>");
    EXPECT_EQ(r.row.soundButton()->accessibleName(), "Turn sound off");
    EXPECT_EQ(r.row.soundButton()->accessibleDescription(), "No sound: " + reason);
    EXPECT_FALSE(r.row.isPulsing());
    EXPECT_EQ(r.row.volumeOpacity(), 0);

    // A sound device comes: the output starts again and the row plays as usual.
    r.f.audio->failure.clear();
    // With the failure cleared, a configuration change makes the output try again, and this time
    // it succeeds.
    r.f.audio->changeConfiguration();
    EXPECT_EQ(r.row.soundButton()->symbol(), "speaker.wave.2.fill");
    EXPECT_EQ(r.row.soundButton()->toolTip(), "Turn sound off");
    EXPECT_EQ(r.row.soundButton()->accessibleDescription(), "");
    EXPECT_TRUE(r.row.isPulsing());
    EXPECT_EQ(r.row.volumeOpacity(), 1);

    // Silent again after a pause, then turned off from the silent row.
    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    r.f.scheduler.advance(5);
    r.f.audio->failure = reason;
    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    ASSERT_TRUE(r.music().soundProblem());
    QTest::mouseClick(r.row.soundButton(), Qt::LeftButton);
    EXPECT_FALSE(r.music().isPlaying());
    EXPECT_EQ(r.row.soundButton()->symbol(), "speaker.slash");
    EXPECT_EQ(r.row.soundButton()->toolTip(), "Turn sound on");
    // Once the sound is off, the reason is removed from the description.
    EXPECT_EQ(r.row.soundButton()->accessibleDescription(), "");
}

TEST(MusicRow, AScreenReaderHearsTheVolumeInPercentOnlyWhileItShowsAndNoHiddenButton)
{
    QWidget window;
    RowFixture r;
    r.row.setParent(&window);
    ASSERT_TRUE(test::showActive(window));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&r.row, &leave);
    ASSERT_EQ(r.row.volumeOpacity(), 0);

    QAccessibleInterface* volume = QAccessible::queryAccessibleInterface(r.row.volume());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->role(), QAccessible::Slider);
    EXPECT_EQ(volume->text(QAccessible::Name), "Volume");
    // The default volume of 0.6 is reported as 60 percent, while the slider itself holds 600.
    EXPECT_EQ(volume->valueInterface()->currentValue().toInt(), 60) << "0.6 out of the box";
    // While faded out, the slider is marked invisible to screen readers.
    EXPECT_TRUE(volume->state().invisible) << "faded out";
    r.row.volume()->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(volume->state().invisible);

    // The button that opens an outside player is hidden with the noise, and no stop then.
    r.settings().setMusicSource(MusicSource::ambient);
    // When hidden, the open button also takes NoFocus, so the tab chain never reaches it.
    EXPECT_FALSE(r.row.openButton()->isVisibleTo(&window));
    EXPECT_EQ(r.row.openButton()->focusPolicy(), Qt::NoFocus);
    r.settings().setMusicSource(MusicSource::spotify);
    EXPECT_TRUE(r.row.openButton()->isVisibleTo(&window));
    EXPECT_EQ(r.row.openButton()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(r.row.openButton())->text(QAccessible::Name),
              "Open Spotify");
}
