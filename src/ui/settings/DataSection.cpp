#include "DataSection.h"

#include "FormButton.h"
#include "FormRows.h"
#include "FormSection.h"
#include "core/json/JsonError.h"
#include "core/storage/FileSystem.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/PlainText.h"
#include "ui/look/SymbolLabel.h"
#include "ui/look/ThemeForeground.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include <sys/stat.h>

namespace pendril {

namespace {

using Failure = DataSectionState::Failure;

// The path with its symbolic links resolved, also for a file that does not exist yet: a dangling
// link is followed to its target, and a missing file's folder is resolved.
QString resolved(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // Deep enough for any real chain; a loop ends here too.
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (info.exists()) {
            return info.canonicalFilePath();
        }
        if (!info.isSymLink()) {
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) +
                   QLatin1Char('/') + info.fileName();
        }
        current = info.symLinkTarget();
    }
    return QDir::cleanPath(current);
}

// Whether both paths name one existing file (links followed; hard links count).
bool sameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether writing to the path would put a backup document in place of a live data file, which
// the next launch would find damaged and set aside.
bool isLiveDataFile(const QString& path, const QString& dataDirectory)
{
    for (const QString& name : {DataFiles::tasksFileName, DataFiles::sessionsFileName}) {
        const QString live = dataDirectory + QLatin1Char('/') + name;
        if (sameFile(path, live) || resolved(path) == resolved(live)) {
            return true;
        }
    }
    return false;
}

// The form's button with a chevron after its title: it opens a menu.
class PullDownButton : public FormButton {
public:
    explicit PullDownButton(const QString& text)
        : FormButton(PlainText::forControl(text))
    {
    }

    QSize sizeHint() const override
    {
        const QSize base = FormButton::sizeHint();
        return {base.width() + chevronSpace, base.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    static constexpr int chevronSpace = 14;

    void paintEvent(QPaintEvent* /*event*/) override
    {
        // The same surface as every form button; the title moves left to make room.
        const ColorScheme scheme = Theme::scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        qreal fill = scheme == ColorScheme::dark ? 0.10 : 0.06;
        if (isDown() || (menu() && menu()->isVisible())) {
            fill += 0.08;
        } else if (underMouse()) {
            fill += 0.04;
        }
        painter.fillPath(path, Theme::color(Theme::Role::primary, scheme, fill));
        painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, 0.10), 1));
        painter.drawPath(path);
        const QColor ink =
            Theme::color(isEnabled() ? Theme::Role::primary : Theme::Role::tertiary, scheme);
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(QRect(12, 0, width() - 24 - chevronSpace, height()),
                         Qt::AlignCenter | Qt::TextShowMnemonic, text());
        // A small downward chevron.
        const qreal x = width() - 12 - 7;
        const qreal y = height() / 2.0 - 1.5;
        painter.setPen(QPen(Theme::color(Theme::Role::secondary, scheme), 1.4, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(
            QPolygonF{QPointF(x, y), QPointF(x + 3.5, y + 3.5), QPointF(x + 7, y)});
    }
};

} // namespace

DataSection::DataSection(FormSection* section, AppModel& model, Services services)
    : QObject(section)
    , m_section(section)
    , m_model(model)
    , m_services(std::move(services))
{
    if (!m_services.loadEntries) {
        AppModel* model = &m_model;
        m_services.loadEntries = [model] { return model->loadBackups(); };
    }

    m_export = FormRows::makeButton(DataSectionState::exportButton);
    section->addLabeled(DataSectionState::exportLabel, {m_export});
    connect(m_export, &QPushButton::clicked, this, &DataSection::exportData);

    m_import = FormRows::makeButton(DataSectionState::importButton);
    m_restore = new PullDownButton(DataSectionState::restoreMenu);
    m_menu = new QMenu(m_restore);
    m_restore->setMenu(m_menu);
    MenuOpening::follow(*m_restore);
    section->addLabeled(DataSectionState::importLabel, {m_import, m_restore});
    connect(m_import, &QPushButton::clicked, this, &DataSection::chooseFile);
    rebuildMenu();

    m_showData = FormRows::makeButton(DataSectionState::showDataButton);
    section->addLabeled(DataSectionState::storedLabel, {m_showData});
    connect(m_showData, &QPushButton::clicked, this, &DataSection::showDataFolder);

    auto* reset = new FormButton(FormRows::controlText(DataSectionState::resetButton));
    reset->setDestructive(true);
    m_reset = reset;
    section->addLabeled(DataSectionState::statisticsLabel, {m_reset});
    connect(m_reset, &QPushButton::clicked, this, &DataSection::confirmReset);

    m_saveErrorRow = makeStatusRow(DataSectionState::saveErrorSymbol, m_saveErrorLabel);
    section->addWidget(m_saveErrorRow);
    m_backupErrorRow = makeStatusRow(DataSectionState::saveErrorSymbol, m_backupErrorLabel);
    section->addWidget(m_backupErrorRow);
    m_recoveryRow = makeStatusRow(DataSectionState::recoverySymbol, m_recoveryLabel);
    section->addWidget(m_recoveryRow);
    showStatus();
    connect(&m_model, &AppModel::saveErrorChanged, this, &DataSection::showStatus);
    connect(&m_model, &AppModel::backupErrorChanged, this, &DataSection::showStatus);
    connect(&m_model, &AppModel::recoveryNoticeChanged, this, &DataSection::showStatus);

    section->setFooter(DataSectionState::footer);

    // Listed when built and each time the section is shown again (the window reopened on this
    // pane).
    section->installEventFilter(this);
    reload();
}

QWidget* DataSection::makeStatusRow(const QString& symbol, QLabel*& label)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    auto* icon = new SymbolLabel(symbol, 12, Theme::Role::secondary, row);
    layout->addWidget(icon, 0, Qt::AlignTop);
    label = new QLabel(row);
    label->setFont(Fonts::system(10));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ThemeForeground::bind(label, Theme::Role::secondary);
    layout->addWidget(label, 1);
    return row;
}

void DataSection::showStatus()
{
    const auto show = [](QWidget* row, QLabel* label, const std::optional<QString>& text) {
        PlainText::setLabel(*label, text.value_or(QString()));
        row->setVisible(text.has_value());
        // Selected with the pointer and copied with the keys; with nothing to say it takes no
        // focus, and is no nameless stop to a screen reader.
        label->setFocusPolicy(text ? Qt::ClickFocus : Qt::NoFocus);
    };
    // The save error carries the system's words: one caption of them.
    const std::optional<QString>& saveError = m_model.saveError();
    show(m_saveErrorRow, m_saveErrorLabel,
         saveError ? std::optional(PlainText::forCaption(*saveError)) : std::nullopt);
    const std::optional<QString>& backupError = m_model.backupError();
    show(m_backupErrorRow, m_backupErrorLabel,
         backupError ? std::optional(PlainText::forCaption(*backupError)) : std::nullopt);
    show(m_recoveryRow, m_recoveryLabel, m_model.recoveryNotice());
}

bool DataSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_section && event->type() == QEvent::Show) {
        // The first show is the one the constructor's load already serves.
        if (m_shownOnce) {
            reload();
        }
        m_shownOnce = true;
    }
    return QObject::eventFilter(watched, event);
}

void DataSection::reload()
{
    const quint64 number = ++m_loadNumber;
    // The watcher is the section's child: when the section goes first, the result goes nowhere.
    auto* watcher = new QFutureWatcher<Entries>(this);
    connect(watcher, &QFutureWatcher<Entries>::finished, this, [this, watcher, number] {
        watcher->deleteLater();
        // An older load that ends after a newer one started would hide what the newer finds.
        if (number != m_loadNumber || watcher->isCanceled()) {
            return;
        }
        m_entries = watcher->result();
        rebuildMenu();
        emit entriesLoaded();
    });
    watcher->setFuture(m_services.loadEntries());
}

void DataSection::rebuildMenu()
{
    m_menu->clear();
    const auto items =
        DataSectionState::restoreItems(m_entries, m_services.locale, m_services.calendar);
    for (const DataSectionState::RestoreItem& item : items) {
        QAction* action = m_menu->addAction(PlainText::forControl(item.title));
        if (item.path.isEmpty()) {
            action->setEnabled(false);
            continue;
        }
        connect(action, &QAction::triggered, this, [this, path = item.path] {
            for (const BackupManager::Entry& entry : std::as_const(m_entries)) {
                if (entry.path == path) {
                    restore(entry);
                    return;
                }
            }
        });
    }
    m_menu->addSeparator();
    QAction* showBackups = m_menu->addAction(DataSectionState::showBackups);
    connect(showBackups, &QAction::triggered, this, &DataSection::showBackupsFolder);
}

void DataSection::exportData()
{
    if (!m_services.chooser) {
        return;
    }
    const QPointer<DataSection> self(this);
    m_services.chooser->chooseFileToSave(
        DataSectionState::exportFileName(m_model.clock()(), m_services.calendar),
        DataSectionState::exportAccept, [self](const std::optional<QString>& path) {
            if (self && path) {
                self->writeExport(*path);
            }
        });
}

void DataSection::writeExport(const QString& path)
{
    if (isLiveDataFile(path, m_model.dataDirectory())) {
        fail(Failure::exportData,
             DataSectionState::writeFailedPrefix + DataSectionState::liveFileRefusal);
        return;
    }
    m_model.exportBackup(path, this, [this](const std::optional<QString>& failure) {
        if (failure) {
            fail(Failure::exportData, DataSectionState::writeFailedPrefix + *failure);
        }
    });
}

void DataSection::chooseFile()
{
    if (!m_services.chooser) {
        return;
    }
    const QPointer<DataSection> self(this);
    m_services.chooser->chooseFileToOpen(DataSectionState::importAccept,
                                         [self](const std::optional<QString>& path) {
                                             if (self && path) {
                                                 self->readChosen(*path);
                                             }
                                         });
}

void DataSection::readChosen(const QString& path)
{
    try {
        // Looked at before anything is opened: a pipe or a device would never end, and a file
        // over the limit is not worth reading. The read itself checks both again, on the file
        // it opened.
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
            if (!S_ISREG(status.st_mode)) {
                throw PendrilBackup::Problem::notABackup();
            }
            if (status.st_size > PendrilBackup::maxFileSize) {
                throw PendrilBackup::Problem::tooLarge();
            }
        }
        PendrilBackup backup = PendrilBackup::decodeFile(path, m_model.files(), m_model.clock());
        setPending({QUuid::createUuid(), std::move(backup), DataSectionState::fileSource(path),
                    BackupManager::SafetyReason::import});
    } catch (const PendrilBackup::Problem& problem) {
        fail(Failure::bringBack, problem.description());
    } catch (const FileError& error) {
        fail(Failure::bringBack, error.message());
    }
}

void DataSection::restore(const BackupManager::Entry& entry)
{
    setPending({QUuid::createUuid(), entry.backup, DataSectionState::backupSource(entry.kind()),
                BackupManager::SafetyReason::restore});
}

void DataSection::setPending(PendingImport pending)
{
    m_pending = std::move(pending);
    if (!m_services.prompter) {
        return;
    }
    const QUuid id = m_pending->id;
    const QPointer<DataSection> self(this);
    m_services.prompter->ask(m_section,
                             DataSectionState::importPrompt(m_pending->source, m_pending->backup,
                                                            m_services.locale, m_services.calendar),
                             [self, id](qsizetype choice) {
                                 // Only the confirmation of the value still pending acts on it.
                                 if (!self || !self->m_pending || self->m_pending->id != id) {
                                     return;
                                 }
                                 const PendingImport pending = std::move(*self->m_pending);
                                 self->m_pending.reset();
                                 if (choice == DataSectionState::replaceChoice) {
                                     self->apply(pending, AppModel::ImportMode::replace);
                                 } else if (choice == DataSectionState::mergeChoice) {
                                     self->apply(pending, AppModel::ImportMode::merge);
                                 }
                             });
}

void DataSection::apply(const PendingImport& pending, AppModel::ImportMode mode)
{
    m_model.importBackup(pending.backup, mode, pending.reason, this,
                         [this](const std::optional<QString>& failure) {
                             if (failure) {
                                 fail(Failure::bringBack, *failure);
                                 return;
                             }
                             // Lists the safety copy the import just made.
                             reload();
                         });
}

void DataSection::confirmReset()
{
    m_confirmReset = true;
    if (!m_services.prompter) {
        return;
    }
    const QPointer<DataSection> self(this);
    m_services.prompter->ask(m_section, DataSectionState::resetPrompt(), [self](qsizetype choice) {
        if (!self) {
            return;
        }
        self->m_confirmReset = false;
        if (choice == DataSectionState::resetChoice) {
            self->resetStatistics();
        }
    });
}

void DataSection::resetStatistics()
{
    m_model.resetStatistics(this, [this](const std::optional<QString>& failure) {
        if (failure) {
            fail(Failure::reset, DataSectionState::safetyCopyFailed);
            return;
        }
        reload();
    });
}

void DataSection::showDataFolder()
{
    // Shown as it is: a folder that isn't there yet is not made for the look.
    if (m_services.desktop) {
        m_services.desktop->reveal(m_model.dataDirectory());
    }
}

void DataSection::showBackupsFolder()
{
    const QString folder = m_model.backups().directory();
    try {
        // Made the way backups make it: missing folders are the user's alone.
        m_model.files().makeFolder(folder);
    } catch (const FileError&) {
        // Shown anyway; the file manager says what is missing.
    }
    if (m_services.desktop) {
        m_services.desktop->reveal(folder);
    }
}

void DataSection::fail(DataSectionState::Failure failure, const QString& text)
{
    m_problem = text;
    if (!m_services.prompter) {
        return;
    }
    const QPointer<DataSection> self(this);
    m_services.prompter->ask(m_section, DataSectionState::alert(failure, text),
                             [self, text](qsizetype) {
                                 // A newer problem keeps its own alert.
                                 if (self && self->m_problem == text) {
                                     self->m_problem.reset();
                                 }
                             });
}

} // namespace pendril
