/*
 * Builds the popover's music row and keeps it in step with the music settings and the music
 * controller. The constructor lays out the source icon, the source menu's label, the volume
 * slider, the open-player button and the sound button. It then connects the settings' and the
 * controller's change signals to sync(), which rebuilds every shown state from the model in one
 * pass. User actions either write settings (menu choices, slider moves) or call the controller
 * (sound and open buttons), and the row refreshes through those signals and through direct sync()
 * calls. The slider's opacity and the icon's pulse are derived again by syncVolumeVisibility() and
 * syncPulse() from audibility, hover, the slider's focus ring and the row's visibility.
 */
#include "ui/popover/MusicRow.h"

#include "app/AppModel.h"
#include "music/MusicController.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/IconButton.h"
#include "ui/look/IconButtonStyle.h"
#include "ui/look/MenuCheck.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/PercentSliderAccessible.h"
#include "ui/look/PlainText.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace pendril {

namespace {

// The slider's integer range: a volume v in 0..1 sits at round(v * 1000), so 0.5 is position 500
// and each step is 0.001.
constexpr int volumeSteps = 1000;

} // namespace

// The source's symbol in a 20-wide frame; while ambient noise plays its opacity pulses.
class SourceIcon : public QWidget {
public:
    explicit SourceIcon(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // A fixed frame, so the name beside it does not shift when the symbol changes.
        setFixedSize(20, 20);
    }
    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol)
    {
        m_symbol = symbol;
        update();
    }
    // Driven by m_pulse between 1 and 0.35; syncPulse sets it back to 1 when the pulse stops.
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        // The glyph is centred in the 20×20 frame whatever size Symbols gives for 13 points.
        const int side = Symbols::glyphSize(13);
        Symbols::paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side),
                       m_symbol, Symbols::Weight::regular,
                       Theme::color(Theme::Role::secondary, Theme::scheme()));
    }

private:
    QString m_symbol;
    double m_opacity = 1;
};

// The menu's label: the source's name alone, no bezel and no indicator, never cut short.
class SourceMenuButton : public QAbstractButton {
public:
    explicit SourceMenuButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFont(Fonts::callout());
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::attach(this);
        ReturnKey::clicks(*this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The full advance of the text plus 2, so the name is never elided; with the equal minimum and
    // the fixed size policy, the layout cannot squeeze it. sync() calls updateGeometry after each
    // rename so this is asked again.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 4};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Only the text is drawn: no pressed, hover or bezel state.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::color(Theme::Role::secondary, Theme::scheme()));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The sound button: a change of symbol cross-fades, the old symbol giving way to the new one.
class SoundButton : public IconButton {
public:
    // The fade starts at 1, so the first paint is the plain IconButton with the speaker.slash
    // symbol.
    explicit SoundButton(QWidget* parent)
        : IconButton(QStringLiteral("speaker.slash"), parent)
        , m_fade(Spring(0.25, 1.0), 1)
    {
        QObject::connect(&m_fade, &SpringAnimation::valueChanged, this,
                         qOverload<>(&QWidget::update));
    }

    void crossFadeTo(const QString& symbol)
    {
        // An unchanged symbol returns at once, so repeated syncs do not restart a running fade.
        if (symbol == this->symbol()) {
            return;
        }
        m_previous = this->symbol();
        setSymbol(symbol);
        // While hidden the symbol swaps with no animation started.
        if (isVisible()) {
            m_fade.jumpTo(0);
            m_fade.animateTo(1);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The spring may overshoot, hence the clamp. At t = 0.3 the old symbol draws at 0.7
        // opacity and the new at 0.3; from 1 on, the base class paints alone.
        const double t = std::clamp(m_fade.value(), 0.0, 1.0);
        if (t >= 1) {
            IconButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setOpacity(1 - t);
        IconButtonStyle::paint(painter, rect(), m_previous, isEnabled(), isDown(), isHovering(),
                               Theme::scheme());
        painter.setOpacity(t);
        IconButtonStyle::paint(painter, rect(), symbol(), isEnabled(), isDown(), isHovering(),
                               Theme::scheme());
    }

private:
    QString m_previous;
    SpringAnimation m_fade;
};

QString MusicRow::soundTitle(AmbientSound sound)
{
    switch (sound) {
    case AmbientSound::rain:
        return QStringLiteral("Rain");
    case AmbientSound::white:
        return QStringLiteral("White noise");
    case AmbientSound::pink:
        return QStringLiteral("Pink noise");
    case AmbientSound::brown:
        return QStringLiteral("Brown noise");
    }
    // An enum value outside the cases gives an empty string; title and iconFor do the same.
    return {};
}

QString MusicRow::title(MusicSource source, AmbientSound sound)
{
    switch (source) {
    case MusicSource::ambient:
        return soundTitle(sound);
    case MusicSource::appleMusic:
        return QStringLiteral("Apple Music");
    case MusicSource::spotify:
        return QStringLiteral("Spotify");
    case MusicSource::none:
        return QStringLiteral("No music");
    }
    return {};
}

QString MusicRow::iconFor(MusicSource source, AmbientSound sound)
{
    switch (source) {
    case MusicSource::ambient:
        // Among the ambient sounds only rain has its own symbol; both outside players share one.
        return sound == AmbientSound::rain ? QStringLiteral("cloud.rain")
                                           : QStringLiteral("waveform");
    case MusicSource::appleMusic:
    case MusicSource::spotify:
        return QStringLiteral("music.note");
    case MusicSource::none:
        return QStringLiteral("speaker.slash");
    }
    return {};
}

MusicRow::MusicRow(AppModel& model, QWidget* parent)
    : GlassCapsule(parent)
    , m_model(model)
    , m_icon(new SourceIcon(this))
    , m_menuButton(new SourceMenuButton(this))
    , m_menu(new QMenu(this))
    , m_ambientGroup(new QActionGroup(this))
    , m_volume(new QSlider(Qt::Horizontal, this))
    , m_volumeEffect(new QGraphicsOpacityEffect(m_volume))
    , m_volumeFade(Spring(0.2, 1.0), 0)
    , m_open(new IconButton(QStringLiteral("arrow.up.forward.app"), this))
    , m_sound(new SoundButton(this))
{
    // Hover attribute lets enterEvent and leaveEvent run, which drive m_hovering and the slider's
    // fade.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(38);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 6, 0);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addWidget(m_menuButton);
    // The flexible space is at least 4 wide; the row's spacing already gives more.
    row->addStretch(1);
    row->addWidget(m_volume);
    row->addWidget(m_open);
    row->addWidget(m_sound);

    m_menu->addSection(QStringLiteral("Ambient"));
    // ExclusiveOptional lets all four ambient items be unchecked at once, which sync() needs while
    // a non-ambient source is current.
    m_ambientGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const AmbientSound sound : allAmbientSounds) {
        QAction* action = m_menu->addAction(soundTitle(sound));
        action->setCheckable(true);
        action->setData(int(sound));
        m_ambientGroup->addAction(action);
        // Each item captures its own sound by value.
        connect(action, &QAction::triggered, this, [this, sound] { chooseAmbient(sound); });
    }
    m_menu->addSeparator();
    // These three are outside the group; sync() marks them with MenuCheck::mark instead of
    // setChecked.
    m_apple = m_menu->addAction(QStringLiteral("Apple Music"));
    m_spotify = m_menu->addAction(QStringLiteral("Spotify"));
    m_none = m_menu->addAction(QStringLiteral("No music"));
    connect(m_apple, &QAction::triggered, this, [this] { chooseSource(MusicSource::appleMusic); });
    connect(m_spotify, &QAction::triggered, this, [this] { chooseSource(MusicSource::spotify); });
    connect(m_none, &QAction::triggered, this, [this] { chooseSource(MusicSource::none); });
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        // The menu opens at the label's bottom-left corner, mapped to global coordinates.
        MenuOpening::popup(*m_menu, m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())),
                           *m_menuButton);
    });

    m_volume->setRange(0, volumeSteps);
    m_volume->setFixedWidth(72);
    m_volume->setAccessibleName(QStringLiteral("Volume"));
    PercentSliderAccessible::present(*m_volume);
    // Tab reaches it and the arrows move it, as any slider.
    m_volume->setFocusPolicy(Qt::StrongFocus);
    // The keyboard's ring stands for the pointer: the slider shows while it has the ring too.
    FocusRing::attach(m_volume, FocusRing::capsule)->installEventFilter(this);
    m_volume->setGraphicsEffect(m_volumeEffect);
    // The slider starts fully transparent, matching m_volumeFade's start at 0, until sync() picks
    // a target.
    m_volumeEffect->setOpacity(0);
    // Only the user's own moves write the volume.
    connect(m_volume, &QSlider::actionTriggered, this, [this](int) {
        // When actionTriggered fires, sliderPosition already holds the action's result but value()
        // does not yet, so the position is read. Example: position 730 writes 0.73.
        m_model.settings().setMusicVolume(double(m_volume->sliderPosition()) / volumeSteps);
    });
    connect(m_volume, &QSlider::sliderMoved, this,
            [this](int value) { m_model.settings().setMusicVolume(double(value) / volumeSteps); });
    connect(&m_volumeFade, &SpringAnimation::valueChanged, this, [this](double value) {
        // Only a crossing between transparent and visible is announced, not each frame of the
        // fade.
        const bool wasSeen = m_volumeEffect->opacity() > 0;
        m_volumeEffect->setOpacity(std::clamp(value, 0.0, 1.0));
        if (const bool seen = m_volumeEffect->opacity() > 0; seen != wasSeen) {
            AccessibleNotice::shownChanged(*m_volume, seen);
        }
    });

    connect(m_open, &QAbstractButton::clicked, this, &MusicRow::openPlayer);
    connect(m_sound, &QAbstractButton::clicked, this, &MusicRow::toggleSound);
    // The source menu's button says it opens a menu.
    AccessibleTraits::attach(*m_menuButton, {.opensMenu = true});

    // A looping pulse stands in for the symbol's layered colour effect.
    m_pulse.setStartValue(1.0);
    // Opacity goes 1, then 0.35 at the midpoint, then back to 1 over 1.6 s; a loop count of -1
    // repeats it until stopped.
    m_pulse.setKeyValueAt(0.5, 0.35);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(1600);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_icon->setOpacity(value.toDouble()); });

    AppSettings& settings = m_model.settings();
    connect(&settings, &AppSettings::musicSourceChanged, this, &MusicRow::sync);
    connect(&settings, &AppSettings::ambientSoundChanged, this, &MusicRow::sync);
    connect(&settings, &AppSettings::musicVolumeChanged, this, &MusicRow::sync);
    // With no controller the row still shows settings, but nothing counts as playing and the sound
    // and open buttons do nothing.
    if (MusicController* music = m_model.music()) {
        connect(music, &MusicController::isPlayingChanged, this, &MusicRow::sync);
        connect(music, &MusicController::soundProblemChanged, this, &MusicRow::sync);
    }
    // Sets texts, checks and visibility before the row is first shown.
    sync();
}

bool MusicRow::isPlaying() const
{
    const MusicController* music = m_model.music();
    // A missing controller counts as not playing.
    return music != nullptr && music->isPlaying();
}

std::optional<QString> MusicRow::silenceReason() const
{
    const MusicController* music = m_model.music();
    return music != nullptr ? music->soundProblem() : std::nullopt;
}

bool MusicRow::isAudible() const
{
    // Playing with a sound problem reported is not audible: no wave symbol, no pulse, and the
    // slider is not held visible by audibility.
    return isPlaying() && !silenceReason();
}

QString MusicRow::silentText(const QString& reason)
{
    return QStringLiteral("No sound: ") + reason;
}

QString MusicRow::silentTooltip(const QString& reason)
{
    // Rich text, so the two lines stay apart; the system's words are shown as they are.
    return QStringLiteral("<p style=\"white-space:pre\">") +
           PlainText::forRichText(silentText(reason)) + QStringLiteral("<br>Turn sound off</p>");
}

QString MusicRow::sourceTitle() const
{
    return m_menuButton->text();
}

QString MusicRow::sourceIcon() const
{
    return m_icon->symbol();
}

QList<QAction*> MusicRow::ambientActions() const
{
    return m_ambientGroup->actions();
}

void MusicRow::chooseAmbient(AmbientSound sound)
{
    // Both, in this order, even when already current: the sound first, so a switch to ambient
    // starts the chosen noise.
    AppSettings& settings = m_model.settings();
    settings.setAmbientSound(sound);
    settings.setMusicSource(MusicSource::ambient);
    // Called directly as well as through the settings' signals; repeats change nothing visible,
    // since crossFadeTo skips an unchanged symbol and the reader notice runs only when playing
    // flips.
    sync();
}

void MusicRow::chooseSource(MusicSource source)
{
    m_model.settings().setMusicSource(source);
    sync();
}

void MusicRow::sync()
{
    const AppSettings& settings = m_model.settings();
    const MusicSource source = settings.musicSource();
    const AmbientSound sound = settings.ambientSound();
    const bool playing = isPlaying();

    m_icon->setSymbol(iconFor(source, sound));
    m_menuButton->setText(title(source, sound));
    // The label's width follows its text, so the layout must ask for its size again.
    m_menuButton->updateGeometry();
    for (QAction* action : m_ambientGroup->actions()) {
        // Ambient items are checked only while ambient is the source; with Spotify current all
        // four are unchecked.
        action->setChecked(source == MusicSource::ambient && action->data().toInt() == int(sound));
    }
    // The checkmark is rebuilt on each sync at the current scheme and pixel ratio.
    const QIcon check(Symbols::pixmap(u"checkmark", 16, Symbols::Weight::regular,
                                      Theme::color(Theme::Role::primary, Theme::scheme()),
                                      devicePixelRatioF()));
    const std::pair<QAction*, MusicSource> buttons[] = {{m_apple, MusicSource::appleMusic},
                                                        {m_spotify, MusicSource::spotify},
                                                        {m_none, MusicSource::none}};
    for (const auto& [action, itsSource] : buttons) {
        MenuCheck::mark(*action, source == itsSource, check);
    }

    // Only the ambient noise has a volume here; for outside players and none the slider leaves the
    // layout.
    m_volume->setVisible(source == MusicSource::ambient);
    {
        const QSignalBlocker block(m_volume);
        // The blocker keeps this programmatic move from emitting; the clamp and rounding map
        // 0.4567 to 457 and 1.2 to 1000.
        m_volume->setValue(
            int(std::lround(std::clamp(settings.musicVolume(), 0.0, 1.0) * volumeSteps)));
    }
    const bool outside = source == MusicSource::appleMusic || source == MusicSource::spotify;
    m_open->setVisible(outside);
    // Hidden, it is no stop for the keyboard and no nameless control to a screen reader.
    m_open->setFocusPolicy(outside ? Qt::StrongFocus : Qt::NoFocus);
    if (outside) {
        // For example "Open Spotify"; the accessible name copies the tooltip so the button is not
        // nameless.
        m_open->setToolTip(QStringLiteral("Open ") + title(source, sound));
        m_open->setAccessibleName(m_open->toolTip());
    }

    // Meant to play but not heard (no sound output): the row shows the silence and says why,
    // and the button still turns the sound off.
    const std::optional<QString> silence = silenceReason();
    const QString soundText =
        playing ? QStringLiteral("Turn sound off") : QStringLiteral("Turn sound on");
    // The cast holds because m_sound is built as a SoundButton in the constructor.
    static_cast<SoundButton*>(m_sound)->crossFadeTo(
        isAudible() ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash"));
    // With a silence reason the tooltip is the two-line rich text; the accessible name keeps the
    // action and the reason goes into the description.
    m_sound->setToolTip(silence ? silentTooltip(*silence) : soundText);
    m_sound->setAccessibleName(soundText);
    m_sound->setAccessibleDescription(silence ? silentText(*silence) : QString());
    // With no source there is nothing to play, so the button is disabled.
    m_sound->setEnabled(source != MusicSource::none);
    // m_soundOn starts false, so a constructor sync while already playing announces once.
    if (playing != m_soundOn) {
        m_soundOn = playing;
        // Heard as the button it has become ("Turn sound off"): a rename alone is not spoken.
        AccessibleNotice::renewed(*m_sound);
        AccessibleNotice::focusAgain(*m_sound);
    }

    // These read the state set above plus hover, focus ring and visibility, so they run last.
    syncVolumeVisibility();
    syncPulse();
}

void MusicRow::syncVolumeVisibility()
{
    // Paused, pointer elsewhere and no ring on the slider give a target of 0.
    const bool shown = isAudible() || m_hovering || FocusRing::isShown(m_volume);
    m_volumeFade.animateTo(shown ? 1.0 : 0.0);
}

bool MusicRow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the slider's focus ring; its Show and Hide follow the keyboard ring, so
    // the slider fades in while it has keyboard focus.
    if (qobject_cast<FocusRing*>(watched) != nullptr &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        syncVolumeVisibility();
    }
    return GlassCapsule::eventFilter(watched, event);
}

void MusicRow::syncPulse()
{
    // Only ambient sources pulse, and only on a visible row, so a hidden popover runs no
    // animation.
    const bool pulse =
        isVisible() && isAudible() && m_model.settings().musicSource() == MusicSource::ambient;
    // The state checks keep a running pulse from restarting mid-cycle on each sync.
    if (pulse && m_pulse.state() != QAbstractAnimation::Running) {
        m_pulse.start();
    } else if (!pulse && m_pulse.state() == QAbstractAnimation::Running) {
        m_pulse.stop();
        // Stopping leaves the last animated opacity, so the icon is set back to full.
        m_icon->setOpacity(1);
    }
}

void MusicRow::toggleSound()
{
    MusicController* music = m_model.music();
    if (music == nullptr) {
        return;
    }
    // Decided by the controller's own state, not by m_soundOn; the row refreshes through
    // isPlayingChanged.
    if (music->isPlaying()) {
        music->pause();
    } else {
        music->play();
    }
}

void MusicRow::openPlayer()
{
    MusicController* music = m_model.music();
    if (music == nullptr) {
        return;
    }
    // When the controller gives no player for the current source, nothing opens.
    if (ExternalPlayer* player = music->externalPlayer(m_model.settings().musicSource())) {
        player->open();
    }
}

QSize MusicRow::sizeHint() const
{
    // Matches the fixed height set in the constructor.
    return {316, 38};
}

void MusicRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    syncVolumeVisibility();
    GlassCapsule::enterEvent(event);
}

void MusicRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    syncVolumeVisibility();
    GlassCapsule::leaveEvent(event);
}

void MusicRow::showEvent(QShowEvent* event)
{
    GlassCapsule::showEvent(event);
    // After the base event, so isVisible() is already true and the pulse can start.
    syncPulse();
}

void MusicRow::hideEvent(QHideEvent* event)
{
    GlassCapsule::hideEvent(event);
    // A row hidden with the popover gets no leave event: the pointer is taken to be elsewhere
    // when it shows again (an enter event follows if it is not), and the slider is not there.
    m_hovering = false;
    syncVolumeVisibility();
    // With the target at 0 the fade is cut short, so the next show starts with the slider
    // transparent rather than mid-fade; a target of 1 (sound heard) is kept.
    if (m_volumeFade.target() <= 0) {
        m_volumeFade.jumpTo(0);
    }
    syncPulse();
}

} // namespace pendril
