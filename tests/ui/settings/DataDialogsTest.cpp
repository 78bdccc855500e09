// The real message boxes and file dialogs behind the data section's seams, on the offscreen
// platform: what they show and what they report, answered without a nested event loop.

#include "WidgetImages.h"
#include "support/EventLoop.h"
#include "ui/settings/DialogFileChooser.h"
#include "ui/settings/FormButton.h"
#include "ui/look/LookStyle.h"
#include "ui/look/Theme.h"
#include "ui/settings/MessageBoxPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>

using namespace pendril;

namespace {

// The title and message carry markup characters (<b>, <i>, &) so the tests can see the box print
// them literally; the callback reports the chosen position in the choices list, so Replace, Merge
// and Cancel come back as 0, 1 and 2.
const Prompt importPrompt{QStringLiteral("Bring back data from \u201c<b>x</b>.json\u201d?"),
                          QStringLiteral("1 task \u00b7 1 session & <i>more</i>"),
                          {{QStringLiteral("Replace Current Data"), Prompt::Role::destructive},
                           {QStringLiteral("Merge"), Prompt::Role::normal},
                           {QStringLiteral("Cancel"), Prompt::Role::cancel}}};

// Expects exactly one message box among the widget's children: none, or a leftover next to a new
// one, gives null, which the callers' ASSERT_NE turns into a failure.
QMessageBox* openBox(QWidget& over)
{
    const auto boxes = over.findChildren<QMessageBox*>();
    return boxes.size() == 1 ? boxes.first() : nullptr;
}

// Exact, case-sensitive match on the button's text; null when no button has it.
QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

TEST(MessageBoxPrompter, ShowsPlainTextAndReportsTheChosenButton)
{
    const std::vector<std::pair<QString, qsizetype>> cases{
        {"Replace Current Data", 0},
        {"Merge", 1},
        {"Cancel", 2},
    };
    // Each case gets its own window and prompter, so openBox can't find boxes from earlier cases.
    for (const auto& [button, expected] : cases) {
        QWidget window;
        window.show();
        MessageBoxPrompter prompter;
        QList<qsizetype> answers;
        prompter.ask(&window, importPrompt, [&](qsizetype choice) { answers << choice; });
        QMessageBox* box = openBox(window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), importPrompt.title);
        EXPECT_EQ(box->informativeText(), importPrompt.message);
        // Every label in the box, not just the two texts, must be plain text, so the title's <b>
        // shows as written.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        // The safe way out is what Return and Escape take.
        EXPECT_EQ(box->escapeButton()->text(), "Cancel");
        // Both keys land on the cancel-role choice, never on the destructive one listed first.
        EXPECT_EQ(box->defaultButton()->text(), "Cancel");
        ASSERT_NE(buttonNamed(*box, button), nullptr);
        // ask returns with the box open and nothing answered; the reply comes only from a button.
        EXPECT_TRUE(answers.isEmpty());
        buttonNamed(*box, button)->click();
        // Pending events run first, so a reply sent through the event loop has arrived before the
        // check.
        QApplication::processEvents();
        EXPECT_EQ(answers, QList<qsizetype>{expected}) << button.toStdString();
    }
}

TEST(MessageBoxPrompter, TheMessageReadsInLinesNotANarrowColumn)
{
    QWidget window;
    window.show();
    MessageBoxPrompter prompter;
    prompter.ask(&window,
                 {QStringLiteral("Reset all statistics?"),
                  QStringLiteral("This clears your session history, streak and heatmap. Your "
                                 "tasks stay. A backup is kept first, so you can bring it back "
                                 "with Restore."),
                  {{QStringLiteral("Reset Statistics"), Prompt::Role::destructive},
                   {QStringLiteral("Cancel"), Prompt::Role::cancel}}},
                 {});
    QMessageBox* box = openBox(window);
    ASSERT_NE(box, nullptr);
    // Lets the box lay itself out, so its width and the label's height are final.
    QApplication::processEvents();
    EXPECT_GE(box->width(), MessageBoxPrompter::messageWidth);
    const QLabel* message = nullptr;
    // Keeps the last label whose text starts with the message's first words; the heading and the
    // icon label don't match.
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        message = label->text().startsWith(QStringLiteral("This clears")) ? label : message;
    }
    ASSERT_NE(message, nullptr);
    // Three lines or so, not eight.
    EXPECT_LE(message->height(), 4 * message->fontMetrics().lineSpacing());
    // Closes the box while the window still exists; no callback was given here.
    box->reject();
}

TEST(MessageBoxPrompter, TheSignFollowsASchemeSwitchWhileTheAlertIsOpen)
{
    // The application palette is saved and put back at the end, so the dark scheme set below
    // doesn't carry into later tests.
    LookStyle::apply();
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Theme::palette(ColorScheme::light));
    QWidget window;
    window.show();
    MessageBoxPrompter prompter;
    prompter.ask(&window, importPrompt, {});
    QMessageBox* box = openBox(window);
    ASSERT_NE(box, nullptr);
    QApplication::processEvents();
    const int width = box->width();
    // The lightness of the sign's ink: its most opaque pixels.
    const auto ink = [box] {
        // QMessageBox gives its icon label this object name.
        const QLabel* sign = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        const QImage image = sign ? sign->pixmap().toImage() : QImage();
        int lightness = -1;
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() > alpha) {
                    alpha = pixel.alpha();
                    lightness = pixel.lightness();
                }
            }
        }
        return lightness;
    };
    // Lightness runs from 0 to 255: dark ink under 80 on the light scheme, light ink over 175 once
    // the dark one arrives, so the sign must be redrawn in place.
    EXPECT_LT(ink(), 80);

    // The desktop's scheme arrives, dark, while the alert is open.
    QApplication::setPalette(Theme::palette(ColorScheme::dark));
    QApplication::processEvents();
    EXPECT_GT(ink(), 175);
    // Redrawing the sign must not resize the open box.
    EXPECT_EQ(box->width(), width);
    box->reject();
    QApplication::setPalette(before);
}

TEST(MessageBoxPrompter, EscapeCancelsAndAViewThatGoesTakesItsPromptAlong)
{
    QWidget window;
    window.show();
    MessageBoxPrompter prompter;
    QList<qsizetype> answers;
    prompter.ask(&window, importPrompt, [&](qsizetype choice) { answers << choice; });
    ASSERT_NE(openBox(window), nullptr);
    // reject is what Escape does; it reports the cancel-role choice, index 2.
    openBox(window)->reject();
    QApplication::processEvents();
    EXPECT_EQ(answers, QList<qsizetype>{2});

    // An alert's one button.
    answers.clear();
    prompter.ask(&window,
                 {QStringLiteral("Couldn't export your data"),
                  QStringLiteral("disk full"),
                  {{QStringLiteral("OK"), Prompt::Role::cancel}}},
                 [&](qsizetype choice) { answers << choice; });
    ASSERT_NE(openBox(window), nullptr);
    openBox(window)->reject();
    QApplication::processEvents();
    // With a single choice, the cancel role is index 0, and reject reports it.
    EXPECT_EQ(answers, QList<qsizetype>{0});

    answers.clear();
    // The prompt is asked over a child widget; deleting that widget takes the box with it, and the
    // callback is never called.
    auto view = std::make_unique<QWidget>(&window);
    prompter.ask(view.get(), importPrompt, [&](qsizetype choice) { answers << choice; });
    view.reset();
    QApplication::processEvents();
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty());
    EXPECT_TRUE(answers.isEmpty());
}

namespace {

// Lays dialog buttons out as one desktop does.
class ButtonLayoutStyle : public QProxyStyle {
public:
    // Stores the layout that styleHint hands back for SH_DialogButtonLayout.
    explicit ButtonLayoutStyle(QDialogButtonBox::ButtonLayout layout)
        : m_layout(layout)
    {
    }

    // Only the dialog button layout hint is changed; every other hint comes from the base proxy.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonLayout) {
            return m_layout;
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    QDialogButtonBox::ButtonLayout m_layout;
};

// The box's button titles from left to right.
QStringList titlesInRow(QMessageBox& box)
{
    // Sorts the buttons by their x position in the box's coordinates, so the titles read in the
    // order a user sees them.
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [&box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
    });
    QStringList titles;
    for (const QAbstractButton* button : buttons) {
        titles << button->text();
    }
    return titles;
}

} // namespace

TEST(MessageBoxPrompter, ButtonsKeepTheirOrderOnEveryDesktopAndTheHeadingIsBold)
{
    // These layouts place buttons of different roles in different orders; the prompt is expected
    // to keep its own order under each.
    const std::pair<const char*, QDialogButtonBox::ButtonLayout> desktops[] = {
        {"KDE", QDialogButtonBox::KdeLayout},
        {"GNOME", QDialogButtonBox::GnomeLayout},
        {"Windows", QDialogButtonBox::WinLayout},
    };
    for (const auto& [desktop, layout] : desktops) {
        // Names the desktop in any failure from this pass.
        SCOPED_TRACE(desktop);
        QWidget window;
        window.show();
        MessageBoxPrompter prompter;
        prompter.ask(&window, importPrompt, {});
        QMessageBox* box = openBox(window);
        ASSERT_NE(box, nullptr);
        auto* row = box->findChild<QDialogButtonBox*>();
        ASSERT_NE(row, nullptr);
        ButtonLayoutStyle style(layout);
        // The style is set on the button row alone; a style passed to setStyle is not owned by the
        // widget, so it is cleared at the end of the pass before style goes out of scope.
        row->setStyle(&style);
        // Lays the box out again at once, so the new hint has placed the buttons before their
        // positions are read.
        box->layout()->activate();
        EXPECT_EQ(titlesInRow(*box), (QStringList{"Replace Current Data", "Merge", "Cancel"}));
        // The form's own buttons, which no desktop style draws; the destructive choice alone is
        // marked. The heading stands out, the message does not.
        for (const QAbstractButton* button : box->buttons()) {
            EXPECT_NE(qobject_cast<const FormButton*>(button), nullptr)
                << button->text().toStdString();
        }
        const auto* replace = qobject_cast<FormButton*>(buttonNamed(*box, "Replace Current Data"));
        const auto* merge = qobject_cast<FormButton*>(buttonNamed(*box, "Merge"));
        ASSERT_TRUE(replace != nullptr && merge != nullptr);
        EXPECT_TRUE(replace->isDestructive());
        EXPECT_FALSE(merge->isDestructive());
        // The default one, which Return presses, stands out by a stronger edge.
        auto* cancel = qobject_cast<FormButton*>(buttonNamed(*box, "Cancel"));
        ASSERT_TRUE(cancel != nullptr && cancel->isDefault());
        // Alpha of the top-middle pixel of the rendered button: the strength of its upper edge.
        const auto edge = [](QAbstractButton* button) {
            return test::pixel(test::render(*button), QPoint(button->width() / 2, 0)).alpha();
        };
        // Cancel, the default, must beat Merge by more than 20 in alpha at that pixel.
        EXPECT_GT(edge(cancel), edge(buttonNamed(*box, "Merge")) + 20);
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == importPrompt.title) {
                EXPECT_TRUE(label->font().bold());
            } else if (label->text() == importPrompt.message) {
                EXPECT_FALSE(label->font().bold());
            }
        }
        row->setStyle(nullptr);
        box->reject();
        QApplication::processEvents();
    }
}

TEST(DialogFileChooser, SaveDialogAsksForJsonUnderTheSuggestedName)
{
    QTemporaryDir folder;
    QWidget window;
    window.show();
    DialogFileChooser chooser(&window);
    // One entry per reply: a path, or nullopt when the dialog is cancelled.
    QList<std::optional<QString>> replies;
    chooser.chooseFileToSave(QStringLiteral("Pendril Backup 2026-03-14.json"),
                             QStringLiteral("Export"),
                             [&](const std::optional<QString>& path) { replies << path; });
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), "json");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"JSON (*.json)"});
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Export");
    // Overwrite confirmation stays on.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // Not the folder the program was started from (here the build folder).
    const QString start = dialog->directory().absolutePath();
    EXPECT_NE(start, QDir::currentPath());
    EXPECT_TRUE(start == QDir::homePath() ||
                start == QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        << start.toStdString();
    // Picks a temporary folder and a name without a suffix; the default suffix turns it into
    // mine.json.
    dialog->setDirectory(folder.path());
    dialog->selectFile(QStringLiteral("mine"));
    // Calls the dialog's accept slot by name, since no exec loop is running to take a click.
    QMetaObject::invokeMethod(dialog, "accept");
    QApplication::processEvents();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0], folder.path() + "/mine.json");

    chooser.chooseFileToOpen(QStringLiteral("Import"),
                             [&](const std::optional<QString>& path) { replies << path; });
    dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Import");
    // Cancelling the open dialog replies nullopt.
    dialog->reject();
    QApplication::processEvents();
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[1], std::nullopt);
}

TEST(DialogFileChooser, EveryColumnOfTheFileListShowsItsTextWhole)
{
    QTemporaryDir folder;
    // An empty file with a long, dated name, to fill the name and date columns.
    QFile(folder.filePath("Pendril Backup 2026-03-14.json")).open(QIODevice::WriteOnly);
    QWidget window;
    window.resize(900, 660);
    window.show();
    DialogFileChooser chooser(&window);
    chooser.chooseFileToOpen(QStringLiteral("Import"), [](const std::optional<QString>&) {});
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder.path());
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    // The dialog's file list fills in after the folder is set; this waits for its one row.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount(list->rootIndex()) == 1; }));
    QApplication::processEvents();
    // Name, size, kind and date: each column as wide as its title and its cell need.
    const QHeaderView* header = list->header();
    // Hidden columns are skipped; each shown column must be at least as wide as the larger of its
    // header's hint and its first cell's hint.
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) {
            continue;
        }
        const QModelIndex cell = list->model()->index(0, column, list->rootIndex());
        EXPECT_GE(header->sectionSize(column),
                  std::max(header->sectionSizeHint(column), list->sizeHintForIndex(cell).width()))
            << column << ": " << cell.data().toString().toStdString();
    }
    dialog->reject();
}
