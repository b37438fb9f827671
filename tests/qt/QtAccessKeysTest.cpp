// SPDX-License-Identifier: MIT
#include "platform/qt/QtAccessKeys.h"

#include <QTest>

class QtAccessKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accessKeysAreFound_data();
    void accessKeysAreFound();
    void spokenTextsLeaveTheKeysOut_data();
    void spokenTextsLeaveTheKeysOut();
};

void QtAccessKeysTest::accessKeysAreFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("none") << "바로가기 목록" << false << "바로가기 목록"
                          << "바로가기 목록";
    QTest::newRow("in parentheses") << "추가 (&A)" << true << "추가 (A)"
                                    << "추가 (&&A)";
    QTest::newRow("in the word") << "&Add" << true << "Add"
                                 << "&&Add";
    QTest::newRow("doubled is shown") << "C&&D" << false << "C&D"
                                      << "C&&&&D";
    QTest::newRow("doubled, then a key") << "A&&B (&K)" << true << "A&B (K)"
                                         << "A&&&&B (&&K)";
    QTest::newRow("a lone mark at the end") << "끝&" << false << "끝"
                                            << "끝&&";
}

void QtAccessKeysTest::accessKeysAreFound()
{
    QFETCH(QString, text);
    QFETCH(bool, hasKey);
    QFETCH(QString, shown);
    QFETCH(QString, escaped);

    QCOMPARE(Platform::HasAccessKey(text), hasKey);
    QCOMPARE(Platform::WithoutAccessKeys(text), shown);
    QCOMPARE(Platform::EscapeAccessKeys(text), escaped);
    // An escaped text reads back as it was.
    QCOMPARE(Platform::WithoutAccessKeys(Platform::EscapeAccessKeys(text)), text);
}

void QtAccessKeysTest::spokenTextsLeaveTheKeysOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("button with its key apart") << "파일 찾기 (&F)"
                                               << "파일 찾기";
    QTest::newRow("menu item with its key apart") << "Quillrun 정보(&A)..."
                                                  << "Quillrun 정보...";
    QTest::newRow("key in the word") << "&Add"
                                     << "Add";
    QTest::newRow("no key") << "확인"
                            << "확인";
    QTest::newRow("doubled mark before the key") << "Tom && Jerry (&T)"
                                                 << "Tom & Jerry";
    // An escaped '&' in parentheses is text the control shows, not a key.
    QTest::newRow("escaped parentheses") << "실행 파일 (&&X)"
                                         << "실행 파일 (&X)";
    QTest::newRow("parentheses that hold more") << "목록 (&ab)"
                                                << "목록 (ab)";
    QTest::newRow("empty") << ""
                           << "";
}

void QtAccessKeysTest::spokenTextsLeaveTheKeysOut()
{
    QFETCH(QString, text);
    QFETCH(QString, spoken);

    QCOMPARE(Platform::AccessibleText(text), spoken);
}

QTEST_APPLESS_MAIN(QtAccessKeysTest)
#include "QtAccessKeysTest.moc"
