// SPDX-License-Identifier: MIT
// The quick window at Qt's event level, with the program's own logic behind it: input-method events and keys go
// to the field as the desktop sends them, and what the window shows and starts is checked between them.
#include "platform/qt/QtQuickWindow.h"

#include "app/CQuickWindow.h"
#include "app/CQuillrunDlg.h"
#include "platform/qt/QtWindowSystem.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTestAccessibility>

#include <memory>

using Platform::QtQuickWindow;

namespace {

// Starts nothing: each open is kept as "path|parameters|folder".
class RecordingShell : public Platform::IShell {
public:
    Platform::OpenResult Open(std::string_view path, std::string_view parameters, std::string_view folder) override
    {
        opened << QString::fromStdString(std::string(path) + "|" + std::string(parameters) + "|" + std::string(folder));
        return Platform::OpenResult::Started();
    }
    Platform::Icon ExtractIcon(std::string_view) override { return {}; }

    QStringList opened;
};

const std::vector<ShortcutEntry> kEntries = {
    ShortcutEntry("크롬", "--new-window", "/opt/chrome/chrome", "/opt/chrome"),
    ShortcutEntry("크래커", "", "/opt/cracker/cracker", "/opt/cracker"),
    ShortcutEntry("클로버", "", "/opt/clover/clover", "/opt/clover"),
    ShortcutEntry("Terminal", "", "/usr/bin/term", "/usr/bin"),
    ShortcutEntry("recorder", "-a b", "/opt/rec/recorder", "/opt/rec"),
    ShortcutEntry("record player", "", "/opt/play/player", "/opt/play"),
};

// The input method's event: `commit` goes into the text, `preedit` is the composition that follows it.
void SendInputMethod(QWidget& field, const QString& preedit, const QString& commit = {})
{
    QList<QInputMethodEvent::Attribute> attributes;
    if (!preedit.isEmpty())
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1);
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(&field, &event);
}

} // namespace

class QtQuickWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void isAFramelessFixedWindowOnTop();
    void koreanCompositionFiltersAtEveryStep_data();
    void koreanCompositionFiltersAtEveryStep();
    void theFieldIsNotRewrittenWhileComposing();
    void enterRightAfterTheLastKeyStartsItsTopResult();
    void enterDuringCompositionCountsTheComposition();
    void arrowsTabAndAltNumbersChooseAndStart();
    void escapeHides();
    void anEmptyListSaysSoInOneLine();
    void hugeAndBrokenTextsKeepTheFieldWorking();
    void theFieldAndTheResultsAreNamedForScreenReaders();
    void theChosenResultIsAnnouncedAsItChanges();
    void textPutInThroughTheAccessibilityBusFinds();

private:
    QStringList Names() const;
    // What was told to screen readers as the focus since the last look, in order: "row N", "line", "field".
    QStringList Announced();
    void OpenWith(const std::vector<ShortcutEntry>& entries);

    Platform::QtWindowSystem m_windowSystem;
    RecordingShell m_shell;
    std::unique_ptr<CQuillrunDlg> m_dialog;
    std::unique_ptr<CQuickWindow> m_quick;
    QtQuickWindow* m_window = nullptr;
};

void QtQuickWindowTest::init()
{
    m_windowSystem.SetApplicationTitle("Quillrun");
    m_dialog = std::make_unique<CQuillrunDlg>(m_windowSystem, m_shell);
    m_quick = std::make_unique<CQuickWindow>(m_windowSystem, m_shell, *m_dialog);
    QVERIFY(m_dialog->Create());
    m_window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* quick = qobject_cast<QtQuickWindow*>(widget))
            m_window = quick;
    }
    QVERIFY(m_window);
    m_shell.opened.clear();
}

void QtQuickWindowTest::cleanup()
{
    m_quick.reset();
    m_dialog.reset();
}

QStringList QtQuickWindowTest::Names() const
{
    QStringList names;
    const QAbstractItemModel& model = *m_window->Results().model();
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

void QtQuickWindowTest::OpenWith(const std::vector<ShortcutEntry>& entries)
{
    m_dialog->Entries() = entries;
    m_dialog->RefreshList();
    m_quick->Open("");
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(QApplication::focusWidget(), &m_window->Field());
}

void QtQuickWindowTest::isAFramelessFixedWindowOnTop()
{
    OpenWith(kEntries);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Quillrun 찾기"));
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    // Room for every result row without scrolling.
    m_window->Field().setText(QString());
    QTest::keyClicks(&m_window->Field(), QStringLiteral("r"));
    QVERIFY(Names().size() >= 2);
    const QRect lastRow = m_window->Results().visualRect(m_window->Results().model()->index(Names().size() - 1, 0));
    QVERIFY(m_window->Results().viewport()->rect().contains(lastRow));
}

void QtQuickWindowTest::koreanCompositionFiltersAtEveryStep_data()
{
    // Each step: the input method's composition and commit, then the field's whole text, a name that must be among
    // the results and one that must not.
    QTest::addColumn<QStringList>("preedits");
    QTest::addColumn<QStringList>("commits");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("notFound");

    // 크롬 typed on the two-set keyboard: z m f h a.
    QTest::newRow("크롬") << QStringList{"ㅋ", "크", "클", "로", "롬", ""} << QStringList{"", "", "", "크", "", "롬"}
                          << QStringList{"ㅋ", "크", "클", "크로", "크롬", "크롬"}
                          << QStringList{"", "크래커", "클로버", "", "크롬", "크롬"}
                          << QStringList{"Terminal", "Terminal", "Terminal", "Terminal", "recorder", "recorder"};
    // 클로버 whose syllables are committed one by one.
    QTest::newRow("클로버") << QStringList{"ㅋ", "크", "클", "로", "", "버", ""}
                            << QStringList{"", "", "", "클", "로", "", "버"}
                            << QStringList{"ㅋ", "크", "클", "클로", "클로", "클로버", "클로버"}
                            << QStringList{"", "크롬", "클로버", "클로버", "클로버", "클로버", "클로버"}
                            << QStringList{"recorder", "record player", "Terminal", "Terminal",
                                           "Terminal", "Terminal",      "Terminal"};
}

void QtQuickWindowTest::koreanCompositionFiltersAtEveryStep()
{
    QFETCH(QStringList, preedits);
    QFETCH(QStringList, commits);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, found);
    QFETCH(QStringList, notFound);
    OpenWith(kEntries);
    for (qsizetype step = 0; step < preedits.size(); ++step) {
        SendInputMethod(m_window->Field(), preedits[step], commits[step]);
        const QByteArray where = QByteArray::number(step);
        QVERIFY2(m_window->Field().FieldText() == texts[step], where);
        if (!found[step].isEmpty())
            QVERIFY2(Names().contains(found[step]), where + " " + Names().join(u',').toUtf8());
        QVERIFY2(!Names().contains(notFound[step]), where + " " + Names().join(u',').toUtf8());
    }
    // The exact name is first once it is typed whole.
    QCOMPARE(Names().value(0), texts.last());
}

void QtQuickWindowTest::theFieldIsNotRewrittenWhileComposing()
{
    OpenWith(kEntries);
    QSignalSpy changes(&m_window->Field(), &QLineEdit::textChanged);
    for (const QString& preedit : {QStringLiteral("ㅋ"), QStringLiteral("크"), QStringLiteral("클")}) {
        SendInputMethod(m_window->Field(), preedit);
        // The results were found for the composition, and the field's own text was left alone.
        QVERIFY(m_window->Field().IsComposing());
        QCOMPARE(m_window->Field().text(), QString());
        QCOMPARE(changes.count(), 0);
    }
    QVERIFY(Names().contains(QStringLiteral("클로버")));
    SendInputMethod(m_window->Field(), QString(), QStringLiteral("클"));
    QCOMPARE(m_window->Field().text(), QStringLiteral("클"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(!m_window->Field().IsComposing());
}

void QtQuickWindowTest::enterRightAfterTheLastKeyStartsItsTopResult()
{
    OpenWith(kEntries);
    // "Terminal" first, then more keys: Enter follows the last of them at once.
    QTest::keyClicks(&m_window->Field(), QStringLiteral("Terminal"));
    QCOMPARE(Names().value(0), QStringLiteral("Terminal"));
    m_window->Field().selectAll();
    QTest::keyClicks(&m_window->Field(), QStringLiteral("recorder"));
    QTest::keyClick(&m_window->Field(), Qt::Key_Return);
    QCOMPARE(m_shell.opened, QStringList{QStringLiteral("/opt/rec/recorder|-a b|/opt/rec")});
    QVERIFY(!m_window->isVisible());
}

void QtQuickWindowTest::enterDuringCompositionCountsTheComposition()
{
    OpenWith(kEntries);
    SendInputMethod(m_window->Field(), QStringLiteral("클"));
    // The input method passes Enter on with the last syllable still composing.
    SendInputMethod(m_window->Field(), QStringLiteral("롬"), QStringLiteral("크"));
    QTest::keyClick(&m_window->Field(), Qt::Key_Return);
    QCOMPARE(m_shell.opened, QStringList{QStringLiteral("/opt/chrome/chrome|--new-window|/opt/chrome")});
}

void QtQuickWindowTest::arrowsTabAndAltNumbersChooseAndStart()
{
    OpenWith(kEntries);
    QTest::keyClicks(&m_window->Field(), QStringLiteral("record"));
    QCOMPARE(Names().size(), 2);
    QCOMPARE(m_window->Results().currentIndex().row(), 0);
    QTest::keyClick(&m_window->Field(), Qt::Key_Down);
    QCOMPARE(m_window->Results().currentIndex().row(), 1);
    QTest::keyClick(&m_window->Field(), Qt::Key_Tab);
    QCOMPARE(m_window->Results().currentIndex().row(), 0);
    QCOMPARE(QApplication::focusWidget(), &m_window->Field());
    QTest::keyClick(&m_window->Field(), Qt::Key_Up);
    QCOMPARE(m_window->Results().currentIndex().row(), 1);
    const QString second = Names().value(1);

    QTest::keyClick(&m_window->Field(), Qt::Key_2, Qt::AltModifier);
    QCOMPARE(m_shell.opened.size(), 1);
    const auto& entries = m_dialog->Entries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const ShortcutEntry& e) { return second == QString::fromUtf8(e.Name); });
    QVERIFY(entry != entries.end());
    QVERIFY(m_shell.opened.first().startsWith(QString::fromUtf8(entry->Path) + u'|'));
    // The digit was a command, not text.
    QCOMPARE(m_window->Field().text(), QStringLiteral("record"));
}

void QtQuickWindowTest::escapeHides()
{
    OpenWith(kEntries);
    QTest::keyClick(&m_window->Field(), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_shell.opened.isEmpty());
}

void QtQuickWindowTest::anEmptyListSaysSoInOneLine()
{
    OpenWith({});
    QVERIFY(m_window->Message().isVisible());
    QCOMPARE(m_window->Message().text(), QString::fromUtf8(kMsgQuickListEmpty.data(), kMsgQuickListEmpty.size()));
    QTest::keyClick(&m_window->Field(), Qt::Key_Return);
    QVERIFY(m_shell.opened.isEmpty());
    QVERIFY(m_window->isVisible());

    m_dialog->Entries() = kEntries;
    m_dialog->RefreshList();
    QVERIFY(!m_window->Message().isVisible());
    QTest::keyClicks(&m_window->Field(), QStringLiteral("zzz"));
    QCOMPARE(m_window->Message().text(), QString::fromUtf8(kMsgQuickNothingFound.data(), kMsgQuickNothingFound.size()));
    QVERIFY(Names().isEmpty());
}

void QtQuickWindowTest::hugeAndBrokenTextsKeepTheFieldWorking()
{
    OpenWith(kEntries);
    // A pasted megabyte, a lone surrogate, control characters: nothing is found or started, and the field goes on.
    SendInputMethod(m_window->Field(), QString(), QString(1 << 20, u'a'));
    QVERIFY(Names().isEmpty());
    QTest::keyClick(&m_window->Field(), Qt::Key_Return);
    m_window->Field().clear();
    SendInputMethod(m_window->Field(), QString(QChar(0xD800)), QStringLiteral("\x01\t"));
    QTest::keyClick(&m_window->Field(), Qt::Key_Return);
    QVERIFY(m_shell.opened.isEmpty());
    m_window->Field().clear();
    SendInputMethod(m_window->Field(), QString());
    QTest::keyClicks(&m_window->Field(), QStringLiteral("Terminal"));
    QCOMPARE(Names().value(0), QStringLiteral("Terminal"));
    QTest::keyClick(&m_window->Field(), Qt::Key_Return);
    QCOMPARE(m_shell.opened, QStringList{QStringLiteral("/usr/bin/term||/usr/bin")});
}

QStringList QtQuickWindowTest::Announced()
{
    QCoreApplication::processEvents();
    QStringList announced;
    for (const QAccessibleEvent* event : QTestAccessibility::events()) {
        if (event->type() != QAccessible::Focus)
            continue;
        if (event->object() == &m_window->Results())
            announced << QStringLiteral("row %1").arg(event->child());
        else if (event->object() == &m_window->Field())
            announced << QStringLiteral("field");
        else if (event->object() == &m_window->Message())
            announced << QStringLiteral("line");
        else
            announced << QStringLiteral("other");
    }
    QTestAccessibility::clearEvents();
    return announced;
}

void QtQuickWindowTest::theFieldAndTheResultsAreNamedForScreenReaders()
{
    OpenWith(kEntries);
    QTest::keyClicks(&m_window->Field(), QStringLiteral("record"));
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&m_window->Field());
    QAccessibleInterface* results = QAccessible::queryAccessibleInterface(&m_window->Results());
    QVERIFY(field && results);
    QCOMPARE(int(field->role()), int(QAccessible::EditableText));
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Quillrun 찾기"));
    QCOMPARE(field->text(QAccessible::Value), QStringLiteral("record"));
    QCOMPARE(int(results->role()), int(QAccessible::List));
    QCOMPARE(results->text(QAccessible::Name), QStringLiteral("바로가기 목록"));
    // Each row by its entry's name, and the path it shows below as its description.
    QCOMPARE(results->childCount(), 2);
    QCOMPARE(int(results->child(0)->role()), int(QAccessible::ListItem));
    QCOMPARE(results->child(0)->text(QAccessible::Name), QStringLiteral("recorder"));
    QCOMPARE(results->child(0)->text(QAccessible::Description), QStringLiteral("/opt/rec/recorder"));
    QVERIFY(results->child(0)->state().selected);
    QCOMPARE(results->child(1)->text(QAccessible::Name), QStringLiteral("record player"));
    QCOMPARE(results->child(1)->text(QAccessible::Description), QStringLiteral("/opt/play/player"));
}

void QtQuickWindowTest::theChosenResultIsAnnouncedAsItChanges()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("Qt's offscreen platform makes no accessibility events: QtQuickWindowTest.Accessibility runs this");
    QTestAccessibility::initialize();
    // On once Qt has found the accessibility bus.
    QTRY_VERIFY(QAccessible::isActive());
    OpenWith(kEntries);
    Announced();

    // Each new list of results tells its chosen row.
    QTest::keyClicks(&m_window->Field(), QStringLiteral("record"));
    QCOMPARE(Names(), (QStringList{QStringLiteral("recorder"), QStringLiteral("record player")}));
    const QStringList told = Announced();
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last(), QStringLiteral("row 0"));
    QTest::keyClick(&m_window->Field(), Qt::Key_Down);
    QCOMPARE(Announced(), QStringList{QStringLiteral("row 1")});
    QTest::keyClick(&m_window->Field(), Qt::Key_Up);
    QCOMPARE(Announced(), QStringList{QStringLiteral("row 0")});
    // A key that leaves the same results and the same choice says nothing again.
    QTest::keyClick(&m_window->Field(), Qt::Key_Backspace);
    QCOMPARE(Names(), (QStringList{QStringLiteral("recorder"), QStringLiteral("record player")}));
    QCOMPARE(Announced(), QStringList());

    // Nothing found: the line shown instead is told, once; then the result again.
    QTest::keyClicks(&m_window->Field(), QStringLiteral("zz"));
    QCOMPARE(Announced(), QStringList{QStringLiteral("line")});
    QTest::keyClicks(&m_window->Field(), QStringLiteral("z"));
    QCOMPARE(Announced(), QStringList());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&m_window->Field(), Qt::Key_Backspace);
    QCOMPARE(Announced().value(0), QStringLiteral("row 0"));
    // The field emptied: no rows, no line; the field is the focus again.
    m_window->Field().selectAll();
    QTest::keyClick(&m_window->Field(), Qt::Key_Delete);
    QCOMPARE(Names(), QStringList());
    QCOMPARE(Announced(), QStringList{QStringLiteral("field")});

    // The focus back in the field: after the field, the choice is told again.
    QTest::keyClicks(&m_window->Field(), QStringLiteral("Term"));
    QCOMPARE(m_window->Results().currentIndex().data().toString(), QStringLiteral("Terminal"));
    m_window->Field().clearFocus();
    Announced();
    m_window->Field().setFocus(Qt::OtherFocusReason);
    QCOMPARE(Announced(), (QStringList{QStringLiteral("field"), QStringLiteral("row 0")}));
    // With nothing to choose, the field alone.
    m_window->Field().selectAll();
    QTest::keyClick(&m_window->Field(), Qt::Key_Delete);
    m_window->Field().clearFocus();
    Announced();
    m_window->Field().setFocus(Qt::OtherFocusReason);
    QCOMPARE(Announced(), QStringList{QStringLiteral("field")});
    QTestAccessibility::cleanup();
}

void QtQuickWindowTest::textPutInThroughTheAccessibilityBusFinds()
{
    OpenWith(kEntries);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&m_window->Field());
    QVERIFY(field && field->editableTextInterface());
    // As AT-SPI's SetTextContents and InsertText do it.
    field->setText(QAccessible::Value, QStringLiteral("Term"));
    QCOMPARE(Names().value(0), QStringLiteral("Terminal"));
    field->editableTextInterface()->insertText(0, QStringLiteral("rec "));
    QCOMPARE(m_window->Field().text(), QStringLiteral("rec Term"));
    QVERIFY(!Names().contains(QStringLiteral("Terminal")));
    field->setText(QAccessible::Value, QStringLiteral("recorder"));
    QTest::keyClick(&m_window->Field(), Qt::Key_Return);
    QCOMPARE(m_shell.opened, QStringList{QStringLiteral("/opt/rec/recorder|-a b|/opt/rec")});
}

QTEST_MAIN(QtQuickWindowTest)
#include "QtQuickWindowTest.moc"
