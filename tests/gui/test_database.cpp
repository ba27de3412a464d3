// The database window, the record editor, the delete confirmation and the first-access prompt,
// driven through their keys, menus and mouse as a user does.
#include "platform/HelpViewer.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseLoad.h"
#include "tests/gui/Fixture.h"
#include "tests/support/OldBaseFile.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/OKunit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QCompleter>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {
// Text the reminder window shows as its hint when start-up completes with a database file present,
// even if that file holds no records.
const QString StartHint = u"Для начала работы кликните мышью или нажмите Enter"_s;
// Fraction the editor adds to a picked day's serial before storing it. For a negative serial it is
// subtracted instead, as the third row of storedDateCarriesTheEditorsTimeOfDay_data expects.
constexpr double EditorTimeOfDay = 0.9002295949;

// Whole-day serial of a calendar date. The test data treats 30.12.1899 as day 0 and 05.03.1980 as
// 29285.
double serialOf(int y, unsigned m, unsigned d)
{
    return dateToSerial(year_month_day{year{y}, month{m}, day{d}});
}

// Converts a UTF-8 literal to the Windows-1251 bytes that BaseData.Names holds. The result is
// dereferenced without a check, so callers pass only text that has a Windows-1251 form.
std::string cp1251(const char* utf8)
{
    return *utf8ToCp1251(utf8);
}

// Grid text by record number. Records are numbered from 1, as in BaseData, so record r is model
// row r - 1.
QString cell(int row, int column)
{
    return BaseForm->StringGrid1->model()->index(row - 1, column).data().toString();
}

// rowCount() counts one more than the shown rows, so the loop stops before it. An empty store
// still shows one blank row, so nameColumn() then returns a single empty name.
QStringList nameColumn()
{
    QStringList names;
    for (int r = 1; r < BaseForm->rowCount(); ++r)
        names << cell(r, 0);
    return names;
}

// Centre of record r's first cell in viewport coordinates, which is where mouse events for the
// rows are sent.
QPoint rowCentre(int r)
{
    return BaseForm->StringGrid1->visualRect(BaseForm->StringGrid1->model()->index(r - 1, 0)).center();
}

// Mouse events for the column header go to the header's own viewport, not to the grid's.
QWidget* headerArea()
{
    return BaseForm->StringGrid1->horizontalHeader()->viewport();
}

// A real double click: the first press and release, then the double click in place of the
// second press.
void doubleClick(QWidget* widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
}

// The editor counts as open only when it has been made and is visible. made() is tested first, so
// a run that never opened the editor reads as closed.
bool editorOpen()
{
    return AddForm.made() && AddForm->isVisible();
}

// Bytes of a file in the old database format, used as input for the import tests.
QByteArray oldDatabase(const std::vector<OldBaseRecord>& records)
{
    return QByteArray::fromStdString(oldBaseFile(records));
}

// The second record's false marks its year as unknown. The grid then shows only day and month, and
// BaseData.YearKnown[2] reads 0.
const std::vector<TestRecord> ThreeRecords = {
    {"Анна", serialOf(1980, 3, 5)},
    {"Борис", serialOf(1975, 11, 7), false},
    {"Вера", serialOf(2001, 1, 20)},
};
}

class DatabaseWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startUpWithoutADatabaseFileShowsTheDefaultsAndOneEmptyRow()
    {
        // With no database file the program takes the first-access path and fills BaseData with
        // its defaults.
        ProgramRun run(std::nullopt);
        QVERIFY(FirstAccess);
        QCOMPARE(BaseData.PanelStyle, 4);
        QCOMPARE(BaseData.FontSize, 20);
        QCOMPARE(BaseData.BackgroundMode, 1);
        // Two rows: the count includes one extra, and an empty store shows a single blank record
        // row.
        QCOMPARE(BaseForm->rowCount(), 2);
        QCOMPARE(cell(1, 0), QString());
        QCOMPARE(BaseForm->StringGrid1->model()->headerData(0, Qt::Horizontal).toString(), u"Имя"_s);
        QCOMPARE(BaseForm->StringGrid1->model()->headerData(1, Qt::Horizontal).toString(), u"Дата"_s);
        // The missing default picture is reported and ends the start-up before the hint.
        QCOMPARE(run.errors.size(), 1);
        QVERIFY(MainForm->Hint.isEmpty());
    }

    void startUpWithAnEmptyDatabaseShowsTheStartHint()
    {
        // An existing file with zero records still counts as a known database, so there is no
        // first-access prompt and no error.
        ProgramRun run(databaseBytes(testData({})));
        QVERIFY(!FirstAccess);
        QVERIFY(run.errors.isEmpty());
        QCOMPARE(BaseForm->rowCount(), 2);
        QCOMPARE(MainForm->Hint, StartHint);
    }

    void gridShowsEveryRecordWithItsDateText()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        // Three records plus the one extra counted row.
        QCOMPARE(BaseForm->rowCount(), 4);
        QCOMPARE(nameColumn(), QStringList({u"Анна"_s, u"Борис"_s, u"Вера"_s}));
        QCOMPARE(cell(1, 1), u"05.03.1980"_s);
        // Борис has no known year, so only day and month are shown.
        QCOMPARE(cell(2, 1), u"07.11"_s);
        QVERIFY(MainForm->Hint.isEmpty());
    }

    void insertIntoAnEmptyStoreAddsTheFirstRecord()
    {
        ProgramRun run(databaseBytes(testData({})));
        // While the database window is open the reminder window stays disabled.
        QVERIFY(openDatabaseWindow());
        QVERIFY(!MainForm->isEnabled());

        // Insert opens the editor for a new record: empty name, year box unchecked, picker at
        // 01.02.2003.
        press(Qt::Key_Insert);
        QVERIFY(editorOpen());
        QCOMPARE(AddForm->windowTitle(), u"Добавить"_s);
        QVERIFY(AddForm->Edit1->text().isEmpty());
        QVERIFY(!AddForm->CheckBox1->isChecked());
        QCOMPARE(AddForm->DateTimePicker1->text(), u"01.02.2003"_s);
        // The editor is modal over the database window, which refuses to close while the editor is
        // up.
        QVERIFY(!BaseForm->isEnabled());
        QVERIFY(!BaseForm->close());

        type(AddForm->Edit1, u"Мария"_s);
        // Return in the name field acts as OK.
        QTest::keyClick(AddForm->Edit1, Qt::Key_Return);

        QVERIFY(!editorOpen());
        QVERIFY(BaseForm->isEnabled());
        QCOMPARE(BaseData.Count, 1);
        // Each vector keeps an unused slot 0, so its size is Count + 1.
        QCOMPARE(BaseData.Names.size(), 2u);
        QCOMPARE(BaseData.Dates.size(), 2u);
        QCOMPARE(BaseData.YearKnown.size(), 2u);
        QCOMPARE(BaseData.Names[1], cp1251("Мария"));
        QVERIFY(std::abs(BaseData.Dates[1] - EditorDesignedDate) < 1e-9);
        // The year box was left unchecked, so the year is stored as known.
        QCOMPARE(BaseData.YearKnown[1], 1);
        QCOMPARE(BaseForm->rowCount(), 2);
        // The selection moves to the new record.
        QCOMPARE(BaseForm->currentRow(), 1);
        QCOMPARE(cell(1, 0), u"Мария"_s);
        QCOMPARE(cell(1, 1), u"01.02.2003"_s);
    }

    void okRefusesAName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("errors");
        // An empty name only beeps. A name with a character outside Windows-1251 is reported as an
        // error and does not beep. In both cases the editor stays open with the text kept and
        // nothing is stored.
        QTest::newRow("empty") << QString() << 1 << 0;
        QTest::newRow("outside Windows-1251") << u"Jürgen"_s << 0 << 1;
    }

    void okRefusesAName()
    {
        QFETCH(QString, typed);
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        press(Qt::Key_Insert);
        AddForm->Edit1->setText(typed);
        // A mouse click on OK takes the same path as Return.
        QTest::mouseClick(AddForm->Button1, Qt::LeftButton);

        QFETCH(int, beeps);
        QFETCH(int, errors);
        QCOMPARE(run.beeps, beeps);
        QCOMPARE(run.errors.size(), errors);
        QVERIFY(editorOpen());
        QCOMPARE(AddForm->Edit1->text(), typed);
        QCOMPARE(BaseData.Count, 3);
        QCOMPARE(BaseForm->rowCount(), 4);
        QVERIFY(!BaseForm->isEnabled());
    }

    void nameFieldTakesOneLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        // Pasting keeps only the text before the first CR or LF. In the third row "на П" goes in
        // after "Ан" to give "Анна Пова". A paste that starts with a line break inserts nothing.
        // Byte 26 stays in the field but is stored as a space.
        QTest::newRow("a cell copied with its line break")
            << QString() << 0 << u"Анна Петрова\r\n"_s << u"Анна Петрова"_s << u"Анна Петрова"_s;
        QTest::newRow("two lines") << QString() << 0 << u"Анна\nПетрова"_s << u"Анна"_s << u"Анна"_s;
        QTest::newRow("into the middle of a name") << u"Анова"_s << 2 << u"на П\rет"_s << u"Анна Пова"_s << u"Анна Пова"_s;
        QTest::newRow("a line break first") << u"Анна"_s << 4 << u"\nПетрова"_s << u"Анна"_s << u"Анна"_s;
        QTest::newRow("byte 26") << QString() << 0 << u"Анна\x1AПетрова"_s << u"Анна\x1AПетрова"_s << u"Анна Петрова"_s;
    }

    void nameFieldTakesOneLine()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        press(Qt::Key_Insert);
        AddForm->Edit1->setText(before);
        AddForm->Edit1->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        // Ctrl+V reaches the field through its own key handling, with the clipboard set just
        // before.
        QTest::keyClick(AddForm->Edit1, Qt::Key_V, Qt::ControlModifier);

        QFETCH(QString, field);
        QCOMPARE(AddForm->Edit1->text(), field);
        QTest::keyClick(AddForm->Edit1, Qt::Key_Return);
        QFETCH(QString, stored);
        QCOMPARE(BaseData.Count, 4);
        // Three records already exist, so the pasted name becomes record 4.
        QCOMPARE(BaseData.Names[4], cp1251(stored.toUtf8().constData()));

        // The next start reads every record back in its place.
        DataTypeV2 reread;
        // Round trip through the file format. Count, names and dates must come back equal, with
        // the stored name's characters in place.
        BaseRead(formatDatabase(BaseData), reread);
        QCOMPARE(reread.Count, 4);
        QCOMPARE(reread.Names, BaseData.Names);
        QCOMPARE(reread.Dates, BaseData.Dates);
    }

    void storedDateCarriesTheEditorsTimeOfDay_data()
    {
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<double>("stored");
        // Traced: 05.03.1980 is serial 29285, plus the fraction gives 29285.9002295949. Day 0
        // stores the fraction alone. For 1850 the serial is negative, and the fraction is
        // subtracted from it.
        QTest::newRow("05.03.1980") << QDate(1980, 3, 5) << 29285.9002295949;
        QTest::newRow("30.12.1899, day 0") << QDate(1899, 12, 30) << EditorTimeOfDay;
        QTest::newRow("01.01.1850, a negative day") << QDate(1850, 1, 1) << serialOf(1850, 1, 1) - EditorTimeOfDay;
    }

    void storedDateCarriesTheEditorsTimeOfDay()
    {
        QFETCH(QDate, picked);
        QFETCH(double, stored);
        ProgramRun run(databaseBytes(testData({})));
        QVERIFY(openDatabaseWindow());
        press(Qt::Key_Insert);
        AddForm->Edit1->setText(u"Пётр"_s);
        AddForm->DateTimePicker1->setDate(picked);
        QTest::mouseClick(AddForm->Button1, Qt::LeftButton);

        QCOMPARE(BaseData.Count, 1);
        QVERIFY2(std::abs(BaseData.Dates[1] - stored) < 1e-9, qPrintable(QString::number(BaseData.Dates[1], 'f', 10)));
        // The year box stays unchecked, so the grid shows the full picked date.
        QCOMPARE(cell(1, 1), picked.toString(u"dd.MM.yyyy"_s));
    }

    void changeKeepsTheTimeOfDayRule()
    {
        // Serial 37000 with the year unknown, shown as 19.04. The editor below shows it as
        // 19.04.2001.
        ProgramRun run(databaseBytes(testData({{"Анна", 37000, false}})));
        QVERIFY(openDatabaseWindow());
        QCOMPARE(cell(1, 1), u"19.04"_s);

        // Return on a selected row opens the editor in change mode, filled from that record.
        press(Qt::Key_Return);
        QVERIFY(editorOpen());
        QCOMPARE(AddForm->windowTitle(), u"Изменить"_s);
        QCOMPARE(AddForm->Edit1->text(), u"Анна"_s);
        QVERIFY(AddForm->CheckBox1->isChecked());
        QCOMPARE(AddForm->DateTimePicker1->date(), QDate(2001, 4, 19));

        AddForm->CheckBox1->setChecked(false);
        // Return on the year box saves, just as in the name field.
        QTest::keyClick(AddForm->CheckBox1, Qt::Key_Return);

        QVERIFY(!editorOpen());
        QCOMPARE(BaseData.Count, 1);
        // A change also adds the fraction, even though the loaded value was a whole day.
        QVERIFY(std::abs(BaseData.Dates[1] - 37000.9002295949) < 1e-9);
        QCOMPARE(BaseData.YearKnown[1], 1);
        QCOMPARE(cell(1, 1), u"19.04.2001"_s);
    }

    void escAndCancelStoreNothing_data()
    {
        QTest::addColumn<QString>("control");
        // One row per editor control, found by object name, where Esc is pressed. The empty row
        // clicks Cancel (Button2) instead.
        for (const char* control : {"Edit1", "DateTimePicker1", "CheckBox1", "Button1", "Button2"})
            QTest::newRow(control) << QString::fromLatin1(control);
        QTest::newRow("Отмена Esc clicked") << QString();
    }

    void escAndCancelStoreNothing()
    {
        QFETCH(QString, control);
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        BaseForm->selectRow(2);
        // Keypad Enter opens the editor just as Return does.
        press(Qt::Key_Enter);
        QVERIFY(editorOpen());
        // Edits are made first so that a discarded change would show if it had been stored.
        AddForm->Edit1->setText(u"Другое имя"_s);
        AddForm->CheckBox1->setChecked(false);

        if (control.isEmpty()) {
            QTest::mouseClick(AddForm->Button2, Qt::LeftButton);
        } else {
            auto* widget = AddForm->findChild<QWidget*>(control);
            QVERIFY(widget);
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Escape);
        }

        QVERIFY(!editorOpen());
        QVERIFY(BaseForm->isEnabled());
        QCOMPARE(BaseData.Names[2], cp1251("Борис"));
        QCOMPARE(BaseData.YearKnown[2], 0);
        // An exact compare holds because nothing was written back.
        QCOMPARE(BaseData.Dates[2], serialOf(1975, 11, 7));
        QCOMPARE(cell(2, 0), u"Борис"_s);
    }

    void confirmedDeleteRemovesTheCurrentRecord_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("selectedAfter");
        // Deleting the last record moves the selection up to the new last row. Deleting the middle
        // or first record keeps the row number. Deleting the only record leaves one blank row
        // selected.
        QTest::newRow("last") << 3 << 3 << QStringList{u"Анна"_s, u"Борис"_s} << 2;
        QTest::newRow("middle") << 3 << 2 << QStringList{u"Анна"_s, u"Вера"_s} << 2;
        QTest::newRow("first") << 3 << 1 << QStringList{u"Борис"_s, u"Вера"_s} << 1;
        QTest::newRow("only") << 1 << 1 << QStringList{QString()} << 1;
    }

    void confirmedDeleteRemovesTheCurrentRecord()
    {
        QFETCH(int, records);
        QFETCH(QStringList, left);
        QFETCH(int, selected);
        QFETCH(int, selectedAfter);
        // The store is built from the first `records` entries of ThreeRecords.
        ProgramRun run(databaseBytes(testData({ThreeRecords.begin(), ThreeRecords.begin() + records})));
        QVERIFY(openDatabaseWindow());
        BaseForm->selectRow(selected);

        press(Qt::Key_Delete);
        QVERIFY(ConfirmForm->isVisible());
        QVERIFY(!BaseForm->isEnabled());
        // Waits until the confirmation is active so the Return below reaches it and not the grid.
        QVERIFY(waitActive(ConfirmForm));
        press(Qt::Key_Return);

        QVERIFY(!ConfirmForm->isVisible());
        QVERIFY(BaseForm->isEnabled());
        // With count records left, each vector holds count + 1 entries, slot 0 included.
        const int count = records - 1;
        QCOMPARE(BaseData.Count, count);
        QCOMPARE(BaseData.Names.size(), size_t(count + 1));
        QCOMPARE(BaseData.Dates.size(), size_t(count + 1));
        QCOMPARE(BaseData.YearKnown.size(), size_t(count + 1));
        QCOMPARE(nameColumn(), left);
        QCOMPARE(BaseForm->currentRow(), selectedAfter);
        // With no records left, the blank row has an empty date as well as an empty name.
        if (count == 0)
            QCOMPARE(cell(1, 1), QString());
        // BaseData must list the records in the same order as the grid.
        for (int r = 1; r <= count; ++r)
            QCOMPARE(QString::fromStdString(cp1251ToUtf8(BaseData.Names[r])), left[r - 1]);
    }

    void confirmationDeclinedDeletesNothing_data()
    {
        QTest::addColumn<bool>("byEsc");
        // Both Esc and Нет (Button2) decline.
        QTest::newRow("Esc") << true;
        QTest::newRow("Нет") << false;
    }

    void confirmationDeclinedDeletesNothing()
    {
        QFETCH(bool, byEsc);
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        press(Qt::Key_Delete);
        QVERIFY(waitActive(ConfirmForm));
        if (byEsc)
            press(Qt::Key_Escape);
        else
            QTest::mouseClick(ConfirmForm->Button2, Qt::LeftButton);

        QVERIFY(!ConfirmForm->isVisible());
        QVERIFY(BaseForm->isEnabled());
        QCOMPARE(BaseData.Count, 3);
        QCOMPARE(BaseForm->rowCount(), 4);
    }

    void noRecordsMeansNothingToChangeOrDelete()
    {
        ProgramRun run(databaseBytes(testData({})));
        QVERIFY(openDatabaseWindow());
        // On an empty store, change (Return), delete and a double click on the blank row must all
        // do nothing.
        press(Qt::Key_Return);
        press(Qt::Key_Delete);
        doubleClick(BaseForm->StringGrid1->viewport(), rowCentre(1));
        QVERIFY(!editorOpen());
        QVERIFY(!ConfirmForm->isVisible());
        QVERIFY(BaseForm->isEnabled());
    }

    void rightButtonSelectsARow_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("selected");
        // A right press on the header selects row 1. A right press below the rows selects the last
        // row, 3. The selection starts on a different row in each case, so a press that did
        // nothing would fail.
        QTest::newRow("header") << u"header"_s << 1;
        QTest::newRow("record row 2") << u"row"_s << 2;
        QTest::newRow("below the rows") << u"below"_s << 3;
    }

    void rightButtonSelectsARow()
    {
        QFETCH(QString, where);
        QFETCH(int, selected);
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        BaseForm->selectRow(where == u"header"_s ? 3 : 1);

        QWidget* rows = BaseForm->StringGrid1->viewport();
        if (where == u"header"_s)
            QTest::mousePress(headerArea(), Qt::RightButton, {}, QPoint(20, 8));
        else if (where == u"row"_s)
            QTest::mousePress(rows, Qt::RightButton, {}, rowCentre(2));
        else
            QTest::mousePress(rows, Qt::RightButton, {}, QPoint(20, rows->height() - 5));

        QCOMPARE(BaseForm->currentRow(), selected);
        // A right press does not count as a press on the header.
        QCOMPARE(BaseForm->HeaderPressed, 0);

        // The context menu's commands act on the row just selected.
        BaseForm->PopupMenu1->actions().at(1)->trigger();
        QVERIFY(ConfirmForm->isVisible());
        ConfirmForm->Button1Click();
        QCOMPARE(BaseData.Count, 2);
    }

    void leftPressOutsideTheRowsKeepsTheSelection()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        BaseForm->selectRow(2);
        QWidget* rows = BaseForm->StringGrid1->viewport();
        // A left click on the header or on the empty area below the rows keeps the selection. Only
        // a click on a row moves it.
        QTest::mouseClick(headerArea(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(BaseForm->currentRow(), 2);
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(20, rows->height() - 5));
        QCOMPARE(BaseForm->currentRow(), 2);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(3));
        QCOMPARE(BaseForm->currentRow(), 3);
    }

    void doubleClickOpensTheEditorOnARowButNeverOnTheHeader()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        // Row 1 is selected first, so opening on row 3 shows that the editor follows the row under
        // the double click.
        BaseForm->selectRow(1);

        doubleClick(headerArea(), QPoint(20, 8));
        QVERIFY(!editorOpen());
        QVERIFY(BaseForm->isEnabled());

        doubleClick(BaseForm->StringGrid1->viewport(), rowCentre(3));
        QVERIFY(editorOpen());
        QCOMPARE(AddForm->windowTitle(), u"Изменить"_s);
        QCOMPARE(AddForm->Edit1->text(), u"Вера"_s);
    }

    void orderingKeepsTheSelectedRowNumber_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("order");
        // F5 sorts by name and F6 by date. Both reorder BaseData itself, not only the grid, and
        // row number 2 stays selected though it now holds another record.
        QTest::newRow("F5 by name") << int(Qt::Key_F5) << QStringList{u"Анна"_s, u"Борис"_s, u"Вера"_s, u"Глеб"_s};
        QTest::newRow("F6 by date") << int(Qt::Key_F6) << QStringList{u"Глеб"_s, u"Анна"_s, u"Вера"_s, u"Борис"_s};
    }

    void orderingKeepsTheSelectedRowNumber()
    {
        ProgramRun run(databaseBytes(testData({
            {"Борис", serialOf(1990, 5, 1)},
            {"Анна", serialOf(1970, 3, 3), false},
            {"Вера", serialOf(1985, 7, 20)},
            {"Глеб", serialOf(2000, 1, 1), false},
        })));
        QVERIFY(openDatabaseWindow());
        BaseForm->selectRow(2);

        QFETCH(int, key);
        QFETCH(QStringList, order);
        press(key);

        QCOMPARE(nameColumn(), order);
        for (int r = 1; r <= 4; ++r)
            QCOMPARE(QString::fromStdString(cp1251ToUtf8(BaseData.Names[r])), order[r - 1]);
        QCOMPARE(BaseForm->currentRow(), 2);
    }

    void aboutBoxHidesAndBringsBackTheWindow()
    {
        ProgramRun run(databaseBytes(testData(ThreeRecords)));
        QVERIFY(openDatabaseWindow());
        BaseForm->selectRow(3);
        // N5 hides the database window while the about box is up.
        BaseForm->N5->trigger();
        QVERIFY(!BaseForm->isVisible());
        QVERIFY(waitActive(AboutForm));
        press(Qt::Key_Escape);
        QVERIFY(!AboutForm->isVisible());
        QVERIFY(BaseForm->isVisible());
        // After Esc the database window returns with its selection kept. The reminder window stays
        // disabled because the database window is still open.
        QCOMPARE(BaseForm->currentRow(), 3);
        QVERIFY(!MainForm->isEnabled());
    }

    // Help needs nothing of the desktop: it opens in a window of the program's own.
    void helpOpensInAWindowOfItsOwn()
    {
        ProgramRun run(databaseBytes(testData({})));
        QVERIFY(openDatabaseWindow());
        // N17 opens help in the program's own viewer, on helpDocumentUrl(), without an error.
        BaseForm->N17->trigger();
        QVERIFY(helpViewer());
        QVERIFY(QTest::qWaitForWindowExposed(helpViewer()));
        QCOMPARE(helpViewer()->Browser->source(), helpDocumentUrl());
        QVERIFY(helpViewer()->Browser->toPlainText().contains(u"Окно «База данных»"_s));
        QVERIFY(run.errors.isEmpty());
        QVERIFY(BaseForm->isVisible());
    }

    // A whole session through the keys: the reminder window follows the changes once the database
    // window closes, and the file written at exit holds exactly the records left.
    void sessionIsSavedAtExitAndShownInTheReminder()
    {
        ProgramRun run(databaseBytes(testData({{"Яков", serialOf(1960, 6, 1)}})));
        QVERIFY(openDatabaseWindow());

        // Adds one record through the editor. The third argument checks the year box, so the year
        // is stored as unknown. It waits until the database window is active again so the next key
        // reaches it.
        const auto add = [](const QString& name, QDate date, bool yearUnknown) {
            press(Qt::Key_Insert);
            AddForm->Edit1->setText(name);
            AddForm->DateTimePicker1->setDate(date);
            AddForm->CheckBox1->setChecked(yearUnknown);
            QTest::keyClick(AddForm->Edit1, Qt::Key_Enter);
            return waitActive(BaseForm);
        };
        QVERIFY(add(u"Борис"_s, QDate(1975, 3, 16), false));
        QVERIFY(add(u"Анна"_s, QDate(1980, 3, 20), true));

        // Row 1 holds Яков, the only record loaded from the file.
        BaseForm->selectRow(1);
        press(Qt::Key_Delete);
        QVERIFY(waitActive(ConfirmForm));
        press(Qt::Key_Return);
        QVERIFY(waitActive(BaseForm));
        press(Qt::Key_F5);
        QCOMPARE(nameColumn(), QStringList({u"Анна"_s, u"Борис"_s}));

        // Esc closes the database window and enables the reminder window again, which then lists
        // the changed records.
        press(Qt::Key_Escape);
        QVERIFY(!BaseForm->isVisible());
        QVERIFY(MainForm->isEnabled());
        QCOMPARE(MainForm->TopRow, 1);
        QCOMPARE(MainForm->BirthArray.size(), 3u);
        // BirthArray entries hold record numbers into BaseData. Entries 1 and 2 point at Борис and
        // Анна.
        QCOMPARE(BaseData.Names[MainForm->BirthArray[1].Record], cp1251("Борис"));
        QCOMPARE(BaseData.Names[MainForm->BirthArray[2].Record], cp1251("Анна"));

        // Closing the reminder window writes the database file, which is then read back from the
        // run's directory.
        QVERIFY(MainForm->close());
        DataTypeV2 saved;
        QVERIFY(loadDatabase(run.path(QString::fromLatin1(DatabaseFileName)).toStdString(), saved).read());
        QCOMPARE(saved.Count, 2);
        QCOMPARE(saved.Names[1], cp1251("Анна"));
        QCOMPARE(saved.YearKnown[1], 0);
        QCOMPARE(saved.Names[2], cp1251("Борис"));
        QVERIFY(std::abs(saved.Dates[2] - (serialOf(1975, 3, 16) + EditorTimeOfDay)) < 1e-9);
    }
};

class FirstAccessTest : public QObject {
    Q_OBJECT

private slots:
    void promptOpensTheDatabaseWindowHoweverItCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Нет") << u"no"_s;
        QTest::newRow("close box") << u"close"_s;
    }

    void promptOpensTheDatabaseWindowHoweverItCloses()
    {
        QFETCH(QString, how);
        ProgramRun run(std::nullopt);
        // With no database file, the first button shows the first-access prompt and clears
        // FirstAccess before the database window appears.
        MainForm->SpeedButton1Click();
        QVERIFY(OKform->isVisible());
        QVERIFY(!FirstAccess);
        QVERIFY(!BaseForm->isVisible());

        if (how == u"no"_s)
            QTest::mouseClick(OKform->Button2, Qt::LeftButton);
        else
            OKform->close();

        QVERIFY(!OKform->isVisible());
        QVERIFY(BaseForm->isVisible());
        QVERIFY(!BaseForm->OpenDialog1 || !BaseForm->OpenDialog1->isVisible());
        QVERIFY(!MainForm->isEnabled());
        QCOMPARE(BaseData.Count, 0);
    }

    void yesImportsTheChosenOldDatabase()
    {
        // The old name has three zero bytes between "Анна" and "Б". The import drops them, giving
        // "АннаБ".
        const std::string anna = cp1251("Анна") + std::string(3, '\0') + cp1251("Б");
        ProgramRun run(std::nullopt, TestNow, {{u"Kalvena.dat"_s, oldDatabase({{anna, 29285.5}, {"Ivan", -100.0}})}});
        MainForm->SpeedButton1Click();
        QVERIFY(waitActive(OKform));
        // Return picks Да, which opens the import file dialog over the database window.
        press(Qt::Key_Return);

        QVERIFY(BaseForm->isVisible());
        QVERIFY(BaseForm->OpenDialog1 && BaseForm->OpenDialog1->isVisible());
        QCOMPARE(BaseForm->OpenDialog1->windowTitle(), u"Открыть старую базу данных для конвертации в новую"_s);
        BaseForm->OpenDialog1->selectFile(run.path(u"Kalvena.dat"_s));
        // accept() finishes the dialog as if the user had confirmed the selected file.
        static_cast<QDialog*>(BaseForm->OpenDialog1)->accept();

        QCOMPARE(BaseData.Count, 2);
        QCOMPARE(BaseData.Names[1], cp1251("АннаБ"));
        QCOMPARE(BaseData.Dates[1], 29285.5);
        QCOMPARE(BaseData.Names[2], "Ivan");
        QCOMPARE(BaseData.YearKnown[1], 1);
        // Both imported records get a known year, including Ivan's negative date -100.0.
        QCOMPARE(BaseData.YearKnown[2], 1);
        QCOMPARE(nameColumn(), QStringList({u"АннаБ"_s, u"Ivan"_s}));
        QVERIFY(run.errors.size() == 1);  // only the missing default background at start-up
    }

    void importDialogLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("F3 in the database window") << u"database"_s;
        QTest::newRow("F3 in the reminder window") << u"reminder"_s;
        QTest::newRow("Да of the first-access prompt") << u"prompt"_s;
    }

    void importDialogLeavesNothingBehind()
    {
        QFETCH(QString, way);
        // Only the prompt route needs a missing database file to reach the first-access prompt.
        const std::optional<std::string> database =
            way == u"prompt"_s ? std::nullopt : std::optional(databaseBytes(testData({})));
        ProgramRun run(database, TestNow, {{u"Kalvena.dat"_s, oldDatabase({{"Ivan", 29099}})}});
        if (way == u"database"_s) {
            QVERIFY(openDatabaseWindow());
            press(Qt::Key_F3);
        } else if (way == u"reminder"_s) {
            QTest::keyClick(MainForm, Qt::Key_F3);
        } else {
            MainForm->SpeedButton1Click();
            QTest::mouseClick(OKform->Button1, Qt::LeftButton);
        }
        QFileDialog* dialog = BaseForm->OpenDialog1;
        QVERIFY(dialog && dialog->isVisible());
        auto* fileName = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        QVERIFY(fileName);

        // The name typed, the completion list up, Enter in the list: one import, and the list
        // goes with the dialog.
        QTest::keyClicks(fileName, u"Kalvena.dat"_s);
        // Typing the name raises the completion popup. QTRY_VERIFY waits for it, since it appears
        // asynchronously.
        QAbstractItemView* list = fileName->completer()->popup();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(BaseData.Count, 1);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!list->isVisible());

        // Whatever reaches the hidden dialog now imports nothing more.
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(fileName, Qt::Key_Return);
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(BaseData.Count, 1);
    }

    void failedImportIsReportedAndAddsNothing()
    {
        // The old file holds bytes the import rejects, so the import must fail.
        ProgramRun run(databaseBytes(testData(ThreeRecords)), TestNow, {{u"Kalvena.dat"_s, QByteArray(1000, '\x01')}});
        QVERIFY(openDatabaseWindow());
        press(Qt::Key_F3);
        QVERIFY(BaseForm->OpenDialog1 && BaseForm->OpenDialog1->isVisible());
        BaseForm->OpenDialog1->selectFile(run.path(u"Kalvena.dat"_s));
        static_cast<QDialog*>(BaseForm->OpenDialog1)->accept();

        QCOMPARE(run.errors.size(), 1);
        // The error names the file. The three records and four grid rows stay as they were.
        QVERIFY(run.errors[0].contains(u"Kalvena.dat"_s));
        QCOMPARE(BaseData.Count, 3);
        QCOMPARE(BaseForm->rowCount(), 4);
    }
};

int main(int argc, char** argv)
{
    // One QApplication serves both test objects. Each object is destroyed before the next one
    // runs.
    QApplication app(argc, argv);
    int failures = 0;
    {
        DatabaseWindowTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        FirstAccessTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    // The exit code is the sum of both failure counts, so it is zero only when every test passed.
    return failures;
}

#include "test_database.moc"
