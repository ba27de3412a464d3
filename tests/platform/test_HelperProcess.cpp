/*
 * Runs real helpers through runHelper and checks the HelperRun it returns: how the run ended, the
 * exit code or signal number, and the captured output. The helpers are cat, sleep, yes, true and
 * shell scripts written into a temporary folder. Each slot builds a HelperLimits with limits() and
 * then sets only the fields it exercises. The scripts report from inside the child what the runner
 * set up for it.
 */
#include "platform/HelperProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The helpers here are the system's own programs and small shell scripts: what the runner promises
// holds whatever the helper does.
class TestHelperProcess : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A short write aborts the whole run with qFatal, because every caller needs the script to
    // exist.
    QString script(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the script");
        return path;
    }

    // The output cap defaults to 1 << 20, one MiB. Callers set cpuSeconds, addressSpace and
    // expectedOutput afterwards.
    static HelperLimits limits(int wallMilliseconds, size_t maxOutput = size_t(1) << 20)
    {
        HelperLimits limits;
        limits.wallTime = std::chrono::milliseconds(wallMilliseconds);
        limits.maxOutput = maxOutput;
        return limits;
    }

private slots:
    // expectedOutput is 0 (unknown), exactly the 3 MiB that comes back, or far below it. The
    // output must come back whole in every case.
    void theInputGoesInAndTheOutputComesBack_data()
    {
        QTest::addColumn<size_t>("expected");
        QTest::newRow("output of unknown size") << size_t(0);
        QTest::newRow("output of the size expected") << size_t(3 * 1024 * 1024);
        QTest::newRow("more output than expected") << size_t(1000);
    }

    void theInputGoesInAndTheOutputComesBack()
    {
        QFETCH(size_t, expected);
        // More than any pipe holds at once, both ways.
        std::string input(3 * 1024 * 1024, '\0');
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<char>(i * 7 + i / 251);
        // maxOutput equals the input size, so output of exactly the cap must be accepted.
        HelperLimits given = limits(10'000, input.size());
        given.expectedOutput = expected;
        const HelperRun run = runHelper(u"/bin/cat"_s, "-", input, given);
        QCOMPARE(int(run.end), int(HelperRun::End::Exited));
        QCOMPARE(run.code, 0);
        QVERIFY(run.output == input);
    }

    // The limits are the helper's from its first instruction; no file of the caller's is open in it.
    void theHelperRunsUnderItsLimitsWithNothingOfTheCallersOpen()
    {
        const int open = ::open("/dev/null", O_RDONLY); // without O_CLOEXEC, as a careless library would
        // The descriptor must not be one of the standard streams 0 to 2, which the child has open
        // anyway.
        QVERIFY(open > 2);
        // The script prints the CPU, virtual memory (in KiB) and core limits, prints open only if
        // the descriptor is in its own /proc fd list, and exits with 3 to show the code passes
        // through.
        const QString path = script(u"limits.sh"_s, "ulimit -t; ulimit -v; ulimit -c; [ -e /proc/$$/fd/" + QByteArray::number(open) + " ] && echo open; exit 3\n");
        HelperLimits given = limits(10'000);
        given.cpuSeconds = 2;
        given.addressSpace = size_t(512) << 20;
        const HelperRun run = runHelper(u"/bin/sh"_s, QFile::encodeName(path).constData(), {}, given);
        ::close(open);
        QCOMPARE(int(run.end), int(HelperRun::End::Exited));
        QCOMPARE(run.code, 3);
#if defined(__SANITIZE_ADDRESS__)
        QCOMPARE(QByteArray::fromStdString(run.output), QByteArray("2\nunlimited\n0\n"));
#else
        // 512 MiB is 524288 KiB as ulimit -v prints it.
        QCOMPARE(QByteArray::fromStdString(run.output), QByteArray("2\n524288\n0\n"));
#endif
    }

    void whatDoesNotEndInTimeIsKilled()
    {
        const HelperRun run = runHelper(u"/bin/sleep"_s, "30", {}, limits(200));
        QCOMPARE(int(run.end), int(HelperRun::End::TimedOut));
    }

    // Its output closed, it still may not run on.
    void whatClosesItsOutputAndLingersIsKilled()
    {
        // Closing standard output gives the runner end of output long before the shell exits; the
        // 200 ms wall limit must still end it.
        const QString path = script(u"linger.sh"_s, "exec >&-; sleep 30\n");
        const HelperRun run = runHelper(u"/bin/sh"_s, QFile::encodeName(path).constData(), {}, limits(200));
        QCOMPARE(int(run.end), int(HelperRun::End::TimedOut));
    }

    void whatUsesUpItsProcessorTimeIsEnded()
    {
        const QString path = script(u"spin.sh"_s, "while :; do :; done\n");
        // The 30 s wall limit is far above the 1 s CPU limit, so only the CPU limit can stop the
        // loop, and run.code carries the signal number.
        HelperLimits given = limits(30'000);
        given.cpuSeconds = 1;
        const HelperRun run = runHelper(u"/bin/sh"_s, QFile::encodeName(path).constData(), {}, given);
        QCOMPARE(int(run.end), int(HelperRun::End::Signalled));
        QCOMPARE(run.code, SIGXCPU);
    }

    void whatWritesTooMuchIsKilled()
    {
        const HelperRun run = runHelper(u"/usr/bin/yes"_s, "y", {}, limits(10'000, 100'000));
        QCOMPARE(int(run.end), int(HelperRun::End::TooMuchOutput));
        // At most one byte beyond the 100000-byte cap may be kept.
        QVERIFY(run.output.size() <= 100'001);
    }

    // Writing to a helper that has gone would raise SIGPIPE and end the caller.
    void aHelperThatReadsNothingEndsItsRunNotTheCaller()
    {
        // true exits without reading any of its 16 MiB of input.
        const HelperRun run = runHelper(u"/bin/true"_s, "x", std::string(16 * 1024 * 1024, 'x'), limits(10'000));
        QCOMPARE(int(run.end), int(HelperRun::End::Exited));
        QCOMPARE(run.code, 0);
    }

    void aHelperThatCannotBeRunIsNotStarted()
    {
        const HelperRun run = runHelper(dir.filePath(u"none"_s), "x", "input", limits(10'000));
        QCOMPARE(int(run.end), int(HelperRun::End::NotStarted));
    }
};

QTEST_GUILESS_MAIN(TestHelperProcess)
#include "test_HelperProcess.moc"
