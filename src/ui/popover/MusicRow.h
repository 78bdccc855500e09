#pragma once

#include "settings/SettingsOptions.h"
#include "ui/look/CapsuleSurface.h"
#include "ui/look/SpringAnimation.h"

#include <QString>
#include <QVariantAnimation>

#include <optional>

class QAction;
class QActionGroup;
class QGraphicsOpacityEffect;
class QMenu;
class QSlider;

namespace pendril {

class AppModel;
class IconButton;

// The popover's capsule row for what plays during focus: the source's icon and name with a menu
// of the four ambient noises and the outside players, a volume slider for the noise or a button
// that opens the player, and a sound button that plays or pauses. It writes only the music
// settings; the music controller follows them.
class MusicRow : public GlassCapsule {
    Q_OBJECT

public:
    // `model` must outlive the row.
    explicit MusicRow(AppModel& model, QWidget* parent = nullptr);

    // "Rain", "White noise", "Pink noise", "Brown noise", "Apple Music", "Spotify", "No music".
    static QString title(MusicSource source, AmbientSound sound);
    static QString soundTitle(AmbientSound sound);
    // The source's icon: "music.note", "cloud.rain", "waveform" or "speaker.slash".
    static QString iconFor(MusicSource source, AmbientSound sound);
    // What the row says while the noise should play and no sound output would start: "No
    // sound: " and the output's reason; the sound button's tooltip adds what it does.
    static QString silentText(const QString& reason);
    static QString silentTooltip(const QString& reason);

    QString sourceTitle() const;
    QString sourceIcon() const;
    QMenu* menu() const { return m_menu; }
    // The menu's ambient items in order, then Apple Music, Spotify and No music.
    QList<QAction*> ambientActions() const;
    QAction* apple() const { return m_apple; }
    QAction* spotify() const { return m_spotify; }
    QAction* none() const { return m_none; }
    QSlider* volume() const { return m_volume; }
    // The slider's opacity target: 1 while heard, hovered or showing the keyboard's ring.
    double volumeOpacity() const { return m_volumeFade.target(); }
    IconButton* openButton() const { return m_open; }
    IconButton* soundButton() const { return m_sound; }
    // Whether the source icon pulses (ambient noise heard, row visible).
    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void chooseAmbient(AmbientSound sound);
    void chooseSource(MusicSource source);
    void sync();
    void syncVolumeVisibility();
    void syncPulse();
    void toggleSound();
    void openPlayer();
    bool isPlaying() const;
    // Why nothing is heard while music plays; none when it is heard or nothing plays.
    std::optional<QString> silenceReason() const;
    // Playing, and heard.
    bool isAudible() const;

    AppModel& m_model;
    bool m_hovering = false;
    class SourceIcon* m_icon;
    class SourceMenuButton* m_menuButton;
    QMenu* m_menu;
    QActionGroup* m_ambientGroup;
    QAction* m_apple;
    QAction* m_spotify;
    QAction* m_none;
    QSlider* m_volume;
    QGraphicsOpacityEffect* m_volumeEffect;
    SpringAnimation m_volumeFade;
    IconButton* m_open;
    IconButton* m_sound;
    // Whether the sound button offered to turn the sound off when last told to readers.
    bool m_soundOn = false;
    QVariantAnimation m_pulse;
};

} // namespace pendril
