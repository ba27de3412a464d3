// What a screen reader finds in the program's windows: the reminder list as a table of the rows
// drawn, named buttons and fields, dialogs and the delete alert, and a fade that waits for it.
#include "Fixture.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "windows/database/AboutUnit.h"
#include "windows/database/Add.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/OKunit.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/ListAccessible.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"
#include "windows/settings/UpDown.h"

#include <QAccessible>
#include <algorithm>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// Serial day number of a calendar date, built through std::chrono, so a birthday can be written as
// serial(1990, 3, 16).
double serial(int y, unsigned m, unsigned d)
{
    return dateToSerial(year_month_day{year{y}, month{m}, day{d}});
}

QAccessibleInterface* accessible(QObject* object)
{
    // Without an accessible interface every later check would go through a null pointer, so the
    // whole program stops and names the object.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

// The four texts of a row of the list as a screen reader gets them.
QStringList rowCells(QAccessibleTableInterface* table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) {
        QAccessibleInterface* cell = table->cellAt(row, c);
        // A missing cell gives a placeholder text, so the comparison fails and shows where,
        // instead of crashing.
        texts << (cell ? cell->text(QAccessible::Name) : u"(нет ячейки)"_s);
    }
    return texts;
}

// The events the list sends to screen readers, as type and sender (with the child they name).
struct SentEvent {
    QAccessible::Event type;
    QObject* object;
    int child;
    // Only a TableModelChanged event carries a change kind; recordEvent reads it from the event's
    // subclass.
    int modelChange;  // the kind of a table change, -1 for any other event
};
// recordEvent fills this. init empties it before each test, and tests empty it again just before
// the action they check, so earlier events do not count.
std::vector<SentEvent> sentEvents;

void recordEvent(QAccessibleEvent* event)
{
    // Stands in for the program's sendAccessibilityEvent hook: it keeps each event instead of
    // passing it to Qt.
    int change = -1;
    if (event->type() == QAccessible::TableModelChanged)
        change = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType();
    sentEvents.push_back({event->type(), event->object(), event->child(), change});
}

bool sent(QAccessible::Event type, QObject* object, int child = -1, int change = -1)
{
    // True when any recorded event matches type and sender. A negative child or change matches any
    // value, so sent(Focus, list, 0) needs child 0, while sent(TableModelChanged, list) accepts
    // any kind of change.
    return std::any_of(sentEvents.begin(), sentEvents.end(), [&](const SentEvent& e) {
        return e.type == type && e.object == object && (child < 0 || e.child == child) && (change < 0 || e.modelChange == change);
    });
}

// Read through the assistiveTechnologyActive hook; each test sets it, and cleanup puts it back to
// false.
bool listening = false;

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyListIsATableOfNoRowsWithTheStartHint();
    void rowsAreTheDrawnTextsAndTheFirstCellSaysTheHint();
    void pageDownTellsOfTheNewPageAndTheCurrentRowFollowsUpAndDown();
    void pictureButtonsAndArrowsAreNamedButtonsThatPress();
    void fieldsAreNamedByTheirLabels();
    void windowsAreDialogsAndTheDeleteQuestionAnAlert();
    void fadeWaitsWhileAScreenReaderListens();
};

void TestAccessibility::initTestCase()
{
    // Whether a screen reader listens is the test's to say.
    assistiveTechnologyActive = [] { return listening; };
}

void TestAccessibility::init()
{
    // Every test starts with no recorded events and with the program's accessibility events routed
    // to recordEvent.
    sentEvents.clear();
    sendAccessibilityEvent = recordEvent;
}

void TestAccessibility::cleanup()
{
    // Routes events back to Qt and stops listening, so the next test starts as the first did.
    sendAccessibilityEvent = QAccessible::updateAccessibility;
    listening = false;
}

void TestAccessibility::emptyListIsATableOfNoRowsWithTheStartHint()
{
    ProgramRun run(databaseBytes(testData({})));
    QAccessibleInterface* list = accessible(MainForm->PaintBox1);
    // With no records the list is a four-column table with no rows, no cells, no selection and no
    // focus. Its description is the start hint.
    QCOMPARE(list->role(), QAccessible::Table);
    QCOMPARE(list->text(QAccessible::Name), QString::fromUtf16(ListName));
    QCOMPARE(list->text(QAccessible::Description), u"Для начала работы кликните мышью или нажмите Enter"_s);
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(list->childCount(), 0);
    QVERIFY(!table->cellAt(0, 0));
    QVERIFY(table->selectedRows().isEmpty());
    QVERIFY(!list->focusChild());
}

void TestAccessibility::rowsAreTheDrawnTextsAndTheFirstCellSaysTheHint()
{
    // Today is 15.03.2025: Anna's birthday is tomorrow, Boris's year is not known.
    ProgramRun run(databaseBytes(testData({{"Boris", serial(1977, 3, 20), false}, {"Anna", serial(1990, 3, 16)}})));
    // Rows follow the days left, so Anna (tomorrow) comes before Boris (5 days) though Boris is
    // first in the file. There is one child per cell: 2 rows × 4 columns = 8. Boris's date has no
    // year and his age cell is empty.
    QAccessibleInterface* list = accessible(MainForm->PaintBox1);
    QAccessibleTableInterface* table = list->tableInterface();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(list->childCount(), 8);
    QCOMPARE(rowCells(table, 0), QStringList({u"Anna"_s, u"16.03.1990"_s, u"35 лет"_s, u"завтра"_s}));
    QCOMPARE(rowCells(table, 1), QStringList({u"Boris"_s, u"20.03"_s, QString(), u"ост. 5 дней"_s}));
    QCOMPARE(table->columnDescription(2), u"Возраст"_s);

    // The sentence the mouse shows over a row is its first cell's description.
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Description), u"завтра Anna исполнится 35 лет"_s);
    QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Description), u"спустя 5 дней у Boris будет день рождения"_s);
    // The list's own description is the current row's sentence.
    QCOMPARE(list->text(QAccessible::Description), u"завтра Anna исполнится 35 лет"_s);

    // The top row is the current one.
    QCOMPARE(table->selectedRows(), QList<int>{0});
    QCOMPARE(list->focusChild(), table->cellAt(0, 0));
    QVERIFY(table->cellAt(0, 0)->state().selected);
    QVERIFY(!table->cellAt(1, 0)->state().selected);
    QCOMPARE(table->cellAt(0, 3)->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(table->cellAt(1, 3)->tableCellInterface()->columnIndex(), 3);
    // Children count row by row, so row 1, column 2 is child 1 × 4 + 2 = 6.
    QCOMPARE(list->indexOfChild(table->cellAt(1, 2)), 6);
    QCOMPARE(list->child(6), table->cellAt(1, 2));

    // A cell lies where its text is drawn.
    const QRect nameCell = table->cellAt(1, 0)->rect();
    // A point 12 px in from the left and RowHeight + 8 down lies in the second row's band.
    QVERIFY(nameCell.contains(MainForm->PaintBox1->mapToGlobal(QPoint(12, MainForm->RowHeight + 8))));
    QCOMPARE(list->childAt(nameCell.center().x(), nameCell.center().y()), table->cellAt(1, 0));
}

void TestAccessibility::pageDownTellsOfTheNewPageAndTheCurrentRowFollowsUpAndDown()
{
    std::vector<TestRecord> people;
    // Ten people born 16.03 to 25.03 have birthdays 1 to 10 days after 15.03.2025. The page shows
    // 7 of them.
    for (int i = 0; i < 10; ++i)
        people.push_back({"Person" + std::to_string(i + 1), serial(1980 + i, 3, 16 + static_cast<unsigned>(i))});
    ProgramRun run(databaseBytes(testData(people)));
    QAccessibleTableInterface* table = accessible(MainForm->PaintBox1)->tableInterface();
    QCOMPARE(table->rowCount(), 7);
    sentEvents.clear();

    // Page Down moves the top row from 1 to 8, leaving rows 8 to 10 (3 rows). The list then
    // announces a model reset and focus on cell 0.
    QTest::keyClick(MainForm, Qt::Key_PageDown);
    QCOMPARE(MainForm->TopRow, 8);
    QVERIFY(sent(QAccessible::TableModelChanged, MainForm->PaintBox1, -1, QAccessibleTableModelChangeEvent::ModelReset));
    QVERIFY(sent(QAccessible::Focus, MainForm->PaintBox1, 0));
    QCOMPARE(table->rowCount(), 3);
    // Person8 was born 23.03.1987: 8 days ahead, turning 38 in 2025.
    QCOMPARE(rowCells(table, 0), QStringList({u"Person8"_s, u"23.03.1987"_s, u"38 лет"_s, u"ост. 8 дней"_s}));
    QCOMPARE(rowCells(table, 2).first(), u"Person10"_s);
    QVERIFY(!table->cellAt(3, 0));
    QCOMPARE(accessible(MainForm->PaintBox1)->text(QAccessible::Description),
             u"спустя 8 дней Person8 исполнится 38 лет"_s);

    // Up and Down scroll a line: the current row is the top one, so they move it by one entry.
    sentEvents.clear();
    QTest::keyClick(MainForm, Qt::Key_Up);
    QCOMPARE(rowCells(table, 0).first(), u"Person7"_s);
    QVERIFY(sent(QAccessible::Focus, MainForm->PaintBox1, 0));
    // Person7 was born 22.03.1986: 7 days ahead, turning 39.
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Description), u"спустя 7 дней Person7 исполнится 39 лет"_s);

    // Nothing moves past the top, and nothing is told.
    QTest::keyClick(MainForm, Qt::Key_Home);
    // Events are cleared only after Home, so only the Up's events count. processEvents lets any
    // queued event go out before the check.
    sentEvents.clear();
    QTest::keyClick(MainForm, Qt::Key_Up);
    QCoreApplication::processEvents();
    QVERIFY(!sent(QAccessible::TableModelChanged, MainForm->PaintBox1));
    QCOMPARE(rowCells(table, 0).first(), u"Person1"_s);
}

void TestAccessibility::pictureButtonsAndArrowsAreNamedButtonsThatPress()
{
    std::vector<TestRecord> people;
    for (int i = 0; i < 10; ++i)
        people.push_back({"Person" + std::to_string(i + 1), serial(1980 + i, 3, 16 + static_cast<unsigned>(i))});
    ProgramRun run(databaseBytes(testData(people)));
    const std::pair<QWidget*, QString> named[] = {
        {MainForm->Image1, u"Вверх"_s},
        {MainForm->Image2, u"Вниз"_s},
        {MainForm->Image4, u"Страница вверх (Page Up)"_s},
        {MainForm->Image5, u"Страница вниз (Page Down)"_s},
        {MainForm->Image6, u"В начало (Home)"_s},
        {MainForm->Image7, u"В конец (End)"_s},
        {MainForm->Image12, u"Страница вниз (Page Down)"_s},
        {MainForm->SpeedButton1, u"База данных"_s},
        {MainForm->SpeedButton2, u"Выход (Esc)"_s},
        {MainForm->SpeedButton3, u"База данных (Enter)"_s},
        {MainForm->Shape1, u"База"_s},
        {MainForm->Shape2, u"Выход"_s},
    };
    // Every listed widget must be a Button offering a press action; QVERIFY2 names the widget that
    // fails.
    for (const auto& [widget, name] : named) {
        QAccessibleInterface* button = accessible(widget);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), name);
        QVERIFY2(button->actionInterface() && button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 qPrintable(widget->objectName()));
    }
    // The background picture is a graphic, not a button.
    QCOMPARE(accessible(MainForm->Image3)->role(), QAccessible::Graphic);
    QCOMPARE(accessible(MainForm->Image3)->text(QAccessible::Name), u"Фоновый рисунок"_s);

    // A name that is not its hint keeps the hint as its description.
    QCOMPARE(accessible(MainForm->SpeedButton1)->text(QAccessible::Description), u"Enter"_s);
    QCOMPARE(accessible(MainForm->Shape2)->text(QAccessible::Description), u"Esc"_s);

    // Pressing an arrow does what the mouse does, the hover image too.
    accessible(MainForm->Image5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(MainForm->TopRow, 8);
    accessible(MainForm->Image10)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(MainForm->TopRow, 1);
    accessible(MainForm->Image2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(MainForm->TopRow, 2);
}

void TestAccessibility::fieldsAreNamedByTheirLabels()
{
    ProgramRun run(databaseBytes(testData({{"Anna", serial(1990, 3, 16)}})));
    // TAddForm::makeNew is called before AddForm's fields are read.
    TAddForm::makeNew();
    const std::pair<QWidget*, QString> named[] = {
        {AddForm->Edit1, u"Имя"_s},
        {AddForm->DateTimePicker1, u"Дата"_s},
        {SearchForm->Edit1, u"Имя содержит"_s},
        {SearchForm->DateTimePicker1, u"Дата между (первая дата)"_s},
        {SearchForm->DateTimePicker2, u"Дата между (вторая дата)"_s},
        {SearchForm->ListBox1, u"Найденные записи"_s},
        {SettingsForm->Edit1, u"Размер шрифта, пунктов"_s},
        {SettingsForm->UpDown1, u"Размер шрифта"_s},
        {SettingsForm->Edit2, u"Исчезновение окна при запуске, сек"_s},
        {SettingsForm->UpDown2, u"Исчезновение окна при запуске"_s},
        {SettingsForm->Edit3, u"Играть, если осталось менее, дней"_s},
        {SettingsForm->UpDown3, u"Играть, если осталось менее"_s},
    };
    // A spin control is named by its label without the unit that its edit field's name carries.
    // The two date pickers of the search are told apart by "(первая дата)" and "(вторая дата)".
    for (const auto& [widget, name] : named)
        QCOMPARE(accessible(widget)->text(QAccessible::Name), name);
    // The two "Обзор" buttons say what they browse for.
    QCOMPARE(accessible(SettingsForm->Button1)->text(QAccessible::Description), u"Фон"_s);
    QCOMPARE(accessible(SettingsForm->Button9)->text(QAccessible::Description), u"Музыка при запуске"_s);
}

void TestAccessibility::windowsAreDialogsAndTheDeleteQuestionAnAlert()
{
    ProgramRun run(databaseBytes(testData({{"Anna", serial(1990, 3, 16)}})));
    TAddForm::makeNew();
    QCOMPARE(accessible(MainForm)->role(), QAccessible::Window);
    QCOMPARE(accessible(MainForm)->text(QAccessible::Name), u"Kalvena"_s);
    QCOMPARE(accessible(BaseForm)->role(), QAccessible::Window);
    // QVERIFY2 names the window that is not a dialog.
    for (QWidget* dialog : std::initializer_list<QWidget*>{AddForm, SearchForm, SettingsForm, OKform, AboutForm})
        QVERIFY2(accessible(dialog)->role() == QAccessible::Dialog, qPrintable(dialog->objectName()));
    QCOMPARE(accessible(SearchForm)->text(QAccessible::Name), u"Поиск"_s);

    // The delete confirmation is an alert: its question is the description and its first button
    // reads "Да".
    QAccessibleInterface* alert = accessible(ConfirmForm);
    QCOMPARE(alert->role(), QAccessible::AlertMessage);
    QCOMPARE(alert->text(QAccessible::Description), u"Вы действительно хотите удалить эту запись?"_s);
    QCOMPARE(accessible(ConfirmForm->Button1)->text(QAccessible::Name), u"Да"_s);
}

void TestAccessibility::fadeWaitsWhileAScreenReaderListens()
{
    DataTypeV2 data = testData({{"Anna", serial(1980, 6, 5)}});
    data.FadeSeconds = 5;
    // The fade lasts five seconds from noon on 15.03.2025. Clock offsets are in days, so 6.0 /
    // 86400 is six seconds.
    const double start = serial(2025, 3, 15) + 0.5;

    // Listening from the start: the fade never begins, the title never counts down.
    listening = true;
    {
        ProgramRun run(databaseBytes(data), start);
        QVERIFY(!MainForm->Timer1->isActive());
        setFixedNow(start + 6.0 / 86400);
        // Six seconds is past the five-second fade. The 300 ms wait lets any timer fire, yet the
        // window stays shown, opaque and titled as at start.
        QTest::qWait(300);
        QVERIFY(MainForm->isVisible());
        QCOMPARE(MainForm->windowTitle(), u"Kalvena"_s);
        QCOMPARE(MainForm->windowOpacity(), 1.0);
    }

    // A screen reader that starts listening during the fade stops it, as a key would.
    listening = false;
    ProgramRun run(databaseBytes(data), start);
    QVERIFY(MainForm->Timer1->isActive());
    // 2.5 seconds into the five-second fade the title must show 2; QTRY_COMPARE waits for the
    // timer to update it.
    setFixedNow(start + 2.5 / 86400);
    QTRY_COMPARE(MainForm->windowTitle(), u"Kalvena (до закрытия осталось: 2)"_s);
    // Nothing is sent to the program here. It has to notice the switch through the hook on its
    // own, stop the timer and restore title and opacity.
    listening = true;
    QTRY_VERIFY(!MainForm->Timer1->isActive());
    QCOMPARE(MainForm->windowTitle(), u"Kalvena"_s);
    QCOMPARE(MainForm->windowOpacity(), 1.0);
    // Even past the fade's end the window stays shown.
    setFixedNow(start + 6.0 / 86400);
    QTest::qWait(300);
    QVERIFY(MainForm->isVisible());
}

// QTEST_MAIN supplies main. It runs initTestCase once, and init and cleanup around each test slot.
QTEST_MAIN(TestAccessibility)

#include "test_accessibility.moc"
