// SPDX-License-Identifier: MIT
// Every window in the program's language shows its texts whole: each control's text within the control's place of
// the template, the quick window's lines, the message and question boxes; and Qt's own texts in the same language as
// the program's. Run once a language and scale: the language from the environment, as the program chooses it.
#include "app/CDialog.h"
#include "app/CHotkeyBinding.h"
#include "app/CQuickWindow.h"
#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "app/Texts.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtQuickWindow.h"
#include "platform/qt/QtTranslation.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/qt/RecordingEvents.h"
#include "vorn/SystemLocale.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <memory>

#ifndef QUILLRUN_CATALOG_DIR
#error "QUILLRUN_CATALOG_DIR must name the build's catalogs"
#endif

using Platform::QtDialogWindow;

namespace {

class QuickEvents : public Platform::IQuickWindowEvents {
public:
    void OnQuickTextChanged(std::string_view) override {}
    void OnQuickCommand(Platform::QuickCommand, std::size_t, std::string_view) override {}
    void OnQuickRowActivated(std::size_t, std::string_view) override {}
    void OnQuickFocusLost() override {}
    void OnQuickOpenRequested(std::string_view) override {}
};

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool HasHangul(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// The text as a control shows it: an access key's '&' is not drawn.
QString Shown(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// Why one line of `shown` in `widget`'s font does not fit `room`, or nothing when it does.
QString LineCut(const QWidget& widget, const QString& shown, const QRect& room)
{
    const QFontMetrics metrics = widget.fontMetrics();
    const int width = metrics.horizontalAdvance(shown);
    if (width <= room.width() && metrics.height() <= room.height())
        return {};
    return QStringLiteral("%1x%2 px in %3x%4").arg(width).arg(metrics.height()).arg(room.width()).arg(room.height());
}

// Why `widget` cuts its text, or nothing when it shows it whole.
QString CutOf(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            if (label->heightForWidth(room.width()) > label->height())
                return QStringLiteral("%1 px high in %2").arg(label->heightForWidth(room.width())).arg(label->height());
            return {};
        }
        return LineCut(*label, label->buddy() ? Shown(label->text()) : label->text(), room);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->autoDefault() || button->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        return LineCut(*button, Shown(button->text()),
                       button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button));
    }
    return QStringLiteral("no text control");
}

// Runs `inspect` on the modal box that `open` shows, then closes it.
template <typename Open> void InspectModal(Open open, const std::function<void(QMessageBox&)>& inspect)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        inspect(*box);
        box->reject();
    });
    open();
    QVERIFY2(seen, "no message box showed");
}

} // namespace

class QtLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dialogControlsShowTheirWholeText_data();
    void dialogControlsShowTheirWholeText();
    void quickWindowShowsWholeLines_data();
    void quickWindowShowsWholeLines();
    void messageBoxesShowWholeTexts_data();
    void messageBoxesShowWholeTexts();
    void qtsOwnTextsAreInTheProgramsLanguage();

private:
    bool English() const { return m_language == "en"; }

    std::string m_language;
    std::unique_ptr<Platform::QtWindowSystem> m_windowSystem;
    RecordingEvents m_events;
};

void QtLayoutTest::initTestCase()
{
    (void)UseLanguage(LanguageEnvironmentOfProcess(), CatalogFolders({QUILLRUN_CATALOG_DIR}), Vorn::SystemHasLocale);
    // The source texts are the Korean ones, and Qt's words follow them.
    m_language = ProgramLanguage().empty() ? std::string(kSourceLanguage) : ProgramLanguage();
    // The test is for a language of the program's: its run under another would test nothing.
    QVERIFY2(m_language == "en" || m_language == "ko", m_language.c_str());
    qInfo("language %s, scale %s", m_language.c_str(), qgetenv("QT_SCALE_FACTOR").constData());
}

void QtLayoutTest::init()
{
    m_windowSystem = std::make_unique<Platform::QtWindowSystem>();
    m_windowSystem->SetApplicationTitle("Quillrun");
}

void QtLayoutTest::cleanup()
{
    m_windowSystem.reset();
}

void QtLayoutTest::dialogControlsShowTheirWholeText_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("main dialog") << Resources::kIdMainDialog;
    QTest::newRow("about box") << Resources::kIdAboutBox;
}

void QtLayoutTest::dialogControlsShowTheirWholeText()
{
    QFETCH(int, dialog);
    const Platform::DialogTemplate shown =
        TranslatedTemplate(dialog == Resources::kIdAboutBox ? Resources::AboutBox() : Resources::MainDialog());
    std::unique_ptr<Platform::IDialogWindow> made = m_windowSystem->CreateDialogWindow(shown, m_events, nullptr);
    auto* window = dynamic_cast<QtDialogWindow*>(made.get());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY2(!English() || !HasHangul(window->windowTitle()), qPrintable(window->windowTitle()));

    // The controls are the window's children in template order.
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(controls.size(), static_cast<qsizetype>(shown.controls.size()));
    int checked = 0;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const Platform::ControlTemplate& control = shown.controls[static_cast<size_t>(i)];
        if (control.text.empty())
            continue;
        const QString text = ToQString(control.text);
        QVERIFY2(!English() || !HasHangul(text), qPrintable(text));
        const QString cut = CutOf(*controls[i]);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("'%1' is cut: %2").arg(text, cut)));
        ++checked;
    }
    QVERIFY(checked >= (dialog == Resources::kIdAboutBox ? 2 : 10));
}

void QtLayoutTest::quickWindowShowsWholeLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("empty list") << ToQString(Tr(kMsgQuickListEmpty));
    QTest::newRow("nothing found") << ToQString(Tr(kMsgQuickNothingFound));
    for (const auto state : {Platform::HotkeyStatus::State::Taken, Platform::HotkeyStatus::State::Declined,
                             Platform::HotkeyStatus::State::Unsupported, Platform::HotkeyStatus::State::Failed})
        QTest::newRow(HotkeyStateName(state))
            << QString::fromStdString(HotkeyFailureMessage("Ctrl+Alt+Space", {state, {}, {}}));
}

void QtLayoutTest::quickWindowShowsWholeLines()
{
    QFETCH(QString, line);
    QuickEvents events;
    Platform::QtQuickWindow window(Tr(kQuickWindowTitle), "", events, *m_windowSystem);
    window.SetRows({}, 0, line.toStdString());
    window.Show("");
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(HasHangul(window.windowTitle()), !English());
    QCOMPARE(HasHangul(line), !English());
    QLabel* shown = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == line)
            shown = label;
    }
    QVERIFY2(shown, "the line is not shown");
    const QString cut = CutOf(*shown);
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("'%1' is cut: %2").arg(line, cut)));
}

void QtLayoutTest::messageBoxesShowWholeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("unsaved list") << ToQString(Tr(kMsgUnsavedList)) << true;
    for (const std::string_view message :
         {kMsgNoName, kMsgNoSelection, kMsgNoPath, kMsgTooLong, kMsgListFull, kMsgListFileGone, kMsgListFileUnreadable})
        QTest::newRow(std::string(message).c_str()) << ToQString(Tr(message)) << false;
    Platform::OpenResult failed;
    failed.failure = Platform::OpenResult::Failure::Folder;
    failed.reason = "No such file or directory";
    QTest::newRow("failed start") << QString::fromStdString(RunFailureMessage("/usr/bin/editor", "/gone", failed))
                                  << false;
}

void QtLayoutTest::messageBoxesShowWholeTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, question);
    std::unique_ptr<Platform::IDialogWindow> made =
        m_windowSystem->CreateDialogWindow(TranslatedTemplate(Resources::MainDialog()), m_events, nullptr);
    auto* window = dynamic_cast<QtDialogWindow*>(made.get());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(HasHangul(text), !English());
    int buttons = 0;
    InspectModal(
        [&] {
            if (question)
                (void)window->ShowQuestionBox(text.toStdString());
            else
                window->ShowMessageBox(text.toStdString(), Platform::MessageIcon::Warning);
        },
        [&](QMessageBox& box) {
            for (QLabel* label : box.findChildren<QLabel*>()) {
                if (label->text() != text)
                    continue;
                QVERIFY2(label->isVisible(), "the text is not shown");
                QVERIFY2(label->width() <= box.width() && label->height() <= box.height(),
                         "the text is larger than its box");
                QVERIFY2(label->heightForWidth(label->width()) <= label->height() || !label->wordWrap(),
                         "the text is cut");
            }
            for (QPushButton* button : box.findChildren<QPushButton*>()) {
                const QString cut = CutOf(*button);
                QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("'%1' is cut: %2").arg(button->text(), cut)));
                QVERIFY2(HasHangul(button->text()) == !English(), qPrintable(button->text()));
                if (English()) {
                    const QStringList qtsOwn = {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel"),
                                                QStringLiteral("OK"), QStringLiteral("&OK")};
                    QVERIFY2(qtsOwn.contains(button->text()), qPrintable(button->text()));
                }
                ++buttons;
            }
        });
    QCOMPARE(buttons, question ? 3 : 1);
}

// Korean windows have Korean buttons, file dialogs and context menus; English ones Qt's own English.
void QtLayoutTest::qtsOwnTextsAreInTheProgramsLanguage()
{
    Platform::InstallQtTranslation();
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(!menu->actions().isEmpty());
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            QVERIFY2(HasHangul(action->text()) == !English(), qPrintable(action->text()));
    }

    QFileDialog files(nullptr);
    files.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QVERIFY2(HasHangul(lookIn->text()) == !English(), qPrintable(lookIn->text()));
    // English windows get Qt's own texts, not another language's (German under a German locale).
    if (English())
        QCOMPARE(lookIn->text(), QStringLiteral("Look in:"));
    const auto* fileName = files.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    QVERIFY(fileName);
    QVERIFY2(HasHangul(fileName->text()) == !English(), qPrintable(fileName->text()));
}

QTEST_MAIN(QtLayoutTest)
#include "QtLayoutTest.moc"
