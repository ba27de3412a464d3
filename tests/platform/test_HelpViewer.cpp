#include "platform/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
}

}

// Stands in for the desktop's viewer so that no browser is started by the tests.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class HelpViewerTest : public QObject
{
    Q_OBJECT

    const QString programDir = QStringLiteral(KALVENA_PROGRAM_DIR);

private slots:
    void shouldLieBesideTheBuiltProgramAndExplainEveryKey()
    {
        const QString document = findHelpDocument(programDir);
        QCOMPARE(document, QFileInfo(programDir + u"/help/kalvena.html"_s).canonicalFilePath());

        QFile file(document);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(u"<html lang=\"ru\""_s));
        const QStringList keys = {u"Enter"_s, u"Esc"_s, u"Page Up"_s, u"Page Down"_s, u"Home"_s, u"End"_s, u"F1"_s,
                                  u"F2"_s, u"F3"_s, u"F5"_s, u"F6"_s, u"Ins"_s, u"Del"_s, u"Kalvena Database v2.dat"_s,
                                  u"Kalvena.dat"_s};
        for (const QString& key : keys)
            QVERIFY2(text.contains(key), qPrintable(key));
    }

    void shouldFindTheInstalledDocumentAndPreferTheOneBesideTheProgram()
    {
        QTemporaryDir root;
        const QString installed = root.filePath(u"share/kalvena/help/kalvena.html"_s);
        writeFile(installed, "<html></html>");
        QDir().mkpath(root.filePath(u"bin"_s));
        QCOMPARE(findHelpDocument(root.filePath(u"bin"_s)), QFileInfo(installed).canonicalFilePath());

        const QString beside = root.filePath(u"bin/help/kalvena.html"_s);
        writeFile(beside, "<html></html>");
        QCOMPARE(findHelpDocument(root.filePath(u"bin"_s)), QFileInfo(beside).canonicalFilePath());
    }

    void shouldOpenTheDocumentInTheDesktopViewer()
    {
        UrlRecorder viewer;
        QDesktopServices::setUrlHandler(u"file"_s, &viewer, "open");
        QString error;
        const bool opened = openHelpDocument(programDir, &error);
        QDesktopServices::unsetUrlHandler(u"file"_s);

        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(viewer.opened, QList{QUrl::fromLocalFile(findHelpDocument(programDir))});
    }

    void shouldSayWhereItLookedWhenTheDocumentIsMissing()
    {
        QTemporaryDir empty;
        UrlRecorder viewer;
        QDesktopServices::setUrlHandler(u"file"_s, &viewer, "open");
        QString error;
        const bool opened = openHelpDocument(empty.path(), &error);
        QDesktopServices::unsetUrlHandler(u"file"_s);

        QVERIFY(!opened);
        QVERIFY(viewer.opened.isEmpty());
        QVERIFY2(error.startsWith(u"Не удалось открыть справку: "_s), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(empty.path() + u"/help"_s)), qPrintable(error));
        QVERIFY(!error.endsWith(u'.'));
    }
};

QTEST_MAIN(HelpViewerTest)
#include "test_HelpViewer.moc"
