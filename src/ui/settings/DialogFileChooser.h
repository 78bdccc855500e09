#pragma once

#include "platform/FileChooser.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;

namespace pendril {

// The file chooser on the desktop's file dialogs, modal to one window, which is raised and
// activated first so the dialog comes up in front of it.
class DialogFileChooser : public FileChooser {
public:
    explicit DialogFileChooser(QWidget* window);

    void chooseFileToSave(const QString& suggestedName, const QString& acceptLabel,
                          Reply reply) override;
    void chooseFileToOpen(const QString& acceptLabel, Reply reply) override;

private:
    QFileDialog* makeDialog(const QString& acceptLabel) const;
    static void run(QFileDialog* dialog, Reply reply);

    QPointer<QWidget> m_window;
};

} // namespace pendril
