/*
 * Registers the program as a login item by writing a desktop entry into an autostart folder, and
 * unregisters it by deleting that entry. makeSystemLoginItem points it at the user's configuration
 * folder and the running executable. registerItem builds the entry's text, with execValue quoting
 * the Exec line, and writes it through the injected FileSystem. isRegistered reads that file back
 * and checks it with entryStarts. unregisterItem removes the file directly with QFile rather than
 * through the FileSystem.
 */
#include "AutostartLoginItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pendril {

namespace {

const QString registerFailure = QStringLiteral("Couldn't add Pendril to the login items: ");
const QString unregisterFailure = QStringLiteral("Couldn't remove Pendril from the login items: ");

} // namespace

std::unique_ptr<LoginItem> makeSystemLoginItem()
{
    // The folder is the autostart folder under the user's generic configuration location, and the
    // program is whatever executable is running now.
    return std::make_unique<AutostartLoginItem>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/autostart"),
        QCoreApplication::applicationFilePath());
}

AutostartLoginItem::AutostartLoginItem(QString folder, QString programPath, const FileSystem& files)
    : m_folder(std::move(folder))
    , m_programPath(std::move(programPath))
    , m_files(files)
{
}

QString AutostartLoginItem::filePath() const
{
    return m_folder + QLatin1Char('/') + fileName;
}

// Worked example: the path /a$b%c becomes "/a\\$b%%c" (quoted), and each backslash in the path
// becomes four backslashes in the file.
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
            // Any other control character, such as 0x01 or DEL, cannot be escaped here, so
            // registration fails instead of writing a broken key file.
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
                                         "Icon=pendril\n"
                                         "Exec=") +
                          execValue(m_programPath) + QLatin1Char('\n');
    try {
        // The folder is made first because a fresh account may not have an autostart folder yet.
        m_files.makeFolder(m_folder);
        m_files.write(filePath(), entry.toUtf8());
    } catch (const FileError& error) {
        // File errors are rethrown as LoginItemError, with the same prefix that execValue uses.
        throw LoginItemError((registerFailure + error.message()).toStdString());
    }
}

// Only keys inside a [Desktop Entry] group count. "[Desktop Entry]" followed by "[Other]" and then
// "Hidden=true" gives true, but "[Other]" alone gives false because the entry group never
// appeared. Blank lines and comment lines are skipped.
bool AutostartLoginItem::entryStarts(const QByteArray& text)
{
    bool inEntry = false;
    bool sawEntry = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            sawEntry = sawEntry || inEntry;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0) {
            continue;
        }
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    return sawEntry;
}

bool AutostartLoginItem::isRegistered() const
{
    // An entry is a few lines; anything larger is not ours.
    constexpr qint64 limit = 64 * 1024;
    try {
        // No file, or a read that fails, means not registered. A missing file gives no text rather
        // than an error.
        const std::optional<QByteArray> text = m_files.read(filePath(), limit);
        return text && entryStarts(*text);
    } catch (const FileError&) {
        return false;
    }
}

void AutostartLoginItem::unregisterItem()
{
    const QFileInfo info(filePath());
    // exists() follows symlinks, so a dangling link reports as absent; the isSymLink check lets
    // that link still be removed. When nothing is there at all, the item is already unregistered.
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    QFile file(filePath());
    if (!file.remove()) {
        throw LoginItemError((unregisterFailure + file.errorString()).toStdString());
    }
}

} // namespace pendril
