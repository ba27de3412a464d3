// The desktop ending the program (a logout's SIGTERM, a terminal's hang-up, a lost display that
// makes the platform layer call exit()) still saves, once, before the process goes.
#include "platform/SessionEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the program's event loop in a child process that saves by appending a line to marker and
// ends as ending does; returns the child's exit status.
int runChild(const QString& marker, const std::function<void()>& ending)
{
    const QByteArray path = marker.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        // A child that never ends is ended by the alarm, which the parent sees as a failure.
        alarm(20);
        saveAtSessionEnd(QCoreApplication::instance(), [path] {
            if (FILE* f = std::fopen(path.constData(), "a")) {
                std::fputs("saved\n", f);
                std::fclose(f);
            }
        });
        QTimer::singleShot(0, ending);
        const int code = QCoreApplication::exec();
        sessionEndedNormally();
        std::exit(code == 0 ? 7 : code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window that does not let itself be closed, as the reminder window does while its dialogs are
// open: a logout must not depend on the windows agreeing to close.
class RefusesToClose : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

private slots:
    void aSignalOfTheDesktopSavesOnceAndLeavesTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("logout (SIGTERM)") << SIGTERM;
        QTest::newRow("terminal closed (SIGHUP)") << SIGHUP;
        QTest::newRow("Ctrl-C (SIGINT)") << SIGINT;
    }

    void aSignalOfTheDesktopSavesOnceAndLeavesTheEventLoop()
    {
        QFETCH(int, number);
        QTemporaryDir folder;
        const QString marker = folder.filePath(QStringLiteral("saved"));
        const int status = runChild(marker, [number] { std::raise(number); });
        // The loop was left as by a close, not by the signal killing the process.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 7);
        QCOMPARE(contents(marker), QByteArray("saved\n"));
    }

    void aLogoutEndsTheProgramWhileADialogIsOpen()
    {
        QTemporaryDir folder;
        const QString marker = folder.filePath(QStringLiteral("saved"));
        const int status = runChild(marker, [] {
            auto* window = new RefusesToClose;
            window->show();
            QDialog dialog(window);
            QTimer::singleShot(50, [] { std::raise(SIGTERM); });
            dialog.exec();
        });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 7);
        QCOMPARE(contents(marker), QByteArray("saved\n"));
    }

    void aLostDisplaySavesBeforeExit()
    {
        QTemporaryDir folder;
        const QString marker = folder.filePath(QStringLiteral("saved"));
        // What the platform layer does when the display server goes away.
        const int status = runChild(marker, [] { std::exit(1); });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        QCOMPARE(contents(marker), QByteArray("saved\n"));
    }

    void aNormalCloseSavesNothingMore()
    {
        QTemporaryDir folder;
        const QString marker = folder.filePath(QStringLiteral("saved"));
        const int status = runChild(marker, [] { QCoreApplication::quit(); });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 7);
        QCOMPARE(contents(marker), QByteArray());
    }
};

QTEST_MAIN(SessionEndTest)
#include "test_SessionEnd.moc"
