#pragma once

#include "SettingsForm.h"

class QComboBox;
class QLineEdit;
class QSlider;

namespace pendril {

class AppSettings;
class FormCaption;

// The Music pane: where focus music comes from, with the rows of that source (the noise and its
// volume, or a player's playlist), and when music plays and pauses. Every control writes its
// setting at once; a playlist text is stored exactly as typed and read only by the music layer.
class MusicSettings : public SettingsForm {
    Q_OBJECT

public:
    // The volume slider's steps between silence and full volume.
    static constexpr int volumeSteps = 1000;

    // `settings` must outlive the pane.
    explicit MusicSettings(AppSettings& settings, QWidget* parent = nullptr);

    QComboBox* source() const { return m_source; }
    QComboBox* sound() const { return m_sound; }
    QSlider* volume() const { return m_volume; }
    QLineEdit* appleMusicPlaylist() const { return m_appleMusicPlaylist; }
    QLineEdit* spotifyPlaylist() const { return m_spotifyPlaylist; }
    FormCaption* appleMusicCaption() const { return m_appleMusicCaption; }
    FormCaption* spotifyCaption() const { return m_spotifyCaption; }

    // The rows shown under the source picker for each source, by their widgets: the rows of
    // one source are shown, the others hidden.
    struct SourceRows {
        QList<QWidget*> ambient;
        QList<QWidget*> appleMusic;
        QList<QWidget*> spotify;
    };
    const SourceRows& sourceRows() const { return m_rows; }

private:
    static QLineEdit* makePlaylistField(const QString& title, const QString& placeholder,
                                        const Binding<QString>& binding);

    QComboBox* m_source = nullptr;
    QComboBox* m_sound = nullptr;
    QSlider* m_volume = nullptr;
    QLineEdit* m_appleMusicPlaylist = nullptr;
    QLineEdit* m_spotifyPlaylist = nullptr;
    FormCaption* m_appleMusicCaption = nullptr;
    FormCaption* m_spotifyCaption = nullptr;
    SourceRows m_rows;
};

} // namespace pendril
