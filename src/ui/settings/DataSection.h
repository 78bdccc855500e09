#pragma once

#include "DataSectionState.h"
#include "Prompter.h"
#include "app/AppModel.h"
#include "app/BackupManager.h"
#include "core/storage/PendrilBackup.h"
#include "platform/Desktop.h"
#include "platform/FileChooser.h"

#include <QFuture>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;

namespace pendril {

class FormSection;
class SymbolLabel;

// The Goals pane's data section: export, import, restore from the automatic backups, the data
// and backups folders, the statistics reset, and the model's save problem and recovery notice.
// Fills a form section with its rows and lives as long as that section; its state (the listed
// backups, the pending import, the open prompts) goes with it. Every change goes through the
// model.
class DataSection : public QObject {
    Q_OBJECT

public:
    using Entries = QList<BackupManager::Entry>;

    // What the section reaches beyond the model. The chooser, prompter and desktop must outlive
    // the section.
    struct Services {
        FileChooser* chooser = nullptr;
        Prompter* prompter = nullptr;
        Desktop* desktop = nullptr;
        // Lists the backups off the main thread; by default the model's backup manager.
        std::function<QFuture<Entries>()> loadEntries;
        // The user's formats and time zone, for dates.
        QLocale locale;
        Calendar calendar = Calendar::system();
    };

    // An import or a restore that waits for the user's answer.
    struct PendingImport {
        QUuid id;
        PendrilBackup backup;
        // How the confirmation names where the data comes from.
        QString source;
        BackupManager::SafetyReason reason = BackupManager::SafetyReason::import;
    };

    DataSection(FormSection* section, AppModel& model, Services services);

    // Asks for a file and writes all data to it.
    void exportData();
    // Asks for a backup file, reads and checks it, then asks how to bring it in.
    void chooseFile();
    // Asks how to bring back the listed backup.
    void restore(const BackupManager::Entry& entry);
    // Brings the pending data in; a failure shows in the alert.
    void apply(const PendingImport& pending, AppModel::ImportMode mode);
    // Asks, then clears the session history after a safety copy.
    void confirmReset();
    void resetStatistics();
    void showDataFolder();
    void showBackupsFolder();
    // Lists the backups again; only the newest load started counts.
    void reload();

    // The chooser made after the section (by the pane that owns both).
    void setFileChooser(FileChooser* chooser) { m_services.chooser = chooser; }

    const Entries& entries() const { return m_entries; }
    const std::optional<PendingImport>& pending() const { return m_pending; }
    const std::optional<QString>& problem() const { return m_problem; }
    bool resetConfirmationShown() const { return m_confirmReset; }

    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* restoreButton() const { return m_restore; }
    QMenu* restoreMenu() const { return m_menu; }
    QPushButton* showDataButton() const { return m_showData; }
    QPushButton* resetButton() const { return m_reset; }
    QWidget* saveErrorRow() const { return m_saveErrorRow; }
    QLabel* saveErrorLabel() const { return m_saveErrorLabel; }
    QWidget* backupErrorRow() const { return m_backupErrorRow; }
    QLabel* backupErrorLabel() const { return m_backupErrorLabel; }
    QWidget* recoveryRow() const { return m_recoveryRow; }
    QLabel* recoveryLabel() const { return m_recoveryLabel; }

signals:
    // A load of the backup list has been stored in entries().
    void entriesLoaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeExport(const QString& path);
    void readChosen(const QString& path);
    void setPending(PendingImport pending);
    void fail(DataSectionState::Failure failure, const QString& text);
    void rebuildMenu();
    void showStatus();
    QWidget* makeStatusRow(const QString& symbol, QLabel*& label);

    FormSection* m_section;
    AppModel& m_model;
    Services m_services;

    Entries m_entries;
    std::optional<PendingImport> m_pending;
    bool m_confirmReset = false;
    std::optional<QString> m_problem;
    // Numbers the loads so that only the newest one started is stored.
    quint64 m_loadNumber = 0;
    bool m_shownOnce = false;

    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_restore = nullptr;
    QMenu* m_menu = nullptr;
    QPushButton* m_showData = nullptr;
    QPushButton* m_reset = nullptr;
    QWidget* m_saveErrorRow = nullptr;
    QLabel* m_saveErrorLabel = nullptr;
    QWidget* m_backupErrorRow = nullptr;
    QLabel* m_backupErrorLabel = nullptr;
    QWidget* m_recoveryRow = nullptr;
    QLabel* m_recoveryLabel = nullptr;
};

} // namespace pendril
