// A database file that exists but cannot be read: the program says so at start, goes on with the
// defaults, offers no import, and leaves the file exactly as it was, whatever happens in the run.
#include "Fixture.h"

#include "store/BaseData.h"
#include "store/DatabaseLoad.h"
#include "windows/database/Add.h"
#include "windows/database/OKunit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString databasePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(DatabaseFileName));
}

// What stands on disk under the database's name, to compare before and after the run.
QString footprint(const QString& dir)
{
    const QString path = databasePath(dir);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return u"nothing"_s;
    QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return u"mode %1 size %2 in a folder of %3"_s.arg(st.st_mode, 0, 8).arg(st.st_size).arg(entries.join(u", "_s));
}

}  // namespace

class UnreadableDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void isReportedAndNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << u"folder"_s << u"это папка, а не файл"_s;
        QTest::newRow("a file nobody may read") << u"mode 000"_s << u"доступ запрещён"_s;
        QTest::newRow("an input-output error") << u"io error"_s << u"ошибка ввода-вывода"_s;
        QTest::newRow("a FIFO") << u"fifo"_s << u"это именованный канал, а не файл"_s;
        QTest::newRow("a file above 256 MiB") << u"oversized"_s << u"файл слишком большой (300000000 байт"_s;
    }

    void isReportedAndNeverWrittenOver()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (kind == u"mode 000"_s && ::geteuid() == 0)
            QSKIP("the superuser reads every file");

        const auto prepare = [&](const QString& dir) {
            const QByteArray path = QFile::encodeName(databasePath(dir));
            if (kind == u"folder"_s) {
                QVERIFY(QDir(dir).mkpath(databasePath(dir) + u"/inside"_s));
            } else if (kind == u"mode 000"_s) {
                QFile file(databasePath(dir));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("1 20 4 0 1 0 0\r\n");
                file.close();
                QVERIFY(::chmod(path.constData(), 0) == 0);
            } else if (kind == u"io error"_s) {
                // Reading this process's memory from its start fails with an input-output error.
                QVERIFY(::symlink("/proc/self/mem", path.constData()) == 0);
            } else if (kind == u"fifo"_s) {
                QVERIFY(::mkfifo(path.constData(), 0600) == 0);
            } else {
                QFile file(databasePath(dir));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("1 20 4 0 1 0 0\r\n");
                QVERIFY(file.resize(300'000'000));  // sparse: no room taken on the disk
            }
        };
        ProgramRun run(std::nullopt, TestNow, {}, prepare);
        const QString before = footprint(run.dir);

        QVERIFY(!run.errors.isEmpty());
        const QString& message = run.errors.first();
        QVERIFY2(message.startsWith(u"Не удалось прочитать файл «%1»: %2"_s.arg(databasePath(run.dir), reason)),
                 qPrintable(message));
        QVERIFY2(message.contains(u"не будет записывать этот файл"_s), qPrintable(message));
        QVERIFY(DatabaseUnreadable);
        QCOMPARE(BaseData.FontSize, 20);
        QCOMPARE(BaseData.Count, 0);

        // A database exists, so the first version's import is not offered: Enter opens the window.
        QVERIFY(!FirstAccess);
        MainForm->SpeedButton1Click();
        QVERIFY(!OKform->isVisible());
        QVERIFY(waitActive(BaseForm));
        QTest::keyClick(BaseForm->StringGrid1, Qt::Key_Insert);
        QVERIFY(AddForm.made() && AddForm->isVisible());
        AddForm->Edit1->setText(u"Анна"_s);
        QTest::keyClick(AddForm->Edit1, Qt::Key_Return);
        QCOMPARE(BaseData.Count, 1);
        QVERIFY(BaseForm->close());

        // The exit writes nothing and so cannot fail: the window closes at once.
        QVERIFY(MainForm->close());
        QCOMPARE(footprint(run.dir), before);
    }
};

QTEST_MAIN(UnreadableDatabaseTest)
#include "test_unreadable_database.moc"
