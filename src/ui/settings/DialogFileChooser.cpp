#include "DialogFileChooser.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace pendril {

DialogFileChooser::DialogFileChooser(QWidget* window)
    : m_window(window)
{
}

QFileDialog* DialogFileChooser::makeDialog(const QString& acceptLabel) const
{
    QWidget* window = m_window ? m_window->window() : nullptr;
    if (window) {
        window->raise();
        window->activateWindow();
    }
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setDirectory(startFolder());
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    showWholeColumns(*dialog);
    return dialog;
}

void DialogFileChooser::showWholeColumns(QFileDialog& dialog)
{
    // Wide enough for the name beside size, kind and date in full, within the screen.
    QScreen* screen = dialog.parentWidget() != nullptr ? dialog.parentWidget()->screen()
                                                       : QGuiApplication::primaryScreen();
    QSize size = preferredSize;
    if (screen != nullptr) {
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    }
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    // The list of files in detail: the name takes what the other columns leave, and they are as
    // wide as what they show. The dialog keeps such a list only where it draws itself (no
    // desktop dialog stands in for it).
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) {
        return;
    }
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

void DialogFileChooser::run(QFileDialog* dialog, Reply reply)
{
    // finished() comes once, for Cancel as for a choice; the dialog deletes itself after.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, reply](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
            reply(files.first());
        } else {
            reply(std::nullopt);
        }
    });
    dialog->open();
}

void DialogFileChooser::chooseFileToSave(const QString& suggestedName, const QString& acceptLabel,
                                         Reply reply)
{
    QFileDialog* dialog = makeDialog(acceptLabel);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("json"));
    // Asking before replacing an existing file is the dialog's default; said here so it stays.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->selectFile(suggestedName);
    run(dialog, std::move(reply));
}

void DialogFileChooser::chooseFileToOpen(const QString& acceptLabel, Reply reply)
{
    QFileDialog* dialog = makeDialog(acceptLabel);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    run(dialog, std::move(reply));
}

} // namespace pendril
