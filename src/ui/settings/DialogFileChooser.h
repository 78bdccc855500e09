#pragma once

#include "platform/FileChooser.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

class QFileDialog;

namespace pendril {

// The file chooser on Qt's file dialog (or the one the desktop's Qt platform theme puts in its
// place), modal to one window, which is raised and activated first so the dialog comes up in
// front of it.
class DialogFileChooser : public FileChooser {
public:
    // The dialog's size where the screen has room.
    static constexpr QSize preferredSize{780, 480};

    explicit DialogFileChooser(QWidget* window);

    void chooseFileToSave(const QString& suggestedName, const QString& acceptLabel,
                          Reply reply) override;
    void chooseFileToOpen(const QString& acceptLabel, Reply reply) override;

private:
    QFileDialog* makeDialog(const QString& acceptLabel) const;
    static void showWholeColumns(QFileDialog& dialog);
    static void run(QFileDialog* dialog, Reply reply);

    QPointer<QWidget> m_window;
};

} // namespace pendril
