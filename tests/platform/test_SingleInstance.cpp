// One running copy per data folder: a later start hands over to the first and ends; a lock left
// by a copy that was killed is taken over.
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A pid that no process has any more.
qint64 deadPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

qint64 lockHolder(const QString& folder)
{
    qint64 pid = 0;
    QLockFile(SingleInstance::lockFilePath(folder)).getLockInfo(&pid, nullptr, nullptr);
    return pid;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void aLaterStartHandsOverToTheFirst()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.isFirst());
        int calls = 0;
        first.onSecondStart = [&] { ++calls; };
        for (int start = 1; start <= 2; ++start) {
            SingleInstance later(folder.path());
            QVERIFY(!later.isFirst());
            QTRY_COMPARE(calls, start);
        }

        // Another folder holds other data: a copy runs there as well.
        QTemporaryDir other;
        SingleInstance elsewhere(other.path());
        QVERIFY(elsewhere.isFirst());
        QCOMPARE(calls, 2);
    }

    // Only the user can reach the running copy, and its socket goes with it.
    void theSocketIsTheUsersAloneAndGoesAtTheEnd()
    {
        QTemporaryDir folder;
        const QString socket = SingleInstance::serverName(folder.path());
        {
            SingleInstance first(folder.path());
            QVERIFY(first.isFirst());
            QCOMPARE(QFileInfo(socket).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        QVERIFY(!QFileInfo::exists(socket));
        SingleInstance next(folder.path());
        QVERIFY(next.isFirst());
    }

    void aLockLeftByACrashIsTakenOver()
    {
        QTemporaryDir folder;
        // What a killed copy leaves: its lock file, naming a process that is gone, and its socket.
        QFile lock(SingleInstance::lockFilePath(folder.path()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(deadPid()) + "\nkalvena\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        lock.close();
        QFile socket(SingleInstance::serverName(folder.path()));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        SingleInstance next(folder.path());
        QVERIFY(next.isFirst());
        QCOMPARE(lockHolder(folder.path()), QCoreApplication::applicationPid());
        int calls = 0;
        next.onSecondStart = [&] { ++calls; };
        {
            SingleInstance later(folder.path());
            QVERIFY(!later.isFirst());
        }
        QTRY_COMPARE(calls, 1);
    }

    void theProgramEndsWhereACopyRuns()
    {
        QTemporaryDir folder;
        QFile database(QDir(folder.path()).filePath(u"Kalvena Database v2.dat"_s));
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.write("0 20 4 0 0 0 0\r\n65535 255 65280 16776960 -16777215\r\n\r\n\r\n");  // no picture to load
        database.close();

        const QString program = QString::fromUtf8(KALVENA_PROGRAM_DIR "/kalvena");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const auto start = [&](QProcess& process) {
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(folder.path());
            process.start(program, {});
            return process.waitForStarted();
        };

        QProcess first;
        QVERIFY(start(first));
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(folder.path()), first.processId(), 20000);

        QProcess second;
        QVERIFY(start(second));
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A command that saves would be written over by the program's own save at exit: it refuses
        // and leaves the file; one that only reads works.
        const QByteArray before = [&] {
            QFile f(database.fileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const auto companion = [&](const QStringList& args, QString* err = nullptr) {
            QProcess process;
            process.setWorkingDirectory(folder.path());
            process.start(QString::fromUtf8(KALVENA_DB), args);
            process.waitForFinished(20000);
            if (err)
                *err = QString::fromUtf8(process.readAllStandardError());
            return process.exitCode();
        };
        for (const QStringList& args : {QStringList{u"resave"_s}, QStringList{u"sort"_s, u"name"_s},
                                        QStringList{u"import-old"_s, u"Kalvena.dat"_s}, QStringList{u"import-vcard"_s, u"a.vcf"_s}}) {
            QString err;
            QCOMPARE(companion(args, &err), 1);
            QVERIFY2(err.startsWith(u"kalvena-db: В папке"_s) && err.contains(u"запущена программа Kalvena"_s), qPrintable(err));
        }
        QCOMPARE(lockHolder(folder.path()), first.processId());
        QCOMPARE(companion({u"show"_s}), 0);
        {
            QFile f(database.fileName());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }

        // The first copy is killed: the next start takes its place.
        first.kill();
        QVERIFY(first.waitForFinished(20000));
        // The lock it left is taken over by a command, and let go when the command ends.
        QCOMPARE(companion({u"resave"_s}), 0);
        QVERIFY(!QFileInfo::exists(SingleInstance::lockFilePath(folder.path())));
        QProcess third;
        QVERIFY(start(third));
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(folder.path()), third.processId(), 20000);
        QCOMPARE(third.state(), QProcess::Running);
        third.kill();
        third.waitForFinished(20000);
        // A killed copy leaves its socket behind; the test takes it away.
        QFile::remove(SingleInstance::serverName(folder.path()));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_SingleInstance.moc"
