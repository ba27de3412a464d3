#include "platform/Module.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestModule : public QObject {
    Q_OBJECT

private slots:
    // The tests' programs lie in tests/<folder>/ of the build folder, and their copy of the
    // modules in tests/lib/kalvena.
    void modulesAreLookedForBesideTheProgramsBinFolder()
    {
        QCOMPARE(moduleFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../lib/kalvena"_s));
        QVERIFY(QFile::exists(moduleFolder() + u"/kalvena-metafile.so"_s));
    }

    void aFunctionOfAModuleIsFoundAndTheModuleKept()
    {
        QString why;
        void* first = moduleFunction(u"kalvena-metafile.so"_s, "kalvenaDrawMetafile", why);
        QVERIFY2(first, qPrintable(why));
        QCOMPARE(moduleFunction(u"kalvena-metafile.so"_s, "kalvenaDrawMetafile", why), first);
    }

    void whatCannotBeHadSaysWhy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("junk");  // written as the module's file first, when not empty
        QTest::addColumn<QString>("said");
        QTest::newRow("no such module") << u"kalvena-none.so"_s << QByteArray("f") << QString()
                                        << u"нет файла «%1/kalvena-none.so»"_s;
        QTest::newRow("no such function") << u"kalvena-metafile.so"_s << QByteArray("noSuchFunction") << QString()
                                           << u"в «kalvena-metafile.so» нет функции noSuchFunction"_s;
        QTest::newRow("not a library") << u"kalvena-junk.so"_s << QByteArray("f") << u"not a library\n"_s
                                       << u"kalvena-junk.so"_s;
    }

    void whatCannotBeHadSaysWhy()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, function);
        QFETCH(QString, junk);
        QFETCH(QString, said);
        const QString path = moduleFolder() + u'/' + file;
        if (!junk.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(junk.toUtf8());
        }
        QString why;
        void* address = moduleFunction(file, function.constData(), why);
        if (!junk.isEmpty())
            QFile::remove(path);
        QVERIFY(!address);
        QVERIFY2(why.contains(said.contains(u"%1"_s) ? said.arg(moduleFolder()) : said), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestModule)
#include "test_Module.moc"
