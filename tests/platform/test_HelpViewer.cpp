/*
 * Drives the help window through showHelp, helpViewer and destroyHelpViewer. It checks that the
 * window opens on the Russian help document at its top and that every picture the document
 * references loads. It also checks that links, the Back, Forward and Contents buttons and the
 * Alt+arrow keys move through the document, and that Esc closes the window. cleanup destroys the
 * viewer after each test, so every test starts from a new window.
 */
#include "platform/HelpViewer.h"

#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The address of every picture the document shows.
QStringList pictureNames(const QTextDocument* document)
{
    // Walks the fragments of each block and keeps the name of each image format in document order;
    // a picture shown twice is listed twice.
    QStringList names;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
    return names;
}

}

class HelpViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { destroyHelpViewer(); }

    void shouldShowTheRussianDocumentAtItsContents()
    {
        showHelp();
        HelpViewer* viewer = helpViewer();
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->windowTitle(), u"Справка"_s);
        QCOMPARE(viewer->Browser->source(), helpDocumentUrl());
        // A scroll value of 0 shows the window opened at the contents.
        QCOMPARE(viewer->Browser->verticalScrollBar()->value(), 0);

        const QString text = viewer->Browser->toPlainText();
        QVERIFY(text.startsWith(u"Kalvena"_s));
        // Every key and data file name must appear in the text, so a wrong or truncated document
        // fails.
        const QStringList keys = {u"Enter"_s, u"Esc"_s, u"Page Up"_s, u"Page Down"_s, u"Home"_s, u"End"_s, u"F1"_s,
                                  u"F2"_s, u"F3"_s, u"F5"_s, u"F6"_s, u"Ins"_s, u"Del"_s, u"Kalvena Database v2.dat"_s,
                                  u"Kalvena.dat"_s};
        for (const QString& key : keys)
            QVERIFY2(text.contains(key), qPrintable(key));
    }

    void shouldShowEveryPictureOfTheDocument()
    {
        showHelp();
        const QTextBrowser* browser = helpViewer()->Browser;
        const QStringList names = pictureNames(browser->document());
        // At least nine pictures must be referenced, so an empty list cannot pass the loop
        // trivially.
        QVERIFY(names.size() >= 9);
        for (const QString& name : names) {
            const QVariant resource = browser->document()->resource(QTextDocument::ImageResource, QUrl(name));
            // A resource can come back as raw bytes or as an image; either way it must give a
            // non-null QImage.
            const QImage picture = resource.userType() == QMetaType::QByteArray ? QImage::fromData(resource.toByteArray())
                                                                                 : resource.value<QImage>();
            QVERIFY2(!picture.isNull(), qPrintable(name));
        }
    }

    // A link jumps inside the document; "Назад" returns, "Содержание" goes to the top; Esc closes.
    void shouldFollowLinksAndComeBack()
    {
        showHelp();
        HelpViewer* viewer = helpViewer();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QTextBrowser* browser = viewer->Browser;
        // Back starts disabled because nothing has been followed yet.
        QVERIFY(!viewer->BackButton->isEnabled());

        // Tab picks the first link of the contents, Enter follows it.
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        // The first link of the contents leads to the start anchor; QTRY waits because the scroll
        // can settle after the key event.
        QCOMPARE(browser->source().fragment(), u"start"_s);
        QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
        QVERIFY(viewer->BackButton->isEnabled());

        // Remembers where following the link scrolled to, so Forward can be checked to restore the
        // same spot.
        const int followed = browser->verticalScrollBar()->value();
        QTest::mouseClick(viewer->BackButton, Qt::LeftButton);
        QCOMPARE(browser->source(), helpDocumentUrl());
        QCOMPARE(browser->verticalScrollBar()->value(), 0);
        QVERIFY(viewer->ForwardButton->isEnabled());

        // "Вперёд" and Alt+Right go back to the section followed, where it was.
        QTest::mouseClick(viewer->ForwardButton, Qt::LeftButton);
        QCOMPARE(browser->source().fragment(), u"start"_s);
        QTRY_COMPARE(browser->verticalScrollBar()->value(), followed);
        QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(browser->source(), helpDocumentUrl());
        QTRY_COMPARE(browser->verticalScrollBar()->value(), 0);
        QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(browser->source().fragment(), u"start"_s);
        QTRY_COMPARE(browser->verticalScrollBar()->value(), followed);

        // Scrolling to the bottom first means the Contents button must actually move the view back
        // to 0.
        browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
        QTest::mouseClick(viewer->ContentsButton, Qt::LeftButton);
        QCOMPARE(browser->verticalScrollBar()->value(), 0);

        QTest::keyClick(browser, Qt::Key_Escape);
        // Esc alone hides the window.
        QVERIFY(!viewer->isVisible());
    }
};

QTEST_MAIN(HelpViewerTest)
#include "test_HelpViewer.moc"
