// SPDX-License-Identifier: MIT
// The Qt port's folder watch and timer on Qt's own event loop: a rename into the folder, a write and a delete reach
// the events; timers fire once or again and again.
#include "platform/qt/QtWindowSystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingFolderEvents : public Platform::IFolderWatchEvents {
public:
    void OnFolderChanged(const std::string& name) override { names.push_back(name); }
    bool Saw(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    std::vector<std::string> names;
};

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class QtFolderWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesReachTheEvents_data();
    void changesReachTheEvents();
    void folderThatIsNoFolderIsRefused();
    void timerFiresOnceOrRepeatedly();

private:
    Platform::QtWindowSystem m_windowSystem;
};

void QtFolderWatchTest::changesReachTheEvents_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rename in") << "rename";
    QTest::newRow("write") << "write";
    QTest::newRow("delete") << "delete";
}

void QtFolderWatchTest::changesReachTheEvents()
{
    QFETCH(QString, change);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString list = folder.filePath(QStringLiteral("List.xml"));
    Write(list, "old");

    RecordingFolderEvents events;
    std::unique_ptr<Platform::IFolderWatch> watch = m_windowSystem.CreateFolderWatch(events);
    QVERIFY(watch);
    QVERIFY(watch->Watch(folder.path().toStdString()));
    if (change == QLatin1String("rename")) {
        Write(folder.filePath(QStringLiteral(".List.xml.tmp")), "new");
        // Over the old file, as a sync client puts its new version in place (QDir's rename replaces nothing).
        QCOMPARE(std::rename(folder.filePath(QStringLiteral(".List.xml.tmp")).toLocal8Bit().constData(),
                             list.toLocal8Bit().constData()),
                 0);
    } else if (change == QLatin1String("write")) {
        Write(list, "written");
    } else {
        QVERIFY(QFile::remove(list));
    }
    QTRY_VERIFY(events.Saw("List.xml"));

    // Nothing of the stopped folder comes: the events of one queue come in order, so once a marker written after it
    // in another folder is seen, a write to it would have been seen too.
    watch->Stop();
    Write(folder.filePath(QStringLiteral("After.xml")), "after the stop");
    QTemporaryDir other;
    QVERIFY(watch->Watch(other.path().toStdString()));
    Write(other.filePath(QStringLiteral("marker")), "");
    QTRY_VERIFY(events.Saw("marker"));
    QVERIFY(!events.Saw("After.xml"));
}

void QtFolderWatchTest::folderThatIsNoFolderIsRefused()
{
    QTemporaryDir folder;
    RecordingFolderEvents events;
    std::unique_ptr<Platform::IFolderWatch> watch = m_windowSystem.CreateFolderWatch(events);
    QVERIFY(watch);
    QVERIFY(!watch->Watch(folder.filePath(QStringLiteral("missing")).toStdString()));
}

void QtFolderWatchTest::timerFiresOnceOrRepeatedly()
{
    std::unique_ptr<Platform::ITimer> once = m_windowSystem.CreateTimer();
    std::unique_ptr<Platform::ITimer> repeating = m_windowSystem.CreateTimer();
    QVERIFY(once && repeating);
    int onceFired = 0;
    int repeatFired = 0;
    once->Start(10, false, [&] { ++onceFired; });
    repeating->Start(10, true, [&] { ++repeatFired; });
    QVERIFY(once->IsActive());
    QTRY_VERIFY(repeatFired >= 3);
    QCOMPARE(onceFired, 1);
    QVERIFY(!once->IsActive());
    repeating->Stop();
    const int stoppedAt = repeatFired;
    // A stopped 10 ms timer would have fired by the time a 50 ms one started after it does.
    once->Start(50, false, [&] { ++onceFired; });
    QTRY_COMPARE(onceFired, 2);
    QCOMPARE(repeatFired, stoppedAt);
}

QTEST_MAIN(QtFolderWatchTest)
#include "QtFolderWatchTest.moc"
