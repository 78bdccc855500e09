/*
 * Starts the program at login by writing a desktop entry into the user's autostart folder, and
 * stops it by deleting that entry. makeSystemLoginItem points the item at the autostart folder
 * under the XDG config folder and at the running executable. registerItem builds the entry,
 * quoting the program path through execValue, creates any missing folders, then writes the file
 * through QSaveFile and syncs the folder. unregisterItem deletes the file when it is there and
 * syncs the folder the same way. Every failure throws LoginItemError with a message that starts
 * with the register or unregister prefix.
 */
#include "AutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>

namespace pendril {

namespace {

const QString registerFailure = QStringLiteral("Couldn't add Pendril to the login items: ");
const QString unregisterFailure = QStringLiteral("Couldn't remove Pendril from the login items: ");

// Creates the folder and its missing parents; the folders made here are private to the user.
void makeFolder(const QString& path)
{
    // The path is made absolute and cleaned so the walk up to the parents ends: at the root,
    // QFileInfo gives the root itself as its path, and the check below stops there.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir()) {
        return;
    }
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute) {
        makeFolder(parent);
    }
    // A failed mkdir is taken as success when the folder exists afterwards, for instance when
    // another process made it in between. Folders that already exist returned above and keep their
    // permissions.
    if (!QDir().mkdir(absolute, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
        !QFileInfo(absolute).isDir()) {
        throw LoginItemError((registerFailure + QStringLiteral("the folder ") +
                              QFileInfo(absolute).fileName() + QStringLiteral(" cannot be made."))
                                 .toStdString());
    }
}

// Makes a finished rename survive a power cut.
void syncFolder(const QString& path)
{
    // A folder that cannot be opened is passed over without an error, since the renamed file is
    // already in place by then.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

std::unique_ptr<LoginItem> makeSystemLoginItem()
{
    return std::make_unique<AutostartLoginItem>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/autostart"),
        QCoreApplication::applicationFilePath());
}

AutostartLoginItem::AutostartLoginItem(QString folder, QString programPath)
    : m_folder(std::move(folder))
    , m_programPath(std::move(programPath))
{
}

QString AutostartLoginItem::filePath() const
{
    return m_folder + QLatin1Char('/') + fileName;
}

// Two layers of escaping: the Exec rule for a quoted argument, then the key-file string rule on
// top. For example, /opt/a"b gives "/opt/a\\"b", a single backslash becomes four, and a % becomes
// %%.
QString AutostartLoginItem::execValue(const QString& programPath)
{
    QString value = QStringLiteral("\"");
    for (const QChar c : programPath) {
        switch (c.unicode()) {
        // Inside a quoted argument these four take a backslash; the key-file string rule then
        // doubles every backslash.
        case u'"':
        case u'`':
        case u'$':
            value += QStringLiteral("\\\\") + c;
            break;
        case u'\\':
            value += QStringLiteral("\\\\\\\\");
            break;
        case u'%': // a single one would start a field code
            value += QStringLiteral("%%");
            break;
        // Newline, tab and carriage return are written as the key-file escapes \n, \t and \r.
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        default:
            // Any other character below 0x20, and DEL, rejects the whole path with an error;
            // nothing is written.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                throw LoginItemError(registerFailure.toStdString() +
                                     "the program's path holds a control character.");
            }
            value += c;
        }
    }
    return value + QLatin1Char('"');
}

void AutostartLoginItem::registerItem()
{
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Pendril\n"
                                         "Exec=") +
                          execValue(m_programPath) + QLatin1Char('\n');
    // The folder must exist before QSaveFile can open, since QSaveFile writes a temporary file
    // next to the target.
    makeFolder(m_folder);
    const QByteArray bytes = entry.toUtf8();
    QSaveFile file(filePath());
    // Until commit, the bytes go to a temporary file, so a failed open, a short write or a failed
    // commit leaves any earlier entry as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw LoginItemError((registerFailure + file.errorString()).toStdString());
    }
    // Runs only after the commit's rename, so the new entry survives a power cut.
    syncFolder(m_folder);
}

void AutostartLoginItem::unregisterItem()
{
    const QFileInfo info(filePath());
    // exists() follows a symbolic link, so a link whose target is gone reports false; the
    // isSymLink check still removes such a link. With no entry at all this returns without error,
    // so unregistering twice is harmless.
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    QFile file(filePath());
    if (!file.remove()) {
        throw LoginItemError((unregisterFailure + file.errorString()).toStdString());
    }
    syncFolder(m_folder);
}

} // namespace pendril
