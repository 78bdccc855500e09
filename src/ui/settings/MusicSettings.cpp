/*
 * Builds the Music pane over AppSettings: a source picker, the ambient sound and volume rows, a
 * playlist field and caption for each player, and two behavior switches. Each control writes its
 * setting as the user acts and follows the matching change signal, with signals blocked while it
 * is set from the model. The rows are gathered into m_rows per source before showSource copies
 * them, and that lambda then shows only the chosen source's rows whenever the source changes.
 */
#include "MusicSettings.h"

#include "FormCaption.h"
#include "FormLineEdit.h"
#include "FormSlider.h"
#include "SettingsTexts.h"
#include "settings/AppSettings.h"
#include "ui/look/PercentSliderAccessible.h"

#include <cmath>

namespace pendril {

namespace {

constexpr int playlistFieldWidth = 280;

// Sets each widget's visibility alike; an empty list does nothing.
void showOnly(const QList<QWidget*>& rows, bool shown)
{
    for (QWidget* row : rows) {
        row->setVisible(shown);
    }
}

} // namespace

MusicSettings::MusicSettings(AppSettings& settings, QWidget* parent)
    : SettingsForm(parent)
{
    // Headerless; it takes the picker and every source's rows, in display order.
    FormSection* music = addSection();
    // The labels are the pane's; the stored values stay the enum's names, which backups carry.
    m_source =
        music->addPopup(QStringLiteral("Source"),
                        QList<FormOption<MusicSource>>{
                            {MusicSource::ambient, QStringLiteral("Ambient sounds")},
                            {MusicSource::appleMusic, QStringLiteral("Apple Music")},
                            {MusicSource::spotify, QStringLiteral("Spotify")},
                            {MusicSource::none, QStringLiteral("No music")},
                        },
                        bind(settings, &AppSettings::musicSource, &AppSettings::setMusicSource,
                             &AppSettings::musicSourceChanged));

    m_sound =
        music->addPopup(QStringLiteral("Sound"),
                        QList<FormOption<AmbientSound>>{
                            {AmbientSound::rain, QStringLiteral("Rain")},
                            {AmbientSound::white, QStringLiteral("White noise")},
                            {AmbientSound::pink, QStringLiteral("Pink noise")},
                            {AmbientSound::brown, QStringLiteral("Brown noise")},
                        },
                        bind(settings, &AppSettings::ambientSound, &AppSettings::setAmbientSound,
                             &AppSettings::ambientSoundChanged));
    // The picker's parent widget is what goes into the ambient rows, so showSource hides and shows
    // that parent, not the picker alone.
    m_rows.ambient << m_sound->parentWidget();

    m_volume = new FormSlider;
    // Slider positions 0 to 1000 map to volumes 0.0 to 1.0 in steps of 0.001.
    m_volume->setRange(0, volumeSteps);
    m_volume->setAccessibleName(QStringLiteral("Volume"));
    PercentSliderAccessible::present(*m_volume);
    m_volume->setFixedWidth(200);
    // Stored volumes are clamped and rounded: 0.4567 shows as 457, 1.3 as 1000, and NaN or
    // infinity as 0.
    const auto showVolume = [slider = m_volume, &settings] {
        // Moved without a signal: a change from the model is never written back rounded.
        const QSignalBlocker blocker(slider);
        const double volume = settings.musicVolume();
        slider->setValue(std::isfinite(volume)
                             ? int(std::lround(std::clamp(volume, 0.0, 1.0) * volumeSteps))
                             : 0);
    };
    showVolume();
    // Every user action (drag, click, keys, wheel) writes while it moves the knob.
    connect(m_volume, &QSlider::actionTriggered, m_volume, [slider = m_volume, &settings] {
        settings.setMusicVolume(double(slider->sliderPosition()) / volumeSteps);
    });
    // The slider is the connection's context, so the connection goes with it.
    connect(&settings, &AppSettings::musicVolumeChanged, m_volume, showVolume);
    m_rows.ambient << music->addLabeled(QStringLiteral("Volume"), {m_volume});

    // Each player's field and caption join that player's rows, so both hide together when another
    // source is chosen.
    m_appleMusicPlaylist = makePlaylistField(
        QStringLiteral("Playlist name"), QStringLiteral("e.g. Lofi Study"),
        bind(settings, &AppSettings::appleMusicPlaylist, &AppSettings::setAppleMusicPlaylist,
             &AppSettings::appleMusicPlaylistChanged));
    m_rows.appleMusic << music->addLabeled(QStringLiteral("Playlist name"), {m_appleMusicPlaylist});
    m_appleMusicCaption = music->addCaption(SettingsTexts::appleMusicUnavailable);
    m_rows.appleMusic << m_appleMusicCaption;

    m_spotifyPlaylist = makePlaylistField(
        QStringLiteral("Playlist link"), QStringLiteral("https://open.spotify.com/playlist/\u2026"),
        bind(settings, &AppSettings::spotifyPlaylist, &AppSettings::setSpotifyPlaylist,
             &AppSettings::spotifyPlaylistChanged));
    m_rows.spotify << music->addLabeled(QStringLiteral("Playlist link"), {m_spotifyPlaylist});
    m_spotifyCaption = music->addCaption(SettingsTexts::spotifyPlaylistHelp);
    m_rows.spotify << m_spotifyCaption;

    // The rows of the chosen source take the place under the picker; hidden fields keep their
    // text, which is stored anyway.
    const auto showSource = [rows = m_rows, &settings] {
        const MusicSource source = settings.musicSource();
        showOnly(rows.ambient, source == MusicSource::ambient);
        showOnly(rows.appleMusic, source == MusicSource::appleMusic);
        showOnly(rows.spotify, source == MusicSource::spotify);
    };
    // Called once so the rows match the stored source before any change.
    showSource();
    connect(&settings, &AppSettings::musicSourceChanged, m_source, showSource);

    FormSection* behavior = addSection(QStringLiteral("Behavior"));
    behavior->addSwitch(QStringLiteral("Play automatically when focus starts"),
                        bind(settings, &AppSettings::autoPlayMusic, &AppSettings::setAutoPlayMusic,
                             &AppSettings::autoPlayMusicChanged));
    behavior->addSwitch(QStringLiteral("Pause during breaks"),
                        bind(settings, &AppSettings::pauseMusicOnBreaks,
                             &AppSettings::setPauseMusicOnBreaks,
                             &AppSettings::pauseMusicOnBreaksChanged));
}

// The field starts with the stored text; user edits write through binding.set, while text set from
// code does not emit textEdited and so never writes back.
QLineEdit* MusicSettings::makePlaylistField(const QString& title, const QString& placeholder,
                                            const Binding<QString>& binding)
{
    auto* field = new FormLineEdit;
    field->setAccessibleName(title);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(playlistFieldWidth);
    field->setText(binding.get());
    // Stored exactly as typed, at every edit: no trimming, no cut, no check here.
    connect(field, &QLineEdit::textEdited, field,
            [binding](const QString& text) { binding.set(text); });
    // Replaces the text only when it differs: the echo of the user's own edit arrives equal to the
    // field, so the caret is left where it was.
    binding.follow(field, [field, binding] {
        const QString stored = binding.get();
        if (field->text() != stored) {
            const QSignalBlocker blocker(field);
            field->setText(stored);
        }
    });
    return field;
}

} // namespace pendril
