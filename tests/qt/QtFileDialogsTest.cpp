// SPDX-License-Identifier: MIT
#include "platform/qt/QtFileDialogs.h"
#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/qt/RecordingEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

using Platform::QtDialogWindow;
using Platform::QtFileFilterProxy;

namespace {

// Listed in the order QStringList::sort gives, as ListedNames sorts before comparing. b.EXE is
// there because the pattern ignores case, run-me because of its executable bit, and sub because
// folders stay listed under either choice. Only notes.txt is missing here.
const QStringList kProgramsListed{"a.exe", "b.EXE", "run-me", "sub"};
const QStringList kAllListed{"a.exe", "b.EXE", "notes.txt", "run-me", "sub"};

// The view borrows the byte array's buffer, so it is valid only while that array lives unchanged.
// An empty array gives an empty view.
std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The std::string side holds UTF-8, which is what fromStdString decodes, so the Korean names
// survive the round trip.
QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// The names a proxy over a file-system model lists in `folder`, sorted.
QStringList ListedNames(const QtFileFilterProxy& proxy, const QString& folder)
{
    // A proxy over some other kind of model gives an empty list, which fails the caller's
    // comparison instead of crashing.
    const auto* files = qobject_cast<const QFileSystemModel*>(proxy.sourceModel());
    if (!files)
        return {};
    // Rows are counted on the proxy's side, so only accepted entries are seen. The folder must
    // already be loaded: QFileSystemModel fills a folder asynchronously, and before that it would
    // list nothing.
    const QModelIndex parent = proxy.mapFromSource(files->index(folder));
    QStringList names;
    for (int row = 0; row < proxy.rowCount(parent); ++row)
        names << proxy.index(row, 0, parent).data().toString();
    // The model has a row order of its own; sorting keeps it out of the comparison.
    names.sort();
    return names;
}

// What a non-native dialog with these modes does when nothing is set: its title, folder and filters.
struct QtDefaults {
    QString title;
    QString folder;
    QStringList nameFilters;
};

// Reads the values from a dialog that is never shown. The expected texts therefore follow the Qt
// and the language in use instead of being written into the tests.
QtDefaults DefaultsOf(QFileDialog::AcceptMode acceptMode, QFileDialog::FileMode fileMode)
{
    QFileDialog reference;
    // Set before the modes, as Qt wants options set before other properties, and matching the
    // dialogs under test, which are non-native too.
    reference.setOption(QFileDialog::DontUseNativeDialog);
    // Both modes matter for the title: Qt's default differs between opening and saving, and again
    // for choosing a directory.
    reference.setAcceptMode(acceptMode);
    reference.setFileMode(fileMode);
    return {reference.windowTitle(), reference.directory().absolutePath(), reference.nameFilters()};
}

// The folder dialog's callback events, as a recording callback receives them.
struct BrowseCall {
    unsigned message;
    std::intptr_t param;
    // Kept as an address to compare for identity. It points into the caller's buffer, so it must
    // not be read after that buffer is gone.
    const void* data;
    bool dialogVisible;
};
// The callback is a free function and has no test object to write to, so its record lives here.
// init() empties it before each run, which lets a test count the events of its own call.
std::vector<BrowseCall> g_browseCalls;
// Set by MakeWindow() and cleared by cleanup(). As a QPointer it also turns null by itself if the
// window is deleted first.
QPointer<QWidget> g_browseOwner;

// As the program's callback does: opens the dialog at the folder text given as `data`.
int RecordingBrowseCallback(Platform::IFolderDialog& dialog, unsigned message, std::intptr_t param, const void* data)
{
    // The dialog is looked up as a child of the owner window, since the callback's interface is
    // not asked for a widget. With no owner or no such child the event is recorded as "not
    // visible".
    const auto* shown = g_browseOwner ? g_browseOwner->findChild<QFileDialog*>() : nullptr;
    g_browseCalls.push_back({message, param, data, shown && shown->isVisible()});
    // Null data leaves the dialog at its default folder. An empty string is not null, so it does
    // reach SetSelection.
    if (message == Platform::kBffmInitialized && data)
        dialog.SetSelection(static_cast<const char*>(data));
    return 0;
}

} // namespace

// Runs real non-native Qt dialogs without a user. A dialog call blocks until its dialog closes, so
// a test first arms WhenDialogOpens() with a handler, then makes the call; the handler inspects
// the dialog or answers it through Choose() from inside the dialog's own event loop. The blocked
// call then returns, and the test checks its result and what the handler noted down. Each data row
// gets a new window system and event record, while the files in the temporary folder are shared by
// all rows.
class QtFileDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nameFilters_data();
    void nameFilters();
    void proxyListsProgramsUnderTheProgramChoice_data();
    void proxyListsProgramsUnderTheProgramChoice();
    void proxyFollowsTheUsersChoice();

    void fileDialogIsSetUp_data();
    void fileDialogIsSetUp();
    void fileDialogOpensAtTheInitialPath_data();
    void fileDialogOpensAtTheInitialPath();
    void fileDialogGivesTheChosenFile_data();
    void fileDialogGivesTheChosenFile();
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void mainWindowTakesNoInputDuringTheDialog();

    void folderDialogIsSetUp();
    void folderCallbackOpensTheDialogAtTheFolder_data();
    void folderCallbackOpensTheDialogAtTheFolder();
    void folderDialogGivesTheChosenFolder_data();
    void folderDialogGivesTheChosenFolder();

    void cancelChangesNothing_data();
    void cancelChangesNothing();

private:
    QtDialogWindow& MakeWindow();
    // Runs `handle` on the file dialog as soon as it shows, and cancels it if it is still open afterwards.
    void WhenDialogOpens(std::function<void(QFileDialog&)> handle);
    // Chooses `path` in `dialog` and accepts it. A message box that the dialog raises instead is recorded and
    // answered with `answer`; a dialog still open afterwards is cancelled, so that no run is left hanging.
    void Choose(QFileDialog& dialog, const QString& path, QMessageBox::StandardButton answer = QMessageBox::No);
    QString InFolder(const QString& name) const { return m_folder.filePath(name); }

    // Made once and shared by every test, so the tests only choose paths in it and write no files
    // after initTestCase().
    QTemporaryDir m_folder;
    QString m_listed; // the folder whose listing the filters decide
    std::unique_ptr<Platform::QtWindowSystem> m_windowSystem;
    // The window is created with a reference to this object. It is declared before m_window, so it
    // is destroyed after it.
    RecordingEvents m_events;
    std::unique_ptr<Platform::IDialogWindow> m_window;
    // The timer has the test object as parent but is also deleted by hand; the QPointer turns null
    // then, so deleting it again does nothing.
    QPointer<QTimer> m_watch;
    // Texts of the message boxes that Choose() answered, in the order they came up. An empty list
    // shows that a dialog accepted without a question.
    QStringList m_boxes;
};

// Runs once, before the _data functions, which is why their rows can already use m_folder and
// m_listed.
void QtFileDialogsTest::initTestCase()
{
    // Qt's file dialog keeps its history in the user's settings; a test keeps to its own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_folder.isValid());
    m_listed = InFolder("listed");
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("listed")));

    // True only if all steps work; "x\n" is two bytes, so a short write counts as a failure. The
    // permissions are set explicitly because the listing of programs depends on them.
    const auto write = [this](const QString& name, QFileDevice::Permissions permissions) {
        QFile file(InFolder(name));
        return file.open(QIODevice::WriteOnly) && file.write("x\n") == 2 && file.setPermissions(permissions);
    };
    const QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    const QFileDevice::Permissions executable = plain | QFileDevice::ExeOwner | QFileDevice::ExeGroup;
    // The programs by name carry no executable bit: the pattern alone lists them.
    QVERIFY(write(QStringLiteral("listed/a.exe"), plain));
    QVERIFY(write(QStringLiteral("listed/b.EXE"), plain));
    // Has no extension, so only its executable bit can bring it into the program listing.
    QVERIFY(write(QStringLiteral("listed/run-me"), executable));
    QVERIFY(write(QStringLiteral("listed/notes.txt"), plain));
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("listed/sub")));
    // Outside the listed folder: names and folders for the runs of the dialogs.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("other/폴더")));
    QVERIFY(write(QStringLiteral("other/메모장.exe"), plain));
    QVERIFY(write(QStringLiteral("other/old.xml"), plain));
}

// Runs before every data row, not just before every test function, so no row sees the events,
// boxes or callback calls of the one before.
void QtFileDialogsTest::init()
{
    m_windowSystem = std::make_unique<Platform::QtWindowSystem>();
    m_windowSystem->SetApplicationTitle("Quillrun");
    m_events = RecordingEvents();
    m_boxes.clear();
    g_browseCalls.clear();
}

void QtFileDialogsTest::cleanup()
{
    // Goes first: a timer that never found its dialog still holds a handler with references to the
    // finished test's local variables, and must not fire again.
    delete m_watch;
    g_browseOwner = nullptr;
    // The window goes before the window system that made it.
    m_window.reset();
    m_windowSystem.reset();
}

// The reference stays valid until cleanup() or the next call, as m_window owns the window.
QtDialogWindow& QtFileDialogsTest::MakeWindow()
{
    m_window = m_windowSystem->CreateDialogWindow(Resources::MainDialog(), m_events, nullptr);
    // The factory's result is held as the general window interface, while the tests also need the
    // QWidget side. qFatal ends the whole run, since no test could go on without it.
    auto* window = dynamic_cast<QtDialogWindow*>(m_window.get());
    if (!window)
        qFatal("the Qt window system made no Qt dialog window");
    g_browseOwner = window;
    return *window;
}

// Must be called before the blocking call that shows the dialog. The handler is copied into the
// timer's connection, but what it captures by reference has to live until that call returns.
void QtFileDialogsTest::WhenDialogOpens(std::function<void(QFileDialog&)> handle)
{
    // Polled rather than one shot: the dialog appears once the call under test runs it.
    delete m_watch;
    m_watch = new QTimer(this);
    // Zero makes the timer fire on each pass of whichever event loop is running, including the one
    // the dialog starts.
    m_watch->setInterval(0);
    connect(m_watch, &QTimer::timeout, this, [this, handle] {
        // Any visible file dialog, so that one shown without modality is found and fails the checks.
        QFileDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QFileDialog*>(window); shown && shown->isVisible())
                dialog = shown;
        }
        if (!dialog)
            return;
        // Stopped before the handler runs, because a handler may spin an event loop itself, for a
        // message box or a wait, and the timer would then call it again on the same dialog.
        m_watch->stop();
        handle(*dialog);
        // Also covers a failed check: QVERIFY and QCOMPARE return only from the handler, leaving
        // the dialog open, and the call under test would never return.
        if (dialog->isVisible())
            dialog->reject();
    });
    m_watch->start();
}

void QtFileDialogsTest::Choose(QFileDialog& dialog, const QString& path, QMessageBox::StandardButton answer)
{
    // Queued before the accept, since a message box blocks inside it and only a timer firing in
    // the box's own loop can answer. If no box comes up, the timer fires later, finds none and
    // does nothing, so it captures nothing local by reference.
    QTimer::singleShot(0, this, [this, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        m_boxes << box->text();
        QAbstractButton* button = box->button(answer);
        // A box may lack the wanted button, for instance one that only reports an error. Its first
        // button is pressed then, as an unanswered box would block the run.
        if (!button)
            button = box->buttons().value(0);
        if (button)
            button->click();
    });
    // An empty path leaves the selection alone, so the accept applies to the folder the dialog is
    // in.
    if (!path.isEmpty())
        dialog.selectFile(path);
    // As the accept button does; QFileDialog::accept is protected, QDialog::accept dispatches to it.
    static_cast<QDialog&>(dialog).accept();
    // Answering No to the question about replacing a file returns to the open dialog, so the row
    // "asked, keep" ends here.
    if (dialog.isVisible())
        dialog.reject();
}

// The filter text is a list of name|patterns pairs, closed by an empty part. "XML
// Files(*.xml)|*.xml||" splits into one pair and becomes "XML Files(*.xml) (*.xml)"; the
// parentheses in the name are plain text and stay.
void QtFileDialogsTest::nameFilters_data()
{
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<bool>>("programs");

    // "*.exe" turns into "*" with the program flag set: a name pattern could not let executables
    // without an extension through, so the proxy does the narrowing. "*.*" also becomes "*", but
    // with the flag off.
    QTest::newRow("the program's filter")
        << QByteArray(kProgramFilter.data(), static_cast<qsizetype>(kProgramFilter.size()))
        << QStringList{"Execute Files(*.exe) (*)", "All Files(*.*) (*)"} << QList<bool>{true, false};
    QTest::newRow("one choice") << QByteArray("XML Files(*.xml)|*.xml||") << QStringList{"XML Files(*.xml) (*.xml)"}
                                << QList<bool>{false};
    QTest::newRow("several patterns") << QByteArray("Images|*.png;*.jpg||") << QStringList{"Images (*.png *.jpg)"}
                                      << QList<bool>{false};
    QTest::newRow("spaces around patterns")
        << QByteArray("Images| *.png ; *.jpg ;||") << QStringList{"Images (*.png *.jpg)"} << QList<bool>{false};
    QTest::newRow("all files") << QByteArray("All Files(*.*)|*.*||") << QStringList{"All Files(*.*) (*)"}
                               << QList<bool>{false};
    // One program pattern is enough to make the whole choice a program choice, so "*.sh"
    // disappears into "*" as well.
    QTest::newRow("programs among other patterns, any case")
        << QByteArray("Programs|*.sh;*.EXE||") << QStringList{"Programs (*)"} << QList<bool>{true};
    QTest::newRow("Korean name") << QByteArray("실행 파일|*.exe|문서|*.txt||")
                                 << QStringList{"실행 파일 (*)", "문서 (*.txt)"} << QList<bool>{true, false};
    QTest::newRow("patterns alone") << QByteArray("*.*") << QStringList{} << QList<bool>{};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QList<bool>{};
    QTest::newRow("name without patterns")
        << QByteArray("Text|*.txt|Orphan") << QStringList{"Text (*.txt)"} << QList<bool>{false};
    QTest::newRow("no end mark") << QByteArray("Text|*.txt|XML|*.xml") << QStringList{"Text (*.txt)", "XML (*.xml)"}
                                 << QList<bool>{false, false};
    // After Text and *.txt the third part is empty, so reading stops there and XML is never
    // reached.
    QTest::newRow("an empty part ends the list")
        << QByteArray("Text|*.txt||XML|*.xml||") << QStringList{"Text (*.txt)"} << QList<bool>{false};
    QTest::newRow("empty name ends the list") << QByteArray("|*.txt|XML|*.xml||") << QStringList{} << QList<bool>{};
    // Differs from an empty name: " ; " splits into two blanks, which leaves this pair without
    // patterns. Only the pair is dropped, and Text after it is still read.
    QTest::newRow("blank patterns are skipped")
        << QByteArray("None| ; |Text|*.txt||") << QStringList{"Text (*.txt)"} << QList<bool>{false};
}

void QtFileDialogsTest::nameFilters()
{
    QFETCH(QByteArray, filter);
    QFETCH(QStringList, expected);
    QFETCH(QList<bool>, programs);

    // Filled with five stale entries to show that the call replaces the contents. Were it to
    // append, "one choice" would give six flags instead of one.
    std::vector<bool> programChoices{true, true, true, true, true};
    QCOMPARE(Platform::ToQtNameFilters(View(filter), &programChoices), expected);
    QCOMPARE(QList<bool>(programChoices.begin(), programChoices.end()), programs);
    // The flags are optional; passing null must not change the names.
    QCOMPARE(Platform::ToQtNameFilters(View(filter), nullptr), expected);
    // The proxy reads the filter the same way.
    QCOMPARE(QtFileFilterProxy(View(filter)).NameFilters(), expected);
}

void QtFileDialogsTest::proxyListsProgramsUnderTheProgramChoice_data()
{
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("expected");

    const QByteArray program(kProgramFilter.data(), static_cast<qsizetype>(kProgramFilter.size()));
    // A choice can be named by the text a dialog shows or by the full name filter, as in the next
    // row; both lead to the same listing.
    QTest::newRow("programs, by the name shown") << program << "Execute Files(*.exe)" << kProgramsListed;
    QTest::newRow("programs, by the name filter") << program << "Execute Files(*.exe) (*)" << kProgramsListed;
    QTest::newRow("programs, pattern in upper case") << QByteArray("Programs|*.EXE||") << "Programs" << kProgramsListed;
    QTest::newRow("all files") << program << "All Files(*.*)" << kAllListed;
    // A name that matches no choice lists everything.
    QTest::newRow("unknown choice") << program << "Something else" << kAllListed;
}

void QtFileDialogsTest::proxyListsProgramsUnderTheProgramChoice()
{
    QFETCH(QByteArray, filter);
    QFETCH(QString, choice);
    QFETCH(QStringList, expected);

    // Declared before the proxy, so the proxy is destroyed while its source model still exists.
    QFileSystemModel files;
    QtFileFilterProxy proxy(View(filter));
    proxy.setSourceModel(&files);
    proxy.SelectNameFilter(choice);
    // Created before the root path is set, because a spy only records signals sent after it
    // exists. The loading itself finishes in the event loop, inside wait().
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    files.setRootPath(m_listed);
    QVERIFY(loaded.wait());

    QCOMPARE(ListedNames(proxy, m_listed), expected);
}

void QtFileDialogsTest::proxyFollowsTheUsersChoice()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    Platform::SetFileDialogFilter(dialog, kProgramFilter);
    auto* proxy = qobject_cast<QtFileFilterProxy*>(dialog.proxyModel());
    QVERIFY(proxy);
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    QVERIFY(files);
    // Connected before the folder changes, so that its loading cannot be missed.
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(m_listed);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The dialog may load other folders too, such as the one it starts in, so a signal for exactly
    // this folder is awaited. Each entry of the spy is the argument list of one signal.
    QTRY_VERIFY(loaded.contains(QVariantList{m_listed}));

    // The combo box is reached by the object name Qt gives it inside its own dialog.
    auto* choices = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(choices);
    QStringList shown;
    for (int i = 0; i < choices->count(); ++i)
        shown << choices->itemText(i);
    // The choices appear without the trailing patterns: "Execute Files(*.exe) (*)" is shown as
    // "Execute Files(*.exe)".
    QCOMPARE(shown, (QStringList{"Execute Files(*.exe)", "All Files(*.*)"}));

    QCOMPARE(ListedNames(*proxy, m_listed), kProgramsListed);
    choices->setFocus(Qt::OtherFocusReason);
    // A key press acts like a user's choice and emits QComboBox::activated, which setCurrentIndex
    // would not do.
    QTest::keyClick(choices, Qt::Key_Down);
    QCOMPARE(choices->currentIndex(), 1);
    // The files are already loaded, so the new choice has to show in the listing at once, without
    // a wait.
    QCOMPARE(ListedNames(*proxy, m_listed), kAllListed);
    QTest::keyClick(choices, Qt::Key_Up);
    QCOMPARE(ListedNames(*proxy, m_listed), kProgramsListed);
}

void QtFileDialogsTest::fileDialogIsSetUp_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArray>("defaultExtension");
    QTest::addColumn<bool>("overwritePrompt");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::addColumn<bool>("listsPrograms");

    QTest::newRow("open programs") << true
                                   << QByteArray(kProgramFilter.data(), static_cast<qsizetype>(kProgramFilter.size()))
                                   << QByteArray() << true
                                   << QStringList{"Execute Files(*.exe) (*)", "All Files(*.*) (*)"} << true;
    // Without a filter no proxy is installed, and the empty list stands for Qt's own default
    // filters.
    QTest::newRow("open without a filter") << true << QByteArray() << QByteArray() << false << QStringList{} << false;
    QTest::newRow("save, asking") << false << QByteArray("XML Files(*.xml)|*.xml||") << QByteArray("xml") << true
                                  << QStringList{"XML Files(*.xml) (*.xml)"} << false;
    QTest::newRow("save, not asking") << false << QByteArray("XML Files(*.xml)|*.xml||") << QByteArray("xml") << false
                                      << QStringList{"XML Files(*.xml) (*.xml)"} << false;
}

void QtFileDialogsTest::fileDialogIsSetUp()
{
    QFETCH(bool, open);
    QFETCH(QByteArray, filter);
    QFETCH(QByteArray, defaultExtension);
    QFETCH(bool, overwritePrompt);
    QFETCH(QStringList, nameFilters);
    QFETCH(bool, listsPrograms);

    QtDialogWindow& window = MakeWindow();
    const QFileDialog::AcceptMode acceptMode = open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave;
    const QFileDialog::FileMode fileMode = open ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
    const QtDefaults defaults = DefaultsOf(acceptMode, fileMode);
    if (nameFilters.isEmpty())
        nameFilters = defaults.nameFilters;

    // Shows that the handler ran. Otherwise a call that returned false without showing a dialog
    // would pass with none of the checks made.
    bool seen = false;
    WhenDialogOpens([&](QFileDialog& dialog) {
        seen = true;
        QCOMPARE(dialog.parentWidget(), &window);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog.acceptMode(), acceptMode);
        QCOMPARE(dialog.fileMode(), fileMode);
        QCOMPARE(dialog.windowTitle(), defaults.title);
        QCOMPARE(dialog.nameFilters(), nameFilters);
        // The proxy is expected only where a choice lists programs; plain patterns are left to the
        // dialog.
        QCOMPARE(qobject_cast<QtFileFilterProxy*>(dialog.proxyModel()) != nullptr, listsPrograms);
        if (!open) {
            QCOMPARE(dialog.defaultSuffix(), QString::fromUtf8(defaultExtension));
            // The Qt option says the opposite of ours, hence the negation.
            QCOMPARE(dialog.testOption(QFileDialog::DontConfirmOverwrite), !overwritePrompt);
        }
    });
    Platform::FileDialogOptions options;
    options.open = open;
    options.filter = filter.toStdString();
    options.defaultExtension = defaultExtension.toStdString();
    options.overwritePrompt = overwritePrompt;
    Platform::FileDialogResult result;
    // The handler leaves the dialog open, so WhenDialogOpens() cancels it and the call returns
    // false.
    QVERIFY(!window.RunFileDialog(options, result));
    QVERIFY(seen);
}

void QtFileDialogsTest::fileDialogOpensAtTheInitialPath_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("folder"); // empty: Qt's default
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("folder") << InFolder("listed/sub") << InFolder("listed/sub") << QStringList{};
    QTest::newRow("folder ending in a separator") << InFolder("listed/sub/") << InFolder("listed/sub") << QStringList{};
    QTest::newRow("Korean folder") << InFolder("other/폴더") << InFolder("other/폴더") << QStringList{};
    // A path to an existing file is split: the dialog opens in its folder with the file selected.
    QTest::newRow("file") << InFolder("listed/a.exe") << m_listed << QStringList{InFolder("listed/a.exe")};
    // The program choice does not list notes.txt, yet it is still selected when given as the
    // initial path.
    QTest::newRow("file the filter hides")
        << InFolder("listed/notes.txt") << m_listed << QStringList{InFolder("listed/notes.txt")};
    // The folder exists although the file does not, so the folder is kept and nothing is selected.
    // In the next row the folder is missing too, and the dialog falls back to Qt's default.
    QTest::newRow("missing file") << InFolder("other/gone.exe") << InFolder("other") << QStringList{};
    QTest::newRow("file in a missing folder") << InFolder("nowhere/gone.exe") << QString() << QStringList{};
    QTest::newRow("empty") << QString() << QString() << QStringList{};
}

void QtFileDialogsTest::fileDialogOpensAtTheInitialPath()
{
    QFETCH(QString, initial);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);

    QtDialogWindow& window = MakeWindow();
    QString openedAt;
    QString defaultFolder;
    QStringList selection;
    WhenDialogOpens([&](QFileDialog& dialog) {
        openedAt = dialog.directory().absolutePath();
        selection = dialog.selectedFiles();
        // Read while the dialog under test is still open, because Qt can carry a visited folder
        // over to later dialogs and closing this one might change the default.
        defaultFolder = DefaultsOf(QFileDialog::AcceptOpen, QFileDialog::ExistingFile).folder;
    });
    Platform::FileDialogOptions options;
    options.filter = kProgramFilter;
    options.initialFolder = initial.toStdString();
    Platform::FileDialogResult result;
    QVERIFY(!window.RunFileDialog(options, result));

    // An absolute path is not empty, so this fails if the handler never ran.
    QVERIFY(!openedAt.isEmpty());
    QCOMPARE(openedAt, folder.isEmpty() ? defaultFolder : folder);
    QCOMPARE(selection, selected);
}

void QtFileDialogsTest::fileDialogGivesTheChosenFile_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArray>("defaultExtension");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");

    const QByteArray program(kProgramFilter.data(), static_cast<qsizetype>(kProgramFilter.size()));
    const QByteArray xml("XML Files(*.xml)|*.xml||");
    QTest::newRow("program") << true << program << QByteArray() << InFolder("listed/a.exe") << InFolder("listed/a.exe")
                             << "a.exe";
    QTest::newRow("executable without extension")
        << true << program << QByteArray() << InFolder("listed/run-me") << InFolder("listed/run-me") << "run-me";
    QTest::newRow("Korean name") << true << program << QByteArray() << InFolder("other/메모장.exe")
                                 << InFolder("other/메모장.exe") << "메모장.exe";
    // "list" has no extension and becomes "list.xml". In the next row "list.txt" already has one,
    // so the default is not added.
    QTest::newRow("save adds the extension")
        << false << xml << QByteArray("xml") << InFolder("other/list") << InFolder("other/list.xml") << "list.xml";
    QTest::newRow("save keeps a typed extension")
        << false << xml << QByteArray("xml") << InFolder("other/list.txt") << InFolder("other/list.txt") << "list.txt";
}

void QtFileDialogsTest::fileDialogGivesTheChosenFile()
{
    QFETCH(bool, open);
    QFETCH(QByteArray, filter);
    QFETCH(QByteArray, defaultExtension);
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QFETCH(QString, fileName);

    QtDialogWindow& window = MakeWindow();
    WhenDialogOpens([&](QFileDialog& dialog) { Choose(dialog, chosen); });
    Platform::FileDialogOptions options;
    options.open = open;
    options.filter = filter.toStdString();
    options.defaultExtension = defaultExtension.toStdString();
    // The chosen files lie in subfolders of this one, so the result has to come from the choice,
    // not from the starting folder.
    options.initialFolder = m_folder.path().toStdString();
    Platform::FileDialogResult result;
    QVERIFY(window.RunFileDialog(options, result));

    // Choose() answers a box by itself, so an unexpected question or error would go unnoticed
    // without this check.
    QCOMPARE(m_boxes, QStringList{});
    QCOMPARE(FromStd(result.path), path);
    QCOMPARE(FromStd(result.fileName), fileName);
}

void QtFileDialogsTest::saveAsksBeforeReplacing_data()
{
    // The answer travels as an int and is cast back to the button in the test.
    QTest::addColumn<bool>("overwritePrompt");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("chosen");

    QTest::newRow("asked, replace") << true << int(QMessageBox::Yes) << true << true;
    QTest::newRow("asked, keep") << true << int(QMessageBox::No) << true << false;
    // No box is expected, so the answer goes unused. If one came up all the same, No would keep
    // the dialog from being accepted and the row would fail.
    QTest::newRow("not asked") << false << int(QMessageBox::No) << false << true;
}

void QtFileDialogsTest::saveAsksBeforeReplacing()
{
    QFETCH(bool, overwritePrompt);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, chosen);

    QtDialogWindow& window = MakeWindow();
    WhenDialogOpens([&](QFileDialog& dialog) {
        Choose(dialog, InFolder("other/old.xml"), static_cast<QMessageBox::StandardButton>(answer));
    });
    Platform::FileDialogOptions options;
    options.open = false;
    options.filter = "XML Files(*.xml)|*.xml||";
    options.defaultExtension = "xml";
    options.overwritePrompt = overwritePrompt;
    Platform::FileDialogResult result;
    QCOMPARE(window.RunFileDialog(options, result), chosen);

    QCOMPARE(m_boxes.size(), asked ? 1 : 0);
    // The wording depends on Qt and its language, so only the file name is looked for.
    if (asked)
        QVERIFY(m_boxes.first().contains(QStringLiteral("old.xml")));
    // After a refusal the path must still be empty, as it was before the call.
    QCOMPARE(FromStd(result.path), chosen ? InFolder("other/old.xml") : QString());
}

void QtFileDialogsTest::mainWindowTakesNoInputDuringTheDialog()
{
    QtDialogWindow& window = MakeWindow();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* run = window.Control(Resources::kIdRun);
    QVERIFY(run);
    // The focus rests where leaving it reports nothing, so only what the click does is recorded.
    window.Control(Resources::kIdShortcutList)->setFocus(Qt::OtherFocusReason);
    // Drops whatever showing the window and moving the focus reported.
    m_events.calls.clear();
    // The click goes to the QWindow, where Qt holds back input for windows blocked by a modal one;
    // sent straight to the button widget it would skip that step. The point fits because
    // geometry() is relative to the button's parent.
    const auto clickRun = [&] {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, run->geometry().center());
    };

    // A marker that the handler overwrites. If the dialog never opens or never becomes active, it
    // stays and the comparison with an empty list fails.
    QStringList callsDuring{"none yet"};
    WhenDialogOpens([&](QFileDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        clickRun();
        callsDuring = m_events.calls;
    });
    Platform::FileDialogOptions options;
    options.filter = kProgramFilter;
    Platform::FileDialogResult result;
    QVERIFY(!window.RunFileDialog(options, result));
    QCOMPARE(callsDuring, QStringList{});

    // The same click reaches the window once the dialog is gone.
    m_events.calls.clear();
    // Without this second click the empty record above could just mean that the click misses the
    // button.
    clickRun();
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command %1 Clicked").arg(Resources::kIdRun)});
}

void QtFileDialogsTest::folderDialogIsSetUp()
{
    QtDialogWindow& window = MakeWindow();
    bool seen = false;
    WhenDialogOpens([&](QFileDialog& dialog) {
        seen = true;
        QCOMPARE(dialog.parentWidget(), &window);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8(kFolderDialogTitle.data(), kFolderDialogTitle.size()));
    });
    std::string folder = "unchanged";
    // With null data the callback sets no folder, so this covers the dialog's setup alone.
    QVERIFY(!window.BrowseForFolder(kFolderDialogTitle, RecordingBrowseCallback, nullptr, folder));
    QVERIFY(seen);
}

void QtFileDialogsTest::folderCallbackOpensTheDialogAtTheFolder_data()
{
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("openedAt"); // empty: Qt's default

    QTest::newRow("folder") << InFolder("listed/sub") << InFolder("listed/sub");
    QTest::newRow("folder text ending in a separator") << InFolder("other/폴더/") << InFolder("other/폴더");
    QTest::newRow("missing folder") << InFolder("nowhere/") << QString();
    // The callback still gets a pointer here, to an empty string, so it asks for an empty
    // selection and the dialog must stay at Qt's default.
    QTest::newRow("empty") << QString() << QString();
}

void QtFileDialogsTest::folderCallbackOpensTheDialogAtTheFolder()
{
    QFETCH(QString, folderText);
    QFETCH(QString, openedAt);

    QtDialogWindow& window = MakeWindow();
    QString shownAt;
    QString defaultFolder;
    WhenDialogOpens([&](QFileDialog& dialog) {
        shownAt = dialog.directory().absolutePath();
        defaultFolder = DefaultsOf(QFileDialog::AcceptOpen, QFileDialog::Directory).folder;
    });
    // Named instead of temporary, because its address is compared with the recorded one after the
    // call.
    const std::string data = folderText.toStdString();
    std::string folder;
    QVERIFY(!window.BrowseForFolder(kFolderDialogTitle, RecordingBrowseCallback, data.c_str(), folder));

    // Exactly one event is expected: the opening is reported, and setting the folder from within
    // the callback adds no further one.
    QCOMPARE(g_browseCalls.size(), size_t(1));
    QCOMPARE(g_browseCalls[0].message, Platform::kBffmInitialized);
    QCOMPARE(g_browseCalls[0].param, std::intptr_t(0));
    QCOMPARE(g_browseCalls[0].data, static_cast<const void*>(data.c_str()));
    // The callback has to run before the dialog shows, so that it first appears at the right
    // folder instead of jumping there.
    QVERIFY(!g_browseCalls[0].dialogVisible);
    QVERIFY(!shownAt.isEmpty());
    QCOMPARE(shownAt, openedAt.isEmpty() ? defaultFolder : openedAt);
}

void QtFileDialogsTest::folderDialogGivesTheChosenFolder_data()
{
    QTest::addColumn<QString>("chosen"); // empty: the folder the dialog is in
    QTest::addColumn<QString>("folder");

    QTest::newRow("folder selected") << InFolder("listed/sub") << InFolder("listed/sub");
    QTest::newRow("Korean folder selected") << InFolder("other/폴더") << InFolder("other/폴더");
    // Nothing is selected, so accepting gives the folder the callback opened. It was passed as
    // "other/" and comes back without the separator.
    QTest::newRow("folder entered") << QString() << InFolder("other");
}

void QtFileDialogsTest::folderDialogGivesTheChosenFolder()
{
    QFETCH(QString, chosen);
    QFETCH(QString, folder);

    QtDialogWindow& window = MakeWindow();
    WhenDialogOpens([&](QFileDialog& dialog) { Choose(dialog, chosen); });
    const std::string data = InFolder("other/").toStdString();
    std::string result;
    QVERIFY(window.BrowseForFolder(kFolderDialogTitle, RecordingBrowseCallback, data.c_str(), result));

    QCOMPARE(m_boxes, QStringList{});
    QCOMPARE(FromStd(result), folder);
}

void QtFileDialogsTest::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("folderDialog");

    QTest::newRow("file dialog") << false;
    QTest::newRow("folder dialog") << true;
}

void QtFileDialogsTest::cancelChangesNothing()
{
    QFETCH(bool, folderDialog);

    QtDialogWindow& window = MakeWindow();
    bool seen = false;
    WhenDialogOpens([&](QFileDialog& dialog) {
        seen = true;
        // Something is chosen before the cancel.
        dialog.selectFile(InFolder(folderDialog ? "listed/sub" : "listed/a.exe"));
        // Cancelled here explicitly, so the dialog is already hidden when WhenDialogOpens() looks
        // at it again.
        dialog.reject();
    });
    if (folderDialog) {
        const std::string data = m_folder.path().toStdString();
        // Starts with a text so that either writing the selection or clearing the string on cancel
        // would show. The file branch fills its result for the same reason.
        std::string folder = "before";
        QVERIFY(!window.BrowseForFolder(kFolderDialogTitle, RecordingBrowseCallback, data.c_str(), folder));
        QCOMPARE(folder, std::string("before"));
    } else {
        Platform::FileDialogOptions options;
        options.filter = kProgramFilter;
        options.initialFolder = m_folder.path().toStdString();
        Platform::FileDialogResult result{"before/path", "path"};
        QVERIFY(!window.RunFileDialog(options, result));
        QCOMPARE(result.path, std::string("before/path"));
        QCOMPARE(result.fileName, std::string("path"));
    }
    // Both calls would also return false if no dialog had opened, so this confirms that a real
    // cancel took place.
    QVERIFY(seen);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(QtFileDialogsTest)
#include "QtFileDialogsTest.moc"
