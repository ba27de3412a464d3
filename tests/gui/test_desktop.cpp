// The windows as an ordinary desktop shows them: the title bars, Qt's own texts, which window stays
// above which, the help window, the grid under typed letters and the row hint.
#include "platform/ErrorBox.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "store/Cp1251.h"
#include "tests/gui/Fixture.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/OKunit.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QWindow>
#include <memory>
#include <qpa/qplatformwindow.h>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

double serialOf(int y, unsigned m, unsigned d)
{
    return dateToSerial(year_month_day{year{y}, month{m}, day{d}});
}

const std::vector<TestRecord> ThreeRecords = {
    {"Анна", serialOf(1980, 3, 5)},
    {"Борис", serialOf(1975, 11, 7), false},
    {"Вера", serialOf(2001, 1, 20)},
};

// The desktop's title bar: the platform composes it from the title the window hands it, as every
// platform of Qt does.
class TitleBar : public QPlatformWindow {
public:
    static QString of(const QWidget* window)
    {
        const QWindow* handle = window->windowHandle();
        return formatWindowTitle(handle ? handle->title() : window->windowTitle(), u" — "_s);
    }
};

// Russian: no Latin letters but in the words Russian keeps as they are, and Cyrillic ones in the rest.
bool isRussian(QString text)
{
    text.remove(u'&');
    if (text == u"OK" || text == u"HTML:")
        return true;
    static const QRegularExpression cyrillic(u"\\p{Cyrillic}"_s), latin(u"[A-Za-z]"_s);
    return text.contains(cyrillic) && !text.contains(latin);
}

// The texts a window shows in its labels, buttons, menus and list headers.
QStringList shownTexts(const QWidget* window)
{
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty())
            texts << text;
    };
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window))
            add(label->text());
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(window)) {
            add(button->text());
            add(button->toolTip());
        }
    for (const QHeaderView* header : window->findChildren<QHeaderView*>())
        if (header->isVisibleTo(window) && header->model())
            for (int section = 0; section < header->count(); ++section)
                if (!header->isSectionHidden(section))
                    add(header->model()->headerData(section, header->orientation()).toString());
    return texts;
}

QStringList menuTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);  // the key after the tab is a key name
    return texts;
}

}

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void titleBarsShowExactlyTheCaptions()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QCOMPARE(TitleBar::of(MainForm), u"Kalvena"_s);
        QVERIFY(openDatabaseWindow());
        QCOMPARE(TitleBar::of(BaseForm), u"База данных"_s);

        press(Qt::Key_Insert);
        QVERIFY(AddForm.made() && AddForm->isVisible());
        QCOMPARE(TitleBar::of(AddForm), u"Добавить"_s);
        QTest::keyClick(AddForm->Edit1, Qt::Key_Escape);
        QVERIFY(waitActive(BaseForm));
        press(Qt::Key_Return);
        QVERIFY(AddForm.made() && AddForm->isVisible());
        QCOMPARE(TitleBar::of(AddForm), u"Изменить"_s);
        QTest::keyClick(AddForm->Edit1, Qt::Key_Escape);
        QVERIFY(waitActive(BaseForm));
        press(Qt::Key_Delete);
        QVERIFY(ConfirmForm->isVisible());
        QCOMPARE(TitleBar::of(ConfirmForm), u"Kalvena"_s);
        QTest::mouseClick(ConfirmForm->Button2, Qt::LeftButton);
        QVERIFY(waitActive(BaseForm));
        BaseForm->N5->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
        QCOMPARE(TitleBar::of(AboutForm), u"О программе"_s);

        // The error box keeps the program's name as its caption.
        setErrorBoxHandler({});
        QString errorCaption;
        QTimer::singleShot(0, [&errorCaption] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            errorCaption = TitleBar::of(box);
            static_cast<QMessageBox*>(box)->accept();
        });
        showErrorBox(u"Проверка"_s);
        QCOMPARE(errorCaption, u"Kalvena"_s);
    }

    void firstAccessPromptAndFadeShowExactlyTheirCaptions()
    {
        {
            ProgramRun run(std::nullopt);
            MainForm->SpeedButton1Click();
            QVERIFY(QTest::qWaitForWindowExposed(OKform));
            QCOMPARE(TitleBar::of(OKform), u"Первый доступ к базе данных"_s);
        }
        DataTypeV2 fading = testData(ThreeRecords);
        fading.FadeSeconds = 5;
        const double start = TestNow;
        ProgramRun run(databaseBytes(fading), start);
        QTRY_VERIFY(MainForm->Timer1->isActive());
        setFixedNow(start + 2.5 / 86400);
        QTRY_COMPARE(TitleBar::of(MainForm), u"Kalvena (до закрытия осталось: 2)"_s);
    }

    // Every window carries the program's icon, drawn for each size a desktop asks of a window.
    void windowsCarryTheProgramsIconAtEveryWindowSize()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        for (QWidget* window : {static_cast<QWidget*>(MainForm), static_cast<QWidget*>(BaseForm)}) {
            const QIcon icon = window->windowIcon();
            QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
            const QImage picture = icon.pixmap(32).toImage();
            QCOMPARE(picture.size(), QSize(32, 32));
            // Drawn, not blank: the corner is clear and the middle is not.
            QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
            QVERIFY(qAlpha(picture.pixel(16, 16)) > 0);
        }
    }

    // The file dialog of the import, the context menu of a text field, the buttons of a message box
    // and the colour chooser are Qt's; they speak Russian whatever the machine's language.
    void qtsOwnTextsAreRussian()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());

        BaseForm->N9Click();
        QVERIFY(QTest::qWaitForWindowExposed(BaseForm->OpenDialog1));
        QStringList texts = shownTexts(BaseForm->OpenDialog1);
        BaseForm->OpenDialog1->reject();
        QVERIFY(showActive(BaseForm));

        press(Qt::Key_Insert);
        QVERIFY(AddForm.made() && AddForm->isVisible());
        const std::unique_ptr<QMenu> fieldMenu(AddForm->Edit1->createStandardContextMenu());
        texts += menuTexts(*fieldMenu);

        QMessageBox box(QMessageBox::Question, u"Kalvena"_s, u"?"_s, QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        for (const QAbstractButton* button : box.buttons())
            texts << button->text();

        QColorDialog colours;
        colours.setOption(QColorDialog::DontUseNativeDialog);
        texts += shownTexts(&colours);

        QVERIFY(texts.size() > 20);
        for (const QString& text : std::as_const(texts))
            QVERIFY2(isRussian(text), qPrintable(text));
    }

    // The desktop keeps a transient window above its owner, so a click on a disabled owner cannot
    // bury the window that disabled it. It is told so only for dialog windows.
    void windowsStayAboveTheWindowTheyCameFrom()
    {
        const auto ownedBy = [](QWidget* window, QWidget* owner) {
            const QWindow* handle = window ? window->windowHandle() : nullptr;
            return handle && window->isVisible() && handle->type() == Qt::Dialog
                && handle->transientParent() == owner->windowHandle();
        };
        {
            ProgramRun run(std::nullopt);
            MainForm->SpeedButton1Click();
            QVERIFY(ownedBy(OKform, MainForm));
        }
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        QVERIFY(ownedBy(BaseForm, MainForm));
        // A click on the disabled reminder window hands the keyboard back to the database window.
        MainForm->activateWindow();
        QVERIFY(waitActive(BaseForm));
        press(Qt::Key_Insert);
        QVERIFY(ownedBy(AddForm, BaseForm));
        MainForm->activateWindow();
        QVERIFY(waitActive(AddForm));
        QTest::keyClick(AddForm->Edit1, Qt::Key_Escape);
        QVERIFY(waitActive(BaseForm));
        press(Qt::Key_Return);
        QVERIFY(ownedBy(AddForm, BaseForm));
        QTest::keyClick(AddForm->Edit1, Qt::Key_Escape);
        QVERIFY(waitActive(BaseForm));
        press(Qt::Key_Delete);
        QVERIFY(ownedBy(ConfirmForm, BaseForm));
        QTest::mouseClick(ConfirmForm->Button2, Qt::LeftButton);
        QVERIFY(waitActive(BaseForm));

        BaseForm->N5->trigger();
        QVERIFY(ownedBy(AboutForm, MainForm));
        AboutForm->close();

        // The settings and search dialogs, however they come to be shown.
        for (QWidget* dialog : {static_cast<QWidget*>(SettingsForm), static_cast<QWidget*>(SearchForm)}) {
            dialog->show();
            QVERIFY2(ownedBy(dialog, MainForm), qPrintable(dialog->objectName()));
            dialog->hide();
        }
    }

    // Letters typed in the grid move nothing: Del then deletes the record the user chose.
    void typedLettersLeaveTheGridRowAlone()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        BaseForm->selectRow(1);
        type(BaseForm->StringGrid1, u"ВвБб"_s);
        QCOMPARE(BaseForm->currentRow(), 1);

        press(Qt::Key_Delete);
        QVERIFY(ConfirmForm->isVisible());
        QTest::mouseClick(ConfirmForm->Button1, Qt::LeftButton);
        QCOMPARE(BaseData.Count, 2);
        QCOMPARE(cp1251ToUtf8(BaseData.Names[1]), std::string("Борис"));
        QCOMPARE(cp1251ToUtf8(BaseData.Names[2]), std::string("Вера"));
    }

    // Moving into another row takes the old row's hint down at once; the new one follows after the
    // usual delay.
    void rowHintGoesAtOnceWhenTheRowChanges()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(showActive(MainForm));
        QTest::mouseMove(MainForm->PaintBox1, QPoint(40, 10));
        QTRY_VERIFY(QToolTip::isVisible());
        const QString first = QToolTip::text();
        QCOMPARE(first, MainForm->Hint);

        QTest::mouseMove(MainForm->PaintBox1, QPoint(40, 10 + MainForm->RowHeight));
        QVERIFY(!QToolTip::isVisible());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), MainForm->Hint);
        QVERIFY(QToolTip::text() != first);
    }
};

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
