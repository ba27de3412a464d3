#include "platform/Module.h"
#include "platform/NameText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString CalendarModule = u"kalvena-calendar.so"_s;
const QString MetafileHelper = u"kalvena-metafile"_s;

// What is put in the modules' folder under a file's name before it is asked for.
enum class Planted
{
    Nothing,
    Text,      // a text file
    CutLibrary, // the first 64 bytes of a real module: begins as a library, but is none
    OtherBuild, // a sound module of another build of the program
    Fifo,      // a FIFO with no writer, on which loading a library waits for ever
    Folder,
};

}  // namespace

class TestModule : public QObject {
    Q_OBJECT

private slots:
    // The tests' programs lie in tests/<folder>/ of the build folder, and their copy of the
    // modules and helpers in tests/lib/kalvena.
    void modulesAreLookedForBesideTheProgramsBinFolder()
    {
        QCOMPARE(moduleFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../lib/kalvena"_s));
        QVERIFY(QFile::exists(moduleFolder() + u'/' + CalendarModule));
        QString why;
        QCOMPARE(moduleProgram(MetafileHelper, why), moduleFolder() + u'/' + MetafileHelper);
        QVERIFY(why.isEmpty());
    }

    void aFunctionOfAModuleIsFoundAndTheModuleKept()
    {
        QString why;
        void* first = moduleFunction(CalendarModule, "kalvenaFormatICalendar", why);
        QVERIFY2(first, qPrintable(why));
        QCOMPARE(moduleFunction(CalendarModule, "kalvenaFormatICalendar", why), first);
    }

    // Every reason is Russian and names the file; none waits on what the name turns out to be.
    void whatCannotBeHadSaysWhyInRussian_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("function"); // empty: the file is asked for as a helper program
        QTest::addColumn<int>("planted");
        QTest::addColumn<QString>("said");
        QTest::newRow("no such module") << u"kalvena-none.so"_s << QByteArray("f") << int(Planted::Nothing) << u"не найден"_s;
        QTest::newRow("no such helper") << u"kalvena-none"_s << QByteArray() << int(Planted::Nothing) << u"не найден"_s;
        QTest::newRow("no such function") << CalendarModule << QByteArray("noSuchFunction") << int(Planted::Nothing)
                                          << u"В библиотеке «kalvena-calendar.so» нет функции noSuchFunction"_s;
        QTest::newRow("text as a module") << u"kalvena-junk.so"_s << QByteArray("f") << int(Planted::Text)
                                          << u"не является частью этой программы: это не библиотека и не программа"_s;
        QTest::newRow("text as a helper") << u"kalvena-junk"_s << QByteArray() << int(Planted::Text)
                                          << u"не является частью этой программы"_s;
        QTest::newRow("a module of another build") << u"kalvena-other.so"_s << QByteArray("kalvenaFormatICalendar")
                                                   << int(Planted::OtherBuild) << u"собрана не для этой программы"_s;
        QTest::newRow("a library cut short") << u"kalvena-cut.so"_s << QByteArray("f") << int(Planted::CutLibrary)
                                             << u"Не удалось загрузить библиотеку"_s;
        QTest::newRow("a library that cannot be run") << u"kalvena-cut"_s << QByteArray() << int(Planted::CutLibrary)
                                                      << u"нет права на выполнение"_s;
        QTest::newRow("FIFO as a module") << u"kalvena-fifo.so"_s << QByteArray("f") << int(Planted::Fifo)
                                          << u"это именованный канал, а не файл"_s;
        QTest::newRow("FIFO as a helper") << u"kalvena-fifo"_s << QByteArray() << int(Planted::Fifo)
                                          << u"это именованный канал, а не файл"_s;
        QTest::newRow("folder as a module") << u"kalvena-folder.so"_s << QByteArray("f") << int(Planted::Folder)
                                            << u"это папка, а не файл"_s;
    }

    void whatCannotBeHadSaysWhyInRussian()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, function);
        QFETCH(int, planted);
        QFETCH(QString, said);
        const QString path = moduleFolder() + u'/' + file;
        const QByteArray name = QFile::encodeName(path);
        switch (Planted(planted)) {
        case Planted::Nothing:
            break;
        case Planted::Text: {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("not a library\n");
            break;
        }
        case Planted::CutLibrary: {
            QFile module(moduleFolder() + u'/' + CalendarModule);
            QVERIFY(module.open(QIODevice::ReadOnly));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(module.read(64));
            break;
        }
        case Planted::OtherBuild:
            QVERIFY(QFile::copy(QString::fromUtf8(KALVENA_OTHER_BUILD_MODULE), path));
            break;
        case Planted::Fifo:
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            break;
        case Planted::Folder:
            QVERIFY(QDir().mkdir(path));
            break;
        }
        QString why;
        alarm(30); // a load that waits fails here instead of hanging the suite
        const bool had = function.isEmpty() ? !moduleProgram(file, why).isEmpty() : moduleFunction(file, function.constData(), why) != nullptr;
        alarm(0);
        if (Planted(planted) == Planted::Folder)
            QDir().rmdir(path);
        else if (Planted(planted) != Planted::Nothing)
            QFile::remove(path);
        QVERIFY(!had);
        QVERIFY2(why.contains(said), qPrintable(why));
        if (file != CalendarModule)
            QVERIFY2(why.contains(u'«' + shownFileName(path) + u'»'), qPrintable(why));
        // Latin letters only in the file's and the function's names.
        QString rest = why;
        rest.remove(path).remove(file).remove(QString::fromLatin1(function));
        QVERIFY2(!rest.contains(QRegularExpression(u"[A-Za-z]"_s)), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestModule)
#include "test_Module.moc"
