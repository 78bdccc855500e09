#include "DialogFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace pendril {

namespace {

// The user's documents, else their home; never the folder the program happened to start in.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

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
    return dialog;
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
