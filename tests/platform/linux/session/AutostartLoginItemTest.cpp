/*
 * Tests AutostartLoginItem, which writes and removes a desktop entry in an autostart folder so the
 * program starts at login. execValue turns a program path into an Exec value. A local parser reads
 * that value back the way a launcher would, showing that any path round-trips as exactly one
 * argument. The other tests check the file text, folder modes, repeated and missing registrations,
 * errors thrown as LoginItemError with text for the user (including a FailingFileSystem that
 * refuses writes), and how entryStarts judges an existing entry.
 */
#include "platform/linux/session/AutostartLoginItem.h"

#include "support/FailingFileSystem.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace pendril;

namespace {

// Reads an Exec value back as a desktop-entry launcher does: the key-file string escapes first,
// then the quoting, then the field codes. Fails the test on anything a launcher would reject.
QStringList launcherArguments(const QString& value)
{
    // First pass: undoes the key-file string escapes. For example, "\s" becomes a space and "\\"
    // becomes one backslash. Any other escape fails the test.
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            text += value[i];
            continue;
        }
        const QChar next = value.at(++i);
        const QHash<QChar, QChar> escapes{
            {u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'\\', u'\\'}};
        EXPECT_TRUE(escapes.contains(next)) << "unknown string escape";
        text += escapes.value(next);
    }

    // Second pass: splits on spaces and honours double quotes. A quoted run such as "a b" stays
    // one argument.
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inArgument = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                const QChar next = text.at(++i);
                EXPECT_TRUE(QStringLiteral("\"`$\\").contains(next)) << "bad escape in quotes";
                current += next;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            // An opening quote starts an argument even if nothing follows, so "" still produces an
            // empty argument.
            quoted = inArgument = true;
        } else if (c == u' ') {
            if (inArgument) {
                arguments << current;
            }
            current.clear();
            inArgument = false;
        } else {
            // These characters are only allowed inside quotes. Bare, they fail the test.
            EXPECT_FALSE(QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(c))
                << "reserved character outside quotes";
            current += c;
            inArgument = true;
        }
    }
    EXPECT_FALSE(quoted) << "unterminated quote";
    if (inArgument) {
        arguments << current;
    }

    // Third pass: handles field codes. "%%" becomes "%", and any other % fails the test, because a
    // launcher would expand it. For example, "100%%" becomes "100%".
    for (QString& argument : arguments) {
        QString plain;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%') {
                EXPECT_EQ(argument.at(i + 1), u'%') << "field code in the program path";
                ++i;
            }
            plain += argument[i];
        }
        argument = plain;
    }
    return arguments;
}

} // namespace

TEST(AutostartLoginItem, ExecNamesExactlyTheProgramWhateverItsPathHolds)
{
    // Paths with a space, a quote, a dollar, backticks, a backslash, percent signs that look like
    // field codes, newline, tab and carriage return, shell metacharacters, and non-ASCII text.
    const QString paths[] = {
        QStringLiteral("/usr/bin/pendril"),
        QStringLiteral("/opt/My Apps/pendril"),
        QStringLiteral("/tmp/a\"b$HOME`id`/pendril"),
        QStringLiteral("/tmp/back\\slash/pendril"),
        QStringLiteral("/tmp/100%/%f %U/pendril"),
        QStringLiteral("/tmp/line\nbreak\ttab\rreturn/pendril"),
        QStringLiteral("/tmp/x;rm -rf ~|&<>*?#()'/pendril"),
        QStringLiteral("/home/jos\u00e9/\u30da\u30f3/pendril"),
    };
    for (const QString& path : paths) {
        const QString value = AutostartLoginItem::execValue(path);
        // A key-file value has to stay on one line, so newline and carriage return must appear
        // only as escapes.
        EXPECT_FALSE(value.contains(u'\n') || value.contains(u'\r')) << "one line";
        EXPECT_EQ(launcherArguments(value), QStringList({path})) << value.toStdString();
    }
}

TEST(AutostartLoginItem, ControlCharactersAKeyFileCannotHoldAreRefused)
{
    // SOH, ESC and DEL have no key-file escape, so execValue throws instead of writing them.
    for (const char16_t c : {u'\x01', u'\x1b', u'\x7f'}) {
        EXPECT_THROW(AutostartLoginItem::execValue(QStringLiteral("/tmp/a") + QChar(c)),
                     LoginItemError);
    }
}

TEST(AutostartLoginItem, RegisteringWritesTheEntryUnregisteringRemovesIt)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/config/autostart");
    AutostartLoginItem item(folder, QStringLiteral("/opt/Pendril/pendril"));
    EXPECT_EQ(item.filePath(), folder + QStringLiteral("/pendril.desktop"));

    item.registerItem();
    // The exact file text. The path is quoted even though it holds nothing special.
    EXPECT_EQ(test::contents(item.filePath()), QByteArray("[Desktop Entry]\n"
                                                          "Type=Application\n"
                                                          "Name=Pendril\n"
                                                          "Icon=pendril\n"
                                                          "Exec=\"/opt/Pendril/pendril\"\n"));
    for (const QString& made : {root.path() + QStringLiteral("/config"), folder}) {
        // Every folder that registerItem creates gets owner-only mode 0700.
        EXPECT_EQ(test::modeOf(made), 0700u) << made.toStdString();
    }
    item.registerItem(); // again: still one entry, same text
    EXPECT_TRUE(QFileInfo(item.filePath()).isFile());

    item.unregisterItem();
    EXPECT_FALSE(QFileInfo::exists(item.filePath()));
    EXPECT_NO_THROW(item.unregisterItem()) << "already gone counts as done";
}

TEST(AutostartLoginItem, FileErrorsAreThrownWithATextForTheUser)
{
    QTemporaryDir root;
    // A file where the folder should be, and a disk that refuses the write.
    const QString blocked = root.path() + QStringLiteral("/autostart");
    // A regular file where the folder should be makes creating the folder fail. The
    // FailingFileSystem makes the write itself fail. Both errors must begin with the shared prefix
    // followed by "couldn't".
    test::put(blocked, "x");
    test::FailingFileSystem refusing;
    refusing.failWrite = true;
    AutostartLoginItem failing[] = {
        {blocked, QStringLiteral("/usr/bin/pendril")},
        {root.path() + QStringLiteral("/fine"), QStringLiteral("/usr/bin/pendril"), refusing},
    };
    for (AutostartLoginItem& item : failing) {
        try {
            item.registerItem();
            ADD_FAILURE() << "no error";
        } catch (const LoginItemError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what())
                            .startsWith(QStringLiteral("Couldn't add Pendril to the login items: "
                                                       "couldn't ")))
                << error.what();
        }
    }
    // A failed write leaves no entry behind.
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/fine/pendril.desktop")));

    // A folder where the entry should be: it cannot be removed.
    const QString folder = root.path() + QStringLiteral("/other");
    // A non-empty directory where the entry belongs cannot be removed as a file, so unregistering
    // throws.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/pendril.desktop/inner")));
    try {
        AutostartLoginItem(folder, QStringLiteral("/usr/bin/pendril")).unregisterItem();
        ADD_FAILURE() << "no error";
    } catch (const LoginItemError& error) {
        EXPECT_TRUE(
            QString::fromUtf8(error.what())
                .startsWith(QStringLiteral("Couldn't remove Pendril from the login items: ")))
            << error.what();
    }
}

TEST(AutostartLoginItem, StartsOnlyFromAWholeEntryThatIsNotSwitchedOff)
{
    // Only Hidden=true or X-GNOME-Autostart-enabled=false inside [Desktop Entry] stop the start.
    // The same keys in another group do not count. Text with no [Desktop Entry] group, including
    // empty text, does not start.
    const struct {
        const char* name;
        QByteArray text;
        bool starts;
    } cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nName=Pendril\nExec=\"/usr/bin/pendril\"\n",
         true},
        {"hidden", "[Desktop Entry]\nExec=pendril\nHidden=true\n", false},
        {"switched off", "[Desktop Entry]\nExec=pendril\nX-GNOME-Autostart-enabled=false\n", false},
        {"switched on", "[Desktop Entry]\nExec=pendril\nX-GNOME-Autostart-enabled=true\n", true},
        {"hidden in another group", "[Desktop Entry]\nExec=pendril\n[Other]\nHidden=true\n", true},
        {"no entry group", "Exec=pendril\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutostartLoginItem::entryStarts(c.text), c.starts);
    }

    QTemporaryDir root;
    AutostartLoginItem item(root.path() + QStringLiteral("/autostart"),
                            QStringLiteral("/usr/bin/pendril"));
    EXPECT_FALSE(item.isRegistered());
    item.registerItem();
    EXPECT_TRUE(item.isRegistered());
    item.unregisterItem();
    EXPECT_FALSE(item.isRegistered());
    // A folder where the entry belongs reads as off, not as an error.
    QDir().mkpath(item.filePath());
    EXPECT_FALSE(item.isRegistered());
}
