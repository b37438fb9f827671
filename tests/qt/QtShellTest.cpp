// SPDX-License-Identifier: MIT
#include "platform/qt/QtShell.h"
#include "platform/qt/QtIcons.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>

using Failure = Platform::OpenResult::Failure;
using Platform::Icon;
using Platform::OpenResult;

namespace {

// Checks how QtShell finds icons and opens programs, documents and URLs, using real files and an
// icon theme built in temporary folders. initTestCase prepares the files, the theme and the URL
// handlers once, and the tests then build their paths from m_files. What the shell hands to the
// desktop lands in m_opener, which init empties before each test and data row, while a started
// program is known by the file it writes. The last test takes the opener and PATH away for a
// single call and puts both back before it asserts.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A failed open short-circuits, so nothing is written to a closed file. The destructor flushes
    // and closes the file on return, so callers can use it at once.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Stands in for the desktop's opener: keeps every URL it is handed.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void Open(const QUrl& url) { urls << url; }
};

class QtShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void extractIcon_data();
    void extractIcon();
    void fileIconIsTheThemesIcon();
    void programsAreStarted();
    void documentsAndUrlsGoToTheDesktop_data();
    void documentsAndUrlsGoToTheDesktop();
    void nothingToOpen_data();
    void nothingToOpen();
    void withoutAnOpenerTheFailureSaysSo();

private:
    // Lives as long as the test object, so paths built in a _data function still hold when its
    // rows run; the folder is deleted with the object.
    QTemporaryDir m_files;
    QTemporaryDir m_themes;
    // QDesktopServices keeps a pointer to this object while it is a handler, so cleanupTestCase
    // has to unset it before the object goes.
    UrlRecorder m_opener;
    Platform::QtShell m_shell;
};

void QtShellTest::initTestCase()
{
    // A failure in initTestCase makes Qt Test pass over all the test functions, so they can rely
    // on everything set up here.
    QVERIFY(m_files.isValid() && m_themes.isValid());

    // A theme of one icon, so what the desktop would show is known: plain text has one, nothing else has.
    const QString theme = m_themes.filePath(QStringLiteral("quillrun-test"));
    // This path has to match the Directories entry and the section name in index.theme, or the
    // icon loader will not look in it.
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/32x32/mimetypes")));
    QVERIFY(WriteFile(theme + QStringLiteral("/index.theme"), "[Icon Theme]\n"
                                                              "Name=quillrun-test\n"
                                                              "Directories=32x32/mimetypes\n\n"
                                                              "[32x32/mimetypes]\n"
                                                              "Size=32\n"
                                                              "Context=MimeTypes\n"
                                                              "Type=Fixed\n"));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    // Themes name a file type's icon after its MIME type with a dash for the slash: notes.txt is
    // text/plain, so its icon is text-plain.
    QVERIFY(picture.save(theme + QStringLiteral("/32x32/mimetypes/text-plain.png")));
    QIcon::setThemeSearchPaths({m_themes.path()});
    // With the search paths replaced and the fallbacks emptied, icons installed on the machine
    // cannot answer for the folder or the blob.
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("quillrun-test"));
    QIcon::setFallbackThemeName(QStringLiteral("quillrun-test"));

    QVERIFY(WriteFile(m_files.filePath(QStringLiteral("notes.txt")), "plain words\n"));
    // As every file on a FAT or SMB mount is.
    const QString executableNotes = m_files.filePath(QStringLiteral("shared notes.txt"));
    QVERIFY(WriteFile(executableNotes, "plain words\n"));
    QVERIFY(QFile::setPermissions(executableNotes, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup));
    // The explicit length keeps the leading zero byte, which a plain C string would take as its
    // end and so leave the file empty.
    QVERIFY(WriteFile(m_files.filePath(QStringLiteral("blob")), QByteArray("\x00\x01\x02\xff\xfe", 5)));
    QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("folder"))));

    // The slot is looked up by its name at run time, so renaming Open without changing this string
    // still compiles. Only these two schemes are caught; a test with another one would reach the
    // real desktop.
    for (const QString& scheme : {QStringLiteral("file"), QStringLiteral("https")})
        QDesktopServices::setUrlHandler(scheme, &m_opener, "Open");
}

void QtShellTest::cleanupTestCase()
{
    for (const QString& scheme : {QStringLiteral("file"), QStringLiteral("https")})
        QDesktopServices::unsetUrlHandler(scheme);
}

void QtShellTest::init()
{
    m_opener.urls.clear();
}

void QtShellTest::extractIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasIcon");

    QTest::newRow("empty path") << "" << false;
    QTest::newRow("missing file") << "missing.txt" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("file of a type the theme shows") << "notes.txt" << true;
    QTest::newRow("file of a type the theme lacks") << "blob" << false;
}

void QtShellTest::extractIcon()
{
    QFETCH(QString, name);
    QFETCH(bool, hasIcon);

    // The empty name must stay an empty path: m_files.filePath("") would give the temporary folder
    // itself and repeat the folder case.
    const std::string path = name.isEmpty() ? std::string() : m_files.filePath(name).toStdString();
    const Icon icon = m_shell.ExtractIcon(path);
    // Only the icon's description is compared here, a reference to the file or an empty Icon;
    // fileIconIsTheThemesIcon checks what gets drawn.
    QCOMPARE(icon, hasIcon ? Icon::FromFile(path) : Icon());
}

void QtShellTest::fileIconIsTheThemesIcon()
{
    const Icon icon = m_shell.ExtractIcon(m_files.filePath(QStringLiteral("notes.txt")).toStdString());
    const QImage drawn = Platform::ToQIcon(icon).pixmap(QSize(32, 32)).toImage();
    QVERIFY(!drawn.isNull());
    // The theme's picture is one flat colour, so its centre pixel is enough to tell it from
    // another icon.
    QCOMPARE(drawn.pixelColor(16, 16), QColor(Qt::darkCyan));
}

void QtShellTest::programsAreStarted()
{
    const QString script = m_files.filePath(QStringLiteral("record-arguments"));
    const QString output = m_files.filePath(QStringLiteral("arguments.txt"));
    // The script writes one argument per line, then its working folder, to a temporary name and
    // renames it at the end. So arguments.txt is complete as soon as it exists, and the wait below
    // cannot read half of it.
    QVERIFY(WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > arguments.tmp\npwd >> arguments.tmp\n"
                              "mv arguments.tmp arguments.txt\n"));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The quotes group words and are not passed on: the string has three words but must arrive as
    // two arguments. The third parameter is the working folder, which the script's relative file
    // names depend on.
    QCOMPARE(m_shell.Open(script.toStdString(), "첫째 \"둘째 인자\"", m_files.path().toStdString()),
             OpenResult::Started());
    // Started says only that the program was launched, not that it has finished, so its output is
    // polled for.
    QTRY_VERIFY(QFile::exists(output));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // canonicalPath resolves links in the temporary folder's path, since the shell may report its
    // working folder resolved.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("첫째\n둘째 인자\n%1\n").arg(QDir(m_files.path()).canonicalPath()));
    QVERIFY(m_opener.urls.isEmpty());
}

void QtShellTest::documentsAndUrlsGoToTheDesktop_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QUrl>("url");

    const QString notes = m_files.filePath(QStringLiteral("notes.txt"));
    const QString executableNotes = m_files.filePath(QStringLiteral("shared notes.txt"));
    const QString folder = m_files.filePath(QStringLiteral("folder"));
    QTest::newRow("document") << notes << QUrl::fromLocalFile(notes);
    // The execute bit alone must not make a text file a program: it has to reach the desktop like
    // the plain document.
    QTest::newRow("document with the execute bit") << executableNotes << QUrl::fromLocalFile(executableNotes);
    QTest::newRow("folder") << folder << QUrl::fromLocalFile(folder);
    QTest::newRow("web address") << "https://example.org/목록?q=1"
                                 << QUrl(QStringLiteral("https://example.org/목록?q=1"));
}

void QtShellTest::documentsAndUrlsGoToTheDesktop()
{
    QFETCH(QString, path);
    QFETCH(QUrl, url);

    QCOMPARE(m_shell.Open(path.toStdString(), "", ""), OpenResult::Started());
    // Comparing the whole list also catches a URL that is handed over twice.
    QCOMPARE(m_opener.urls, QList<QUrl>{url});
}

void QtShellTest::nothingToOpen_data()
{
    // The failure and the errno value travel as plain ints, which need no metatype registration;
    // nothingToOpen casts the failure back.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("error");

    const QString notes = m_files.filePath(QStringLiteral("notes.txt"));
    QTest::newRow("empty") << ""
                           << "" << int(Failure::Path) << ENOENT;
    QTest::newRow("missing document") << m_files.filePath(QStringLiteral("missing.txt")) << "" << int(Failure::Path)
                                      << ENOENT;
    // The program itself exists, so the failure can only come from the folder, and Failure::Folder
    // has to be told apart from Failure::Path.
    QTest::newRow("program in a missing folder")
        << "/bin/true" << m_files.filePath(QStringLiteral("missing")) << int(Failure::Folder) << ENOENT;
    QTest::newRow("program in a folder that is a file") << "/bin/true" << notes << int(Failure::Folder) << ENOTDIR;
}

void QtShellTest::nothingToOpen()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(int, failure);
    QFETCH(int, error);

    const OpenResult result = m_shell.Open(path.toStdString(), "", folder.toStdString());
    // The reason must be the system's own text for the error: the row with notes.txt as folder
    // expects strerror(ENOTDIR), the missing folder strerror(ENOENT).
    QCOMPARE(result, OpenResult::Failed(Failure(failure), std::strerror(error)));
    QVERIFY(m_opener.urls.isEmpty());
}

void QtShellTest::withoutAnOpenerTheFailureSaysSo()
{
    // No URL handler and nothing in PATH that could open a file: the desktop has no opener.
    const QTemporaryDir emptyBin;
    QVERIFY(emptyBin.isValid());
    const QByteArray path = qgetenv("PATH");
    // A null array means the variable was not set, which differs from set but empty; the restore
    // below relies on it to avoid creating a variable that was not there.
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    const OpenResult result = m_shell.Open(m_files.filePath(QStringLiteral("notes.txt")).toStdString(), "", "");

    // Everything is restored before the first check, because a failing check returns from the
    // function at once and would leave later code without PATH and the handler.
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    if (!defaultBrowser.isNull())
        qputenv("DEFAULT_BROWSER", defaultBrowser);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "Open");
    QCOMPARE(result.failure, Failure::NoOpener);
    QVERIFY(m_opener.urls.isEmpty());
}

QTEST_MAIN(QtShellTest)
#include "QtShellTest.moc"
