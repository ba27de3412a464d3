// The search dialog, opened with F2 from the database window and from the reminder window and
// driven through its keys and mouse as a user does.
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/RecordSearch.h"
#include "tests/gui/Fixture.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/PickerDate.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono;

// Registers std::function<void()> as a metatype so QTest can carry a callable in a data column, as
// changedRecordsEmptyTheKeptList_data does for each change.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {
// Every date the editor stores carries its time of day, 0.9002295949.
double stored(int y, unsigned m, unsigned d)
{
    // dateToSerial gives the whole day number, and adding the fraction gives the same double that
    // Олег and Мария are written with by hand below.
    return dateToSerial(year_month_day{year{y}, month{m}, day{d}}) + 0.9002295949;
}

// АННА in capitals checks that matching ignores case. Олег and Мария sit on the first and last day
// of March 1980, the edges of the date-range test. Пётр is built with false as a third field. His
// line then shows only "15.03", and he falls in a range only when the year is not taken into
// account.
const std::vector<TestRecord> People = {
    {"Иван", stored(1980, 3, 5)},
    {"АННА", stored(1990, 3, 2)},
    {"Олег", 29281.9002295949},   // 01.03.1980
    {"Мария", 29311.9002295949},  // 31.03.1980
    {"Пётр", stored(1985, 3, 15), false},
};

// Keys go to whatever holds the focus at that moment, as a user's keystrokes do. A helper
// therefore acts on a different widget after a focus change.
QWidget* focused()
{
    return QApplication::focusWidget();
}

// Takes an int so that callers can pass Qt::Key values. Each call is one press and release.
void key(int k)
{
    QTest::keyClick(focused(), static_cast<Qt::Key>(k));
}

// Each character is sent as text with Key_unknown, so Cyrillic letters reach the widget as text
// without a key code. Each character goes to the widget focused when it is sent.
void type(const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Returns the list's item texts from row 0 down, in the order they are shown.
QStringList lines()
{
    QStringList texts;
    for (int k = 0; k < SearchForm->ListBox1->count(); ++k)
        texts << SearchForm->ListBox1->item(k)->text();
    return texts;
}

// Returns false as soon as either window fails to become active, and each caller wraps the result
// in QVERIFY. The F2 goes to the database window's focused widget, not to a chosen one.
bool openFromDatabaseWindow()
{
    MainForm->SpeedButton1Click();
    if (!waitActive(BaseForm))
        return false;
    key(Qt::Key_F2);
    return waitActive(SearchForm);
}

// The F2 goes straight to the reminder window, with no database window opened first.
bool openFromReminderWindow()
{
    QTest::keyClick(MainForm, Qt::Key_F2);
    return waitActive(SearchForm);
}

// Types a part of a name into the field and presses Enter there.
void searchFor(const QString& part)
{
    // The focus must move first so that the typed characters and the Enter reach Edit1. The clear
    // lets the part replace earlier text. An empty part lists every record, as
    // everyLineIsTheNameAndTheGridsDateText shows.
    SearchForm->Edit1->setFocus();
    SearchForm->Edit1->clear();
    type(part);
    key(Qt::Key_Return);
}

// Focusing the list first makes later keys, such as Enter, act on the list. The click lands in the
// middle of the row's visual rectangle in the viewport.
void choose(int row)
{
    SearchForm->ListBox1->setFocus();
    QTest::mouseClick(SearchForm->ListBox1->viewport(), Qt::LeftButton, {},
                      SearchForm->ListBox1->visualItemRect(SearchForm->ListBox1->item(row)).center());
}

// The name of the record in the database grid's current row.
QString currentName()
{
    // Grid rows count from 1, as FoundRows {1, 2} for Иван and АННА shows, and Names is indexed by
    // that same number. The stored name is Windows-1251 and is turned into UTF-8 here.
    return QString::fromStdString(cp1251ToUtf8(BaseData.Names[static_cast<size_t>(BaseForm->currentRow())]));
}

// Matches by prefix because every line carries a date after the name. Returns the first hit, or -1
// when nothing matches, so callers check for a value of 0 or more.
int lineOf(const QString& start)
{
    const QStringList shown = lines();
    for (int k = 0; k < shown.size(); ++k)
        if (shown[k].startsWith(start))
            return k;
    return -1;
}

// r counts from 1, while the model index counts from 0. The row counts as in view only when its
// whole first cell lies inside the viewport, so a row that is partly cut off does not.
bool gridRowInView(int r)
{
    const QAbstractItemView* grid = BaseForm->StringGrid1;
    return grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(r - 1, 0)));
}
}

// Each slot builds its own ProgramRun from database bytes, so every test starts from its own
// records.
class SearchDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The pickers are disabled on opening but still hold the designed date, both as text and as a
    // value. The database window hides while the dialog is open.
    void opensAsDesignedWithTheNameFieldFocused()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        QVERIFY(!BaseForm->isVisible());
        QCOMPARE(SearchForm->windowTitle(), u"Поиск"_s);
        QCOMPARE(SearchForm->size(), QSize(473, 216));
        QCOMPARE(focused(), SearchForm->Edit1);
        QVERIFY(SearchForm->CheckBox1->isChecked());
        QVERIFY(!SearchForm->CheckBox2->isChecked());
        QVERIFY(!SearchForm->CheckBox3->isEnabled());
        QVERIFY(SearchForm->Button2->isDefault());
        QCOMPARE(SearchForm->ListBox1->count(), 0);
        for (const PickerDate* picker : {SearchForm->DateTimePicker1, SearchForm->DateTimePicker2}) {
            QVERIFY(!picker->isEnabled());
            QCOMPARE(picker->text(), u"16.04.2003"_s);
            QCOMPARE(picker->value(), SearchDesignedDate);
        }
    }

    // Unticking CheckBox2 disables CheckBox3 but leaves its tick, so the tick returns along with
    // the box.
    void boxesEnableTheirControls()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        QTest::mouseClick(SearchForm->CheckBox1, Qt::LeftButton);
        QVERIFY(!SearchForm->Edit1->isEnabled());

        QTest::mouseClick(SearchForm->CheckBox2, Qt::LeftButton);
        QVERIFY(SearchForm->DateTimePicker1->isEnabled());
        QVERIFY(SearchForm->DateTimePicker2->isEnabled());
        QVERIFY(SearchForm->CheckBox3->isEnabled());
        QTest::mouseClick(SearchForm->CheckBox3, Qt::LeftButton);

        QTest::mouseClick(SearchForm->CheckBox2, Qt::LeftButton);
        QVERIFY(!SearchForm->DateTimePicker1->isEnabled());
        QVERIFY(!SearchForm->CheckBox3->isEnabled());
        QVERIFY(SearchForm->CheckBox3->isChecked());
    }

    // CheckBox2 is ticked so that CheckBox3 and both pickers are enabled and join the chain. Ten
    // tabs from Edit1, which holds the focus on opening, come back round to Edit1.
    void tabVisitsEachControlOnce()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        SearchForm->CheckBox2->setChecked(true);
        const QList<QWidget*> order = {SearchForm->CheckBox1, SearchForm->CheckBox2, SearchForm->CheckBox3,
                                       SearchForm->DateTimePicker1, SearchForm->DateTimePicker2, SearchForm->Button2,
                                       SearchForm->ListBox1, SearchForm->Button3, SearchForm->Button1,
                                       SearchForm->Edit1};
        for (QWidget* next : order) {
            key(Qt::Key_Tab);
            QCOMPARE(focused(), next);
        }
    }

    // After the second search CheckBox1 is unticked while CheckBox2 stays off. With no criterion
    // at all, Enter, still in Edit1, empties both the list and FoundRows.
    void everyLineIsTheNameAndTheGridsDateText()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        searchFor(QString());
        QCOMPARE(lines(), QStringList({u"Иван 05.03.1980"_s, u"АННА 02.03.1990"_s, u"Олег 01.03.1980"_s,
                                       u"Мария 31.03.1980"_s, u"Пётр 15.03"_s}));
        QCOMPARE(SearchForm->FoundRows, std::vector<int>({1, 2, 3, 4, 5}));

        searchFor(u"ан"_s);
        QCOMPARE(lines(), QStringList({u"Иван 05.03.1980"_s, u"АННА 02.03.1990"_s}));
        QCOMPARE(SearchForm->FoundRows, std::vector<int>({1, 2}));

        SearchForm->CheckBox1->setChecked(false);
        key(Qt::Key_Return);
        QCOMPARE(SearchForm->ListBox1->count(), 0);
        QVERIFY(SearchForm->FoundRows.empty());
    }

    // The pickers' time of day, 22:17:41.906, lies after the editor's 21:36:19.837: with the year
    // taken into account a record stored on the first day is left out and one on the last is in.
    void pickedDaysKeepThePickersTimeOfDay()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        SearchForm->CheckBox1->setChecked(false);
        SearchForm->CheckBox2->setChecked(true);
        SearchForm->CheckBox3->setChecked(true);
        SearchForm->DateTimePicker1->setDate(QDate(1980, 3, 1));
        SearchForm->DateTimePicker2->setDate(QDate(1980, 3, 31));
        // setDate changes only the whole day. The value is 29281 plus whatever SearchDesignedDate
        // holds beyond 37727, and it is compared within 1e-9 because it is a double.
        QVERIFY(std::abs(SearchForm->DateTimePicker1->value() - (29281 + SearchDesignedDate - 37727)) < 1e-9);

        SearchForm->DateTimePicker2->setFocus();
        key(Qt::Key_Return);
        QCOMPARE(lines(), QStringList({u"Иван 05.03.1980"_s, u"Мария 31.03.1980"_s}));

        // Without the year both edge days drop out, Мария included, while the March records of
        // other years, АННА and Пётр, come in.
        SearchForm->CheckBox3->setChecked(false);
        key(Qt::Key_Return);
        QCOMPARE(lines(), QStringList({u"Иван 05.03.1980"_s, u"АННА 02.03.1990"_s, u"Пётр 15.03"_s}));
    }

    // The default button decides what Enter does. In the list it is the jump, Button3, and on any
    // criterion it is the search, Button2. Each pass starts from the list, so every criterion is
    // checked coming from that state.
    void defaultButtonFollowsTheFocus()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        searchFor(u"олег"_s);
        QCOMPARE(lines(), QStringList({u"Олег 01.03.1980"_s}));
        SearchForm->CheckBox2->setChecked(true);

        for (QWidget* criterion : std::initializer_list<QWidget*>{SearchForm->Edit1, SearchForm->CheckBox1,
                                                                   SearchForm->CheckBox2, SearchForm->CheckBox3,
                                                                   SearchForm->DateTimePicker1,
                                                                   SearchForm->DateTimePicker2}) {
            SearchForm->ListBox1->setFocus();
            QVERIFY(SearchForm->Button3->isDefault());
            QVERIFY(!SearchForm->Button2->isDefault());
            criterion->setFocus();
            QVERIFY2(SearchForm->Button2->isDefault(), qPrintable(criterion->objectName()));
            QVERIFY(!SearchForm->Button3->isDefault());
        }
    }

    // The user's whole way: F2, a part of the name, Enter, a match, Enter, and the grid shows it.
    void enterInTheListJumpsToTheRecord()
    {
        // Forty records ahead of Яна put her far down the grid, so the jump must also scroll her
        // into view.
        std::vector<TestRecord> many;
        for (int k = 1; k <= 40; ++k)
            many.push_back({"Запись " + std::to_string(k), stored(1970, 1, 1)});
        many.push_back({"Яна", stored(1999, 9, 9)});
        ProgramRun run(databaseBytes(testData(many)));
        QVERIFY(openFromDatabaseWindow());
        // No searchFor call is needed because Edit1 already has the focus when the dialog opens.
        type(u"ЯН"_s);
        key(Qt::Key_Return);
        QCOMPARE(lines(), QStringList({u"Яна 09.09.1999"_s}));

        // CheckBox3 and the pickers are disabled here and are skipped, so four tabs are enough.
        for (int stop = 0; stop < 4; ++stop)  // "Имя содержит", "Дата между", "Искать", the list
            key(Qt::Key_Tab);
        QCOMPARE(focused(), SearchForm->ListBox1);
        // With nothing current yet, Down makes the first and only match current, and the Enter
        // that follows jumps to it.
        key(Qt::Key_Down);
        key(Qt::Key_Return);

        QVERIFY(!SearchForm->isVisible());
        QVERIFY(waitActive(BaseForm));
        QCOMPARE(BaseForm->currentRow(), 41);
        QVERIFY(gridRowInView(41));
        // The reminder window stays disabled because the database window is open again.
        QVERIFY(!MainForm->isEnabled());
    }

    void doubleClickJumpsToo()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        searchFor(u"ан"_s);
        // The single click makes АННА current before the double click on the same row jumps to
        // her, grid row 2.
        choose(1);
        QTest::mouseDClick(SearchForm->ListBox1->viewport(), Qt::LeftButton, {},
                           SearchForm->ListBox1->visualItemRect(SearchForm->ListBox1->item(1)).center());
        QVERIFY(!SearchForm->isVisible());
        QVERIFY(BaseForm->isVisible());
        QCOMPARE(BaseForm->currentRow(), 2);
    }

    // With no match chosen the dialog stays open and the grid keeps its row.
    void jumpWithNoMatchChosenDoesNothing()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        // Row 3 is set first so that any jump would show as a changed row. The double click at
        // (20, 20) falls on an empty list and hits no item.
        BaseForm->selectRow(3);
        QTest::mouseDClick(SearchForm->ListBox1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        searchFor(u"ан"_s);
        // The jump button and Enter both come after a search in which nothing has been chosen.
        QTest::mouseClick(SearchForm->Button3, Qt::LeftButton);
        SearchForm->ListBox1->setFocus();
        key(Qt::Key_Return);
        QVERIFY(SearchForm->isVisible());
        QCOMPARE(BaseForm->currentRow(), 3);
    }

    void closingReturnsToTheDatabaseWindowAndReopeningKeepsEverything()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        SearchForm->CheckBox2->setChecked(true);
        SearchForm->DateTimePicker1->setDate(QDate(2003, 3, 1));
        SearchForm->DateTimePicker2->setDate(QDate(2003, 4, 1));
        // The year box is off, so the 2003 range selects March days of any year. Олег and Пётр
        // fail the "а" test, which leaves rows 1, 2 and 4.
        searchFor(u"а"_s);
        const QStringList found = lines();
        QCOMPARE(found, QStringList({u"Иван 05.03.1980"_s, u"АННА 02.03.1990"_s, u"Мария 31.03.1980"_s}));

        // Esc hides the dialog, and the F2 below reaches the database window because it is active
        // again.
        key(Qt::Key_Escape);
        QVERIFY(!SearchForm->isVisible());
        QVERIFY(waitActive(BaseForm));

        key(Qt::Key_F2);
        QVERIFY(waitActive(SearchForm));
        QCOMPARE(SearchForm->Edit1->text(), u"а"_s);
        QVERIFY(SearchForm->CheckBox2->isChecked());
        QCOMPARE(SearchForm->DateTimePicker2->date(), QDate(2003, 4, 1));
        QCOMPARE(lines(), found);
        QCOMPARE(SearchForm->FoundRows, std::vector<int>({1, 2, 4}));

        // Button1 closes the dialog too, and the database window shows again.
        QTest::mouseClick(SearchForm->Button1, Qt::LeftButton);
        QVERIFY(BaseForm->isVisible());
    }

    // The records change between two openings of the dialog: a line of the kept list would lead to
    // whoever now stands in its old row. Reopened, the dialog shows the criteria without the list;
    // searching again leads to the person the line names.
    void changedRecordsEmptyTheKeptList_data()
    {
        QTest::addColumn<std::function<void()>>("change");
        // Each row changes the records while the dialog is closed. They are sorted by date, sorted
        // by name, given a new "Ян", changed by adding "а" to row 3's name, or have row 3 deleted
        // after the confirmation.
        QTest::newRow("ordered by date") << std::function<void()>([] { key(Qt::Key_F6); });
        QTest::newRow("ordered by name") << std::function<void()>([] { key(Qt::Key_F5); });
        QTest::newRow("added") << std::function<void()>([] {
            // A QVERIFY inside a lambda returns from the lambda only. The test goes on after
            // change() and runs its own checks.
            key(Qt::Key_Insert);
            QVERIFY(waitActive(AddForm));
            type(u"Ян"_s);
            key(Qt::Key_Return);
        });
        QTest::newRow("changed") << std::function<void()>([] {
            BaseForm->selectRow(3);
            key(Qt::Key_Return);
            QVERIFY(waitActive(AddForm));
            AddForm->Edit1->setFocus();
            type(u"а"_s);
            key(Qt::Key_Return);
        });
        QTest::newRow("deleted") << std::function<void()>([] {
            BaseForm->selectRow(3);
            key(Qt::Key_Delete);
            QVERIFY(waitActive(ConfirmForm));
            key(Qt::Key_Return);
        });
    }

    void changedRecordsEmptyTheKeptList()
    {
        QFETCH(std::function<void()>, change);
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        searchFor(u"ан"_s);
        QCOMPARE(lines(), QStringList({u"Иван 05.03.1980"_s, u"АННА 02.03.1990"_s}));
        key(Qt::Key_Escape);
        QVERIFY(waitActive(BaseForm));

        // After the change the kept list could point to the wrong rows, so it must come back empty
        // while the criteria stay.
        change();
        QVERIFY(waitActive(BaseForm));
        key(Qt::Key_F2);
        QVERIFY(waitActive(SearchForm));
        QCOMPARE(SearchForm->ListBox1->count(), 0);
        QVERIFY(SearchForm->FoundRows.empty());
        QCOMPARE(SearchForm->Edit1->text(), u"ан"_s);
        QVERIFY(SearchForm->CheckBox1->isChecked());
        // Nothing is chosen, so Enter in the empty list goes nowhere.
        SearchForm->ListBox1->setFocus();
        key(Qt::Key_Return);
        QVERIFY(SearchForm->isVisible());

        SearchForm->Edit1->setFocus();
        key(Qt::Key_Return);
        // Иван is found by his name, because a change may have moved him to another line.
        const int ivan = lineOf(u"Иван"_s);
        QVERIFY(ivan >= 0);
        choose(ivan);
        key(Qt::Key_Return);
        QVERIFY(waitActive(BaseForm));
        QCOMPARE(currentName(), u"Иван"_s);
    }

    // Unchanged records keep the list, and a line still leads to its person.
    void unchangedRecordsKeepTheList()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromDatabaseWindow());
        searchFor(u"ан"_s);
        key(Qt::Key_Escape);
        QVERIFY(waitActive(BaseForm));
        // This sort comes after the first search, so it empties that list. The second search then
        // builds its list on the sorted order.
        key(Qt::Key_F5);  // АННА, Иван, Мария, Олег, Пётр
        key(Qt::Key_F2);
        QVERIFY(waitActive(SearchForm));
        searchFor(u"ан"_s);
        key(Qt::Key_Escape);
        QVERIFY(waitActive(BaseForm));
        key(Qt::Key_F5);  // already in that order: nothing moves
        key(Qt::Key_F2);
        QVERIFY(waitActive(SearchForm));
        QCOMPARE(lines(), QStringList({u"АННА 02.03.1990"_s, u"Иван 05.03.1980"_s}));
        choose(1);
        key(Qt::Key_Return);
        QVERIFY(waitActive(BaseForm));
        QCOMPARE(currentName(), u"Иван"_s);
    }

    // Each search shows its list from the first match, wherever the last list was scrolled to.
    void aNewSearchShowsItsFirstMatch()
    {
        // Twelve matches overfill the list, which gives the scroll bar a range to check.
        std::vector<TestRecord> many;
        for (int k = 1; k <= 12; ++k)
            many.push_back({"Запись " + std::to_string(k), stored(1970, 1, k)});
        ProgramRun run(databaseBytes(testData(many)));
        QVERIFY(openFromDatabaseWindow());
        QListWidget* list = SearchForm->ListBox1;
        const auto firstMatchInView = [list] {
            return list->viewport()->rect().contains(list->visualItemRect(list->item(0)));
        };
        for (const QString& part : {u"запись"_s, u"зап"_s}) {
            searchFor(part);
            QCOMPARE(list->count(), 12);
            // The list is laid out with its scroll bar as it first shows, not one turn later.
            QVERIFY(list->verticalScrollBar()->maximum() > 0);
            QCOMPARE(list->verticalScrollBar()->value(), 0);
            QVERIFY(firstMatchInView());
            choose(0);
            // End scrolls to the last match, so the next search starts from a list that has been
            // scrolled away from its top.
            key(Qt::Key_End);
            QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(11))));
            QVERIFY(!firstMatchInView());
        }
    }

    void fromTheReminderWindowItListsButCannotJump()
    {
        ProgramRun run(databaseBytes(testData(People)));
        QVERIFY(openFromReminderWindow());
        // Opened from the reminder window, FromReminder is 1, the jump button is disabled, and the
        // database window stays hidden.
        QCOMPARE(FromReminder, 1);
        QVERIFY(!MainForm->isEnabled());
        QVERIFY(!SearchForm->Button3->isEnabled());
        QVERIFY(!BaseForm->isVisible());

        searchFor(u"ан"_s);
        QCOMPARE(lines(), QStringList({u"Иван 05.03.1980"_s, u"АННА 02.03.1990"_s}));
        choose(1);
        // Neither Enter nor a double click jumps here, so the grid keeps row 1.
        key(Qt::Key_Return);
        QTest::mouseDClick(SearchForm->ListBox1->viewport(), Qt::LeftButton, {},
                           SearchForm->ListBox1->visualItemRect(SearchForm->ListBox1->item(1)).center());
        QVERIFY(SearchForm->isVisible());
        QCOMPARE(BaseForm->currentRow(), 1);

        key(Qt::Key_Escape);
        QVERIFY(!SearchForm->isVisible());
        // Esc sets FromReminder back to 0 and enables the reminder window and the jump button
        // again.
        QCOMPARE(FromReminder, 0);
        QVERIFY(MainForm->isEnabled());
        QVERIFY(SearchForm->Button3->isEnabled());
        QVERIFY(!BaseForm->isVisible());
    }

    // The name test's upper-casing of Windows-1251 text agrees with Qt's for every character
    // whose capital the code page holds, and leaves the others alone.
    void upperCasingAgreesWithQt()
    {
        // Each byte is taken to UTF-8, upper-cased by Qt, and taken back to Windows-1251. When the
        // capital cannot be written back, or comes out as more than one byte, the byte is expected
        // to stay as it was.
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const QString upper = QString::fromStdString(cp1251ToUtf8(byte)).toUpper();
            const std::optional<std::string> expected = utf8ToCp1251(upper.toStdString());
            QCOMPARE(upperCp1251(byte), expected && expected->size() == 1 ? *expected : byte);
        }
    }
};

// QTEST_MAIN creates the application object that the windows need and runs every slot. The moc
// file is included because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(SearchDialogTest)
#include "test_search.moc"
