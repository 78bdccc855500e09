// The whole program's look under each appearance: the real popover panel and main window, the
// desktop's services choosing the palette, and every pane in turn. Qt's own palette (its blue
// highlight, its grey window) must never show: not in a palette role of any widget, menu or
// pop-up list, not in a pixel.

#include "ModelFixture.h"
#include "core/storage/SettingValue.h"
#include "platform/linux/DesktopSystemServices.h"
#include "settings/SettingsOptions.h"
#include "shell/AppDelegate.h"
#include "shell/windows/MainWindow.h"
#include "ui/look/LookStyle.h"
#include "ui/look/PillTabs.h"
#include "ui/look/SpringAnimation.h"
#include "ui/look/Theme.h"
#include "ui/popover/PopoverView.h"
#include "ui/tasks/AddTaskField.h"
#include "ui/tasks/TaskRow.h"
#include "ui/window/PendrilWindowView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

#include <functional>

using namespace pendril;

namespace {

class QuietButton : public StatusButton {
public:
    void setLook(const ButtonLook&) override {}
    void setAccessibleText(const QString&) override {}
    std::optional<TrayAnchor> anchor() const override { return TrayAnchor{{700, 0, 20, 24}}; }
};

// The desktops the program may start on: Qt's default light palette, and a dark one with the
// same blue highlight, as a dark desktop theme gives it.
QPalette desktopPalette(ColorScheme scheme)
{
    QPalette palette = QApplication::style()->standardPalette();
    if (scheme == ColorScheme::dark) {
        palette = QPalette(QColor(0x35, 0x35, 0x35), QColor(0x2b, 0x2b, 0x2b));
        palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    }
    return palette;
}

struct Mode {
    const char* name;
    ColorScheme desktop;
    AppearanceMode appearance;
    ColorScheme shown;
};

const Mode modes[] = {
    {"System on a light desktop", ColorScheme::light, AppearanceMode::system, ColorScheme::light},
    {"System on a dark desktop", ColorScheme::dark, AppearanceMode::system, ColorScheme::dark},
    {"Light on a dark desktop", ColorScheme::dark, AppearanceMode::light, ColorScheme::light},
    {"Dark on a light desktop", ColorScheme::light, AppearanceMode::dark, ColorScheme::dark},
};

// The program as it starts on a desktop: the real delegate with its popover open and the main
// window shown, the palette chosen by the desktop's services (no portal: the desktop's palette
// tells its scheme).
struct Program {
    test::ModelFixture state;
    QPalette desktop;
    DesktopSystemServices* services = nullptr;
    std::unique_ptr<AppDelegate> delegate;

    // `desktopStyle` sets what else the desktop sets before the program starts.
    Program(ColorScheme desktopScheme, AppearanceMode appearance,
            const std::function<void()>& desktopStyle = {})
        : desktop(QApplication::palette())
    {
        QApplication::setPalette(desktopPalette(desktopScheme));
        if (desktopStyle) {
            desktopStyle();
        }
        state.defaults->setValue(QStringLiteral("appearance"), rawValue(appearance));
        AppEnvironment env = state.environment();
        auto desktopServices = std::make_shared<DesktopSystemServices>(
            QDBusConnection(QStringLiteral("pendril-no-bus")), nullptr, nullptr,
            [](SystemServices::ColorScheme scheme) {
                return Theme::palette(scheme == SystemServices::ColorScheme::dark
                                          ? ColorScheme::dark
                                          : ColorScheme::light);
            });
        services = desktopServices.get();
        env.systemServices = std::move(desktopServices);
        delegate = std::make_unique<AppDelegate>(std::move(env));
        delegate->applicationDidFinishLaunching(std::make_unique<QuietButton>());
        model().addTask(QStringLiteral("Write report"));
        model().addTask(QStringLiteral("Email"));
        delegate->applicationShouldHandleReopen();
        delegate->windows().show(Pane::general);
        settle();
    }
    ~Program()
    {
        delegate.reset();
        QApplication::setPalette(desktop);
        QApplication::processEvents();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    AppModel& model() { return delegate->model(); }
    QWidget& popover() { return delegate->statusItem()->panel(); }
    MainWindow& window() { return *delegate->windows().window(); }

    void show(Pane pane)
    {
        delegate->windows().show(pane);
        settle();
    }

    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// Every colour the look kit may put into a palette for the scheme, and the text colours alone.
struct LookColours {
    QSet<QRgb> any{qRgba(0, 0, 0, 0)};
    QSet<QRgb> text;

    explicit LookColours(ColorScheme scheme)
    {
        const QPalette palette = Theme::palette(scheme);
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                any << palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)).rgba();
            }
        }
        const QColor surface = Theme::color(Theme::Role::surface, scheme);
        for (const auto role : {Theme::Role::primary, Theme::Role::secondary, Theme::Role::tertiary,
                                Theme::Role::onSolidPrimary}) {
            any << Theme::color(role, scheme).rgba();
            if (role != Theme::Role::onSolidPrimary) {
                text << Theme::color(role, scheme).rgba()
                     << Theme::over(Theme::color(role, scheme), surface).rgba();
            }
        }
        for (const auto role :
             {Theme::Role::solidPrimary, Theme::Role::surface, Theme::Role::card,
              Theme::Role::hairline, Theme::Role::selectedSegment, Theme::Role::inverse}) {
            any << Theme::color(role, scheme).rgba();
        }
    }
};

QString describe(const QWidget& widget)
{
    QString name = QString::fromUtf8(widget.metaObject()->className());
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        name += QStringLiteral(" < ") + QString::fromUtf8(up->metaObject()->className());
    }
    return name;
}

// The check on palettes: every role of every group of every widget is one of the look's
// colours, and the text roles are text colours of the scheme shown (a light text colour on a
// dark window is stale even though black is a colour of the dark table too). Scroll bars are
// drawn by their own fixed-grey rule and are left out.
void expectLookPalettes(const QWidget& root, ColorScheme scheme, const char* where)
{
    const LookColours look(scheme);
    QList<const QWidget*> widgets{&root};
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        widgets << child;
    }
    // The pop-up lists of the panes' pickers: windows of their own.
    for (const QComboBox* popup : root.findChildren<QComboBox*>()) {
        widgets << popup->view() << popup->view()->viewport();
    }
    int failures = 0;
    for (const QWidget* widget : widgets) {
        if (qobject_cast<const QScrollBar*>(widget) != nullptr || failures > 5) {
            continue;
        }
        const QPalette palette = widget->palette();
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colorRole = QPalette::ColorRole(role);
                const QRgb colour = palette.color(QPalette::ColorGroup(group), colorRole).rgba();
                const bool textRole =
                    colorRole == QPalette::WindowText || colorRole == QPalette::Text ||
                    colorRole == QPalette::ButtonText || colorRole == QPalette::PlaceholderText;
                const bool ok = textRole && group != QPalette::Disabled ? look.text.contains(colour)
                                                                        : look.any.contains(colour);
                if (!ok) {
                    ++failures;
                    ADD_FAILURE() << where << ": " << describe(*widget).toStdString() << " group "
                                  << group << " role " << role << " is "
                                  << QColor::fromRgba(colour).name(QColor::HexArgb).toStdString();
                }
            }
        }
    }
}

// Whether a pixel carries the look's one hue: the red of destructive actions, or its edge blended
// into the surface, which keeps its hue.
bool isDestructiveRed(QRgb pixel, ColorScheme scheme)
{
    const int red = Theme::color(Theme::Role::destructive, scheme).hslHue();
    const int hue = QColor::fromRgb(pixel).hslHue();
    const int apart = std::abs(hue - red);
    return hue >= 0 && std::min(apart, 360 - apart) <= 12;
}

// The check on pixels: the look is mono but for its destructive red, so no other drawn pixel has
// a hue (Qt's blue highlight and slider would). Nearly transparent pixels carry no colour worth
// the name.
void expectNoHue(const QImage& drawn, ColorScheme scheme, const char* where)
{
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128) {
                continue;
            }
            const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            if (high - low > 8 && !isDestructiveRed(pixel, scheme)) {
                ADD_FAILURE() << where << ": pixel " << x << "," << y << " is "
                              << QColor::fromRgba(pixel).name().toStdString();
                return;
            }
        }
    }
}

// How many pixels differ between two pictures of the same view (all of them when the sizes do).
qsizetype differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        return qsizetype(a.width()) * a.height();
    }
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    qsizetype count = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            count += left.pixel(x, y) != right.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

QRgb pixelAt(const QImage& image, QPoint at)
{
    return image.pixel(at);
}

// A desktop that sets a style of its own, as qt6ct with Adwaita-Dark does: another Qt style (one
// that draws dotted focus frames and bevelled grey buttons), and a style sheet over every
// application with the style's grey buttons and roomier menus.
void setForeignStyle()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    qApp->setStyleSheet(
        QStringLiteral("QPushButton { background: #353535; color: #eeeeee; padding: 9px; }"
                       "QMenu::item { padding: 9px 30px; }"
                       "QAbstractItemView { outline: 1px dotted #ff0000; }"));
}

// The pictures that show the program's look: the popover, its sound and task menus, the main
// window on each pane, a picker's pop-up list and the reset alert.
QImage menuPicture(QMenu& menu)
{
    menu.adjustSize();
    return menu.grab().toImage();
}

QList<QImage> pictures(Program& program)
{
    QList<QImage> shots;
    QWidget& popover = program.popover();
    shots << popover.grab().toImage();
    for (QMenu* menu : popover.findChildren<QMenu*>()) {
        shots << menuPicture(*menu);
    }
    TaskRow* row = popover.findChildren<TaskRow*>().constFirst();
    std::unique_ptr<QMenu> rowMenu(row->makeMenu());
    shots << menuPicture(*rowMenu);
    for (const Pane pane : allPanes) {
        program.show(pane);
        shots << program.window().grab().toImage();
    }
    program.show(Pane::general);
    auto* picker = program.window().findChild<QComboBox*>();
    picker->showPopup();
    Program::settle();
    shots << picker->view()->window()->grab().toImage();
    picker->hidePopup();
    program.show(Pane::goals);
    QAbstractButton* reset = nullptr;
    for (QAbstractButton* button : program.window().findChildren<QAbstractButton*>()) {
        reset = button->text() == QStringLiteral("Reset\u2026") ? button : reset;
    }
    reset->click();
    Program::settle();
    auto* alert = program.window().findChild<QMessageBox*>();
    shots << alert->grab().toImage();
    alert->reject();
    Program::settle();
    return shots;
}

class Appearance : public testing::Test {
protected:
    void SetUp() override { SpringAnimation::setLandAtOnce(true); }
    void TearDown() override { SpringAnimation::setLandAtOnce(false); }
};

} // namespace

TEST_F(Appearance, EveryViewAndPaneShowsOnlyTheLookInEachMode)
{
    // The checks would catch Qt's own colours: none of them is a colour of the look.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const LookColours look(scheme);
        for (const auto role : {QPalette::Highlight, QPalette::Window}) {
            EXPECT_FALSE(look.any.contains(desktopPalette(scheme).color(role).rgba()));
        }
    }
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        Program program(mode.desktop, mode.appearance);
        ASSERT_EQ(Theme::scheme(), mode.shown);
        QWidget& popover = program.popover();
        expectLookPalettes(popover, mode.shown, "popover");
        for (const QMenu* menu : popover.findChildren<QMenu*>()) {
            expectLookPalettes(*menu, mode.shown, "popover menu");
        }
        const QImage panel = popover.grab().toImage();
        expectNoHue(panel, mode.shown, "popover");

        // The task rows stand on the popover's own surface, not on a band of their own.
        const auto rows = popover.findChildren<TaskRow*>();
        ASSERT_EQ(rows.size(), 2);
        const TaskRow* last = rows[0]->y() > rows[1]->y() ? rows[0] : rows[1];
        const QPoint onRow = last->mapTo(&popover, QPoint(last->width() - 40, 2));
        const QPoint belowRows =
            last->mapTo(&popover, QPoint(last->width() - 40, last->height() + 20));
        EXPECT_EQ(QColor(pixelAt(panel, onRow)).name(), QColor(pixelAt(panel, belowRows)).name());

        for (const Pane pane : allPanes) {
            SCOPED_TRACE(title(pane).toStdString());
            program.show(pane);
            MainWindow& window = program.window();
            expectLookPalettes(window, mode.shown, "window");
            for (const QMenu* menu : window.findChildren<QMenu*>()) {
                expectLookPalettes(*menu, mode.shown, "window menu");
            }
            const QImage shot = window.grab().toImage();
            expectNoHue(shot, mode.shown, "window");
            // One surface: the empty top-left corner of the pane is the sidebar's colour.
            const QWidget* detail = window.view()->detail();
            const QPoint paneCorner = detail->mapTo(&window, QPoint(4, 4));
            EXPECT_EQ(QColor(pixelAt(shot, paneCorner)).name(),
                      QColor(pixelAt(shot, QPoint(4, window.height() / 2))).name());
        }
    }
}

TEST_F(Appearance, ASwitchRepaintsEveryShownSurfaceAtOnce)
{
    // However the switch comes, one owner applies it: a click in the General pane, an import
    // that carries another theme, the setting itself, the desktop changing its scheme.
    enum class Source { themeControl, import, setting, desktop };
    const struct {
        Pane pane;
        Source source;
    } cases[] = {
        {Pane::statistics, Source::desktop}, {Pane::general, Source::themeControl},
        {Pane::timer, Source::import},       {Pane::focus, Source::setting},
        {Pane::music, Source::desktop},      {Pane::goals, Source::import},
        {Pane::whatsNew, Source::setting},
    };
    // The secondary level as it is, or flattened over the surface as the palette has it.
    const QColor& secondary = Theme::color(Theme::Role::secondary, ColorScheme::dark);
    const QSet<QRgb> placeholder{
        secondary.rgba(),
        Theme::over(secondary, Theme::color(Theme::Role::surface, ColorScheme::dark)).rgba()};
    for (const auto& c : cases) {
        SCOPED_TRACE(title(c.pane).toStdString());
        const bool followsDesktop = c.source == Source::desktop;
        Program switched(ColorScheme::light,
                         followsDesktop ? AppearanceMode::system : AppearanceMode::light);
        switched.show(c.pane);
        ASSERT_EQ(Theme::scheme(), ColorScheme::light);
        switch (c.source) {
        case Source::themeControl: {
            auto* theme = switched.window().findChild<PillTabs*>();
            ASSERT_NE(theme, nullptr);
            QTest::mouseClick(static_cast<QWidget*>(theme->segments().at(2)), Qt::LeftButton);
            break;
        }
        case Source::import:
            switched.model().settings().importValues(
                {{QStringLiteral("appearance"), SettingValue(QStringLiteral("dark"))}});
            break;
        case Source::setting:
            switched.model().settings().setAppearance(AppearanceMode::dark);
            break;
        case Source::desktop:
            switched.services->takeDesktopScheme(QVariant(1u));
            break;
        }
        Program::settle();
        ASSERT_EQ(Theme::scheme(), ColorScheme::dark);
        expectLookPalettes(switched.window(), ColorScheme::dark, "window after the switch");
        expectLookPalettes(switched.popover(), ColorScheme::dark, "popover after the switch");
        // The placeholders read back in the new scheme's colour.
        EXPECT_TRUE(placeholder.contains(switched.popover()
                                             .findChild<AddTaskField*>()
                                             ->findChild<QLineEdit*>()
                                             ->palette()
                                             .color(QPalette::PlaceholderText)
                                             .rgba()));
        for (const QLineEdit* field : switched.window().findChildren<QLineEdit*>()) {
            if (!field->placeholderText().isEmpty()) {
                EXPECT_TRUE(
                    placeholder.contains(field->palette().color(QPalette::PlaceholderText).rgba()))
                    << field->placeholderText().toStdString();
            }
        }
        const QImage window = switched.window().grab().toImage();
        const QImage popover = switched.popover().grab().toImage();

        // Drawn exactly as the same views drawn fresh in the dark scheme: nothing stale.
        Program fresh(ColorScheme::light, AppearanceMode::dark);
        fresh.show(c.pane);
        EXPECT_EQ(differences(window, fresh.window().grab().toImage()), 0);
        EXPECT_EQ(differences(popover, fresh.popover().grab().toImage()), 0);
    }
}

TEST_F(Appearance, TheDesktopsOwnStyleShowsNowhere)
{
    const Mode desktopModes[] = {modes[1], modes[2]};
    for (const Mode& mode : desktopModes) {
        SCOPED_TRACE(mode.name);
        // What the program looks like on a desktop that sets no style of its own.
        QList<QImage> expected;
        {
            Program plain(mode.desktop, mode.appearance);
            expected = pictures(plain);
        }
        ASSERT_GE(expected.size(), 12);

        Program foreign(mode.desktop, mode.appearance, [] {
            setForeignStyle();
            ASSERT_FALSE(LookStyle::isApplied());
        });
        ASSERT_EQ(Theme::scheme(), mode.shown);
        EXPECT_TRUE(LookStyle::isApplied());
        expectLookPalettes(foreign.popover(), mode.shown, "popover");
        QList<QImage> shown = pictures(foreign);
        expectLookPalettes(foreign.window(), mode.shown, "window");
        ASSERT_EQ(shown.size(), expected.size());
        for (qsizetype index = 0; index < shown.size(); ++index) {
            EXPECT_EQ(differences(shown[index], expected[index]), 0) << "picture " << index;
        }

        // The desktop sets its style again while the program runs (a theme applying its
        // settings late, or the user changing the desktop's style): the look comes back.
        setForeignStyle();
        Program::settle();
        EXPECT_TRUE(LookStyle::isApplied());
        shown = pictures(foreign);
        for (qsizetype index = 0; index < shown.size(); ++index) {
            EXPECT_EQ(differences(shown[index], expected[index]), 0) << "picture " << index;
        }
    }
}
