/*
 * Checks the two ways message text is cut down for display. shownFileName keeps the start of a
 * file name up to ShownFileNameLength UTF-16 units. errorBoxText adds a missing full stop and
 * limits the text both in characters and in lines. In each case an ellipsis marks the cut.
 */
#include "platform/ErrorBox.h"
#include "platform/NameText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// What the user reads in a message stays short enough to lay out, whatever it was made of.
class TestMessageText : public QObject {
    Q_OBJECT

private slots:
    void fileNamesAreShownByTheirStart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        const QString longest = u"/"_s + QString(ShownFileNameLength - 1, u'ф');
        QTest::newRow("short") << u"/дом/Фон.jpg"_s << u"/дом/Фон.jpg"_s;
        // longest is exactly ShownFileNameLength units, the slash included, so it is shown uncut
        // with no ellipsis.
        QTest::newRow("just the length") << longest << longest;
        QTest::newRow("a megabyte") << longest + QString(1024 * 1024, u'x') << longest + u'…';
        // "𝄞" is two UTF-16 units: the cut falls between them, and the whole character goes.
        const QString split = QString(ShownFileNameLength - 1, u'a') + u"𝄞b"_s;
        QTest::newRow("a two-unit character at the cut") << split << QString(ShownFileNameLength - 1, u'a') + u'…';
    }

    void fileNamesAreShownByTheirStart()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(shownFileName(path), shown);
    }

    void theErrorBoxShowsTheStartOfALongText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a full stop is added") << u"Файл не найден"_s << u"Файл не найден."_s;
        QTest::newRow("and not twice") << u"Файл не найден."_s << u"Файл не найден."_s;
        const QString start = QString(MaxErrorBoxLength, u'ж');
        QTest::newRow("50 MB of text") << start + QString(50 * 1024 * 1024, u'ж') << start + u'…';
        QString lines;
        for (int i = 0; i < 100'000; ++i)
            lines += u"строка\n"_s;
        // Only MaxErrorBoxLines lines are kept, and the last of them ends in the ellipsis in place
        // of its line break.
        QTest::newRow("100,000 short lines") << lines << u"строка\n"_s.repeated(MaxErrorBoxLines - 1) + u"строка…"_s;
    }

    void theErrorBoxShowsTheStartOfALongText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestMessageText)
#include "test_MessageText.moc"
