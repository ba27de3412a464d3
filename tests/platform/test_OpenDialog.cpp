// The file-open dialog's detailed list: sizes in Russian, and columns as wide as their texts.
#include "platform/OpenDialog.h"

#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

class OpenDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Below 1024 the size is given in bytes, with the Russian plural chosen by the last digits. 1
    // takes one form; 2, 22 and 1023 take another. 0, 14, 112 and 1012 take a third, since endings
    // 11 to 14 go like 0. From 1024 up the size is in KiB, MiB or GiB with one decimal and a
    // comma.
    void sizesReadInRussian_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << u"0 байт"_s;
        QTest::newRow("1") << qint64(1) << u"1 байт"_s;
        QTest::newRow("2") << qint64(2) << u"2 байта"_s;
        QTest::newRow("14") << qint64(14) << u"14 байт"_s;
        QTest::newRow("22") << qint64(22) << u"22 байта"_s;
        QTest::newRow("112") << qint64(112) << u"112 байт"_s;
        QTest::newRow("1012") << qint64(1012) << u"1012 байт"_s;
        QTest::newRow("1023") << qint64(1023) << u"1023 байта"_s;
        QTest::newRow("1 KiB") << qint64(1024) << u"1,0 КБ"_s;
        QTest::newRow("1.5 KiB") << qint64(1536) << u"1,5 КБ"_s;
        QTest::newRow("3 MiB") << qint64(3) * 1024 * 1024 << u"3,0 МБ"_s;
        QTest::newRow("2 GiB") << qint64(2) * 1024 * 1024 * 1024 << u"2,0 ГБ"_s;
    }

    void sizesReadInRussian()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(fileSizeText(bytes), text);
    }

    // The name column takes what the size, type and date columns leave; none of those is cut.
    void columnsFitTheirTexts()
    {
        // Qt's own texts in Russian, as the program has them: the type column's are longer.
        QTranslator russian;
        // If the translation file cannot be loaded, the test runs with Qt's English texts.
        if (russian.load(u"qtbase_ru"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&russian);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString& name : {u"Фон.jpg"_s, u"Музыка.mid"_s}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Fourteen bytes each, so the size column shows the 14-byte text.
            file.write("fourteen bytes");
        }
        OpenDialog dialog(nullptr, u"Открыть"_s, folder.path(), QString());
        // Only Qt's own dialog has the QTreeView named treeView that is looked up below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.resize(560, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* details = dialog.findChild<QTreeView*>(u"treeView"_s);
        QVERIFY(details);
        auto* files = qobject_cast<QFileSystemModel*>(details->model());
        QVERIFY(files);
        // The model lists the folder asynchronously, so the test waits until the file has a row.
        QTRY_VERIFY(files->index(folder.filePath(u"Фон.jpg"_s)).isValid());
        // The width the texts of a column need, its heading's included.
        const auto needed = [view = static_cast<const QAbstractItemView*>(details), details](int column) {
            // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView, hence
            // the call through the base pointer.
            return std::max(view->sizeHintForColumn(column), details->header()->sectionSizeHint(column));
        };
        QTRY_VERIFY(details->isVisible() && needed(3) > 0);
        QHeaderView* header = details->header();
        // Section widths settle only after layout, so the test waits for the date column before
        // checking the others.
        QTRY_VERIFY(header->sectionSize(3) >= needed(3));
        for (int column = 1; column <= 3; ++column)
            QVERIFY2(header->sectionSize(column) >= needed(column), qPrintable(QString::number(column)));
        // The four sections fill the viewport exactly, so nothing scrolls sideways and the name
        // column takes the rest.
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3),
                 details->viewport()->width());
    }
};

QTEST_MAIN(OpenDialogTest)
#include "test_OpenDialog.moc"
