// SPDX-License-Identifier: MIT
// Files, folders, URLs and desktop entries dropped on the main dialog's window, as the window system delivers them.
#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/qt/RecordingEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using Platform::QtDialogWindow;

namespace {

// Where a drop lands: a control by id, or the window's background.
constexpr int kBackground = 0;

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

class QtDropTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void dropFillsTheFieldsAndAddsNothing_data();
    void dropFillsTheFieldsAndAddsNothing();
    void malformedEntryShowsTheWarningAndFillsNothing();
    void editsKeepTheirTextDrops();
    void windowTakesNoDropsUntilAsked();

private:
    // Drags `data` over the control and drops it there, as the window system does: to the innermost widget under
    // the pointer that accepts drops. True when the drop was taken; then lets the event loop run.
    bool Drop(QtDialogWindow& window, int target, const QMimeData& data);
    QString InFolder(const QString& name) const { return m_folder.filePath(name); }
    QString Write(const QString& name, const QByteArray& text) const;
    QString Text(int id) const;

    QTemporaryDir m_folder;
    QString m_start;
    std::unique_ptr<Platform::QtWindowSystem> m_windowSystem;
    Platform::QtShell m_shell;
    std::unique_ptr<CQuillrunDlg> m_dialog;
    QtDialogWindow* m_window = nullptr;
    Qt::DropAction m_dropAction = Qt::IgnoreAction; // what the last drop was taken as
    QPointer<QTimer> m_boxWatch;
    QStringList m_boxes;
};

void QtDropTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The dialog reads its record below the current directory: an empty one here.
    m_start = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder.path()));
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("tools")));
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("data")));
    QVERIFY(!Write(QStringLiteral("tools/run.sh"), "#!/bin/sh\n").isEmpty());
}

void QtDropTest::cleanupTestCase()
{
    QDir::setCurrent(m_start);
}

void QtDropTest::init()
{
    m_windowSystem = std::make_unique<Platform::QtWindowSystem>();
    m_windowSystem->SetApplicationTitle("Quillrun");
    m_dialog = std::make_unique<CQuillrunDlg>(*m_windowSystem, m_shell);
    QVERIFY(m_dialog->Create());
    m_window = dynamic_cast<QtDialogWindow*>(m_dialog->Window());
    QVERIFY(m_window);
    m_window->show();
    m_boxes.clear();
    // Any message box is recorded and closed, so that a drop that shows one does not wait for a user.
    m_boxWatch = new QTimer(this);
    m_boxWatch->setInterval(0);
    connect(m_boxWatch, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_boxes << box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    m_boxWatch->start();
}

void QtDropTest::cleanup()
{
    delete m_boxWatch;
    m_window = nullptr;
    m_dialog.reset();
    m_windowSystem.reset();
}

QString QtDropTest::Write(const QString& name, const QByteArray& text) const
{
    QFile file(InFolder(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return file.fileName();
}

QString QtDropTest::Text(int id) const
{
    return FromStd(m_window->GetItemText(id));
}

bool QtDropTest::Drop(QtDialogWindow& window, int target, const QMimeData& data)
{
    QWidget* widget = target == kBackground ? &window : window.Control(target);
    if (!widget)
        return false;
    const QPoint center = widget->rect().center();
    QWidget* receiver = widget;
    while (receiver && !receiver->acceptDrops())
        receiver = receiver->parentWidget();
    if (!receiver)
        return false;
    const QPoint at = widget->mapTo(receiver->window(), center) - receiver->mapTo(receiver->window(), QPoint());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &drop);
    m_dropAction = drop.dropAction();
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

void QtDropTest::dropFillsTheFieldsAndAddsNothing_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("folder");

    const QString run = InFolder(QStringLiteral("tools/run.sh"));
    const QString data = InFolder(QStringLiteral("data"));
    const QString entry =
        Write(QStringLiteral("editor.desktop"), "[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=Editor\n"
                                                "Exec=\"/opt/my editor/edit\" --open \"two words\" \"cost \\\\$5\" %F\n"
                                                "Path=/srv/work\n");
    QTest::newRow("file on the path field")
        << QList<QUrl>{QUrl::fromLocalFile(run)} << Resources::kIdPath << run << "run"
        << "-typed" << InFolder(QStringLiteral("tools/"));
    QTest::newRow("folder on a button") << QList<QUrl>{QUrl::fromLocalFile(data)} << Resources::kIdAdd << data << "data"
                                        << "-typed" << m_folder.path() + QLatin1Char('/');
    QTest::newRow("desktop entry on the list")
        << QList<QUrl>{QUrl::fromLocalFile(entry)} << Resources::kIdShortcutList << "/opt/my editor/edit"
        << "Editor"
        << "--open 'two words' 'cost $5'"
        << "/srv/work";
    QTest::newRow("URL on the background")
        << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1"))} << kBackground << "https://example.org/a?b=1"
        << "example.org"
        << "-typed"
        << "";
    QTest::newRow("several on the name field, the first counts")
        << QList<QUrl>{QUrl::fromLocalFile(run), QUrl::fromLocalFile(data)} << Resources::kIdName << run << "run"
        << "-typed" << InFolder(QStringLiteral("tools/"));
}

void QtDropTest::dropFillsTheFieldsAndAddsNothing()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, target);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, parameters);
    QFETCH(QString, folder);
    m_window->SetItemText(Resources::kIdParameter, "-typed");

    QMimeData data;
    data.setUrls(urls);
    QVERIFY(Drop(*m_window, target, data));
    // A copy, so that the source never deletes what it dragged.
    QCOMPARE(m_dropAction, Qt::CopyAction);

    QCOMPARE(Text(Resources::kIdPath), path);
    QCOMPARE(Text(Resources::kIdName), name);
    QCOMPARE(Text(Resources::kIdParameter), parameters);
    QCOMPARE(FromStd(m_dialog->FolderText()), folder);
    QCOMPARE(m_window->GetListCount(Resources::kIdShortcutList), 0);
    QVERIFY(m_dialog->Entries().empty());
    QCOMPARE(m_boxes, QStringList());
}

void QtDropTest::malformedEntryShowsTheWarningAndFillsNothing()
{
    const QString entry = Write(QStringLiteral("broken.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Broken\nExec=sh -c \"tool %z\"\n");
    m_window->SetItemText(Resources::kIdPath, "/typed/path");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(entry)});
    QVERIFY(Drop(*m_window, kBackground, data));

    QTRY_COMPARE(m_boxes, QStringList{QStringLiteral("Quillrun|바탕 화면 항목을 읽을 수 없습니다.\n\n") + entry +
                                      QStringLiteral("\n\nExec 키에 알 수 없는 필드 코드가 있습니다.")});
    QCOMPARE(Text(Resources::kIdPath), QStringLiteral("/typed/path"));
    QCOMPARE(Text(Resources::kIdName), QString());
    QVERIFY(m_dialog->Entries().empty());
}

void QtDropTest::editsKeepTheirTextDrops()
{
    // Text that is no list of files stays the edit's own: it lands in the field and the program hears nothing.
    auto* edit = qobject_cast<QLineEdit*>(m_window->Control(Resources::kIdParameter));
    QVERIFY(edit);
    QMimeData data;
    data.setText(QStringLiteral("--verbose"));
    Drop(*m_window, Resources::kIdParameter, data);
    QCOMPARE(edit->text(), QStringLiteral("--verbose"));
    QCOMPARE(Text(Resources::kIdPath), QString());
}

void QtDropTest::windowTakesNoDropsUntilAsked()
{
    RecordingEvents events;
    std::unique_ptr<Platform::IDialogWindow> plain =
        m_windowSystem->CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    auto* window = dynamic_cast<QtDialogWindow*>(plain.get());
    QVERIFY(window);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(InFolder(QStringLiteral("tools/run.sh")))});
    QVERIFY(!Drop(*window, kBackground, data));
    QCOMPARE(events.calls, QStringList());

    window->DragAcceptFiles(true);
    QVERIFY(Drop(*window, kBackground, data));
    QCOMPARE(events.calls, QStringList{QStringLiteral("DropFiles ") + InFolder(QStringLiteral("tools/run.sh"))});

    window->DragAcceptFiles(false);
    events.calls.clear();
    QVERIFY(!Drop(*window, Resources::kIdPath, data));
    QCOMPARE(events.calls, QStringList());
}

QTEST_MAIN(QtDropTest)
#include "QtDropTest.moc"
