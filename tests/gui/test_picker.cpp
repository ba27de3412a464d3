// The date picker of the record editor and the search dialog: one stop of the tab order, with
// Left and Right moving between its day, month and year.
#include "database/Add.h"
#include "database/PickerDate.h"
#include "database/SearchUnit.h"
#include "database/Setup.h"
#include "reminder/MainUnit.h"
#include "tests/gui/Fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
QWidget* focused()
{
    return QApplication::focusWidget();
}

void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), k, modifiers);
}

// Opens the editor (Ins) or the search dialog (F2) from the database window; the picker and the
// controls before and after it in the tab order.
struct PickerPlace {
    PickerDate* picker;
    QWidget* before;
    QWidget* after;
};

PickerPlace open(const QString& window)
{
    MainForm->SpeedButton1Click();
    if (!QTest::qWaitForWindowActive(BaseForm))
        qFatal("the database window did not open");
    if (window == u"editor"_s) {
        key(Qt::Key_Insert);
        if (!QTest::qWaitForWindowActive(AddForm))
            qFatal("the editor did not open");
        return {AddForm->DateTimePicker1, AddForm->Edit1, AddForm->CheckBox1};
    }
    key(Qt::Key_F2);
    if (!QTest::qWaitForWindowActive(SearchForm))
        qFatal("the search dialog did not open");
    SearchForm->CheckBox2->setChecked(true);
    return {SearchForm->DateTimePicker1, SearchForm->CheckBox3, SearchForm->DateTimePicker2};
}
}

class PickerTest : public QObject {
    Q_OBJECT

private slots:
    void tabStopsOnceAtThePicker_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("record editor") << u"editor"_s;
        QTest::newRow("search dialog") << u"search"_s;
    }

    void tabStopsOnceAtThePicker()
    {
        QFETCH(QString, window);
        ProgramRun run(databaseBytes(testData({})));
        const PickerPlace place = open(window);

        place.before->setFocus();
        key(Qt::Key_Tab);
        QCOMPARE(focused(), place.picker);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), place.after);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), place.picker);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), place.before);
    }

    void leftAndRightMoveBetweenDayMonthAndYear_data()
    {
        tabStopsOnceAtThePicker_data();
    }

    void leftAndRightMoveBetweenDayMonthAndYear()
    {
        QFETCH(QString, window);
        ProgramRun run(databaseBytes(testData({})));
        const PickerPlace place = open(window);
        place.before->setFocus();
        key(Qt::Key_Tab);
        PickerDate* picker = place.picker;
        const QDate start = picker->date();
        const double timeOfDay = picker->value() - std::trunc(picker->value());
        QCOMPARE(picker->currentSection(), QDateTimeEdit::DaySection);

        key(Qt::Key_Right);
        QCOMPARE(picker->currentSection(), QDateTimeEdit::MonthSection);
        key(Qt::Key_Up);
        QCOMPARE(picker->date(), start.addMonths(1));
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        QCOMPARE(picker->currentSection(), QDateTimeEdit::YearSection);
        key(Qt::Key_Down);
        QCOMPARE(picker->date(), start.addMonths(1).addYears(-1));
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        QCOMPARE(picker->currentSection(), QDateTimeEdit::DaySection);
        QCOMPARE(focused(), picker);

        // A day chosen by keys keeps the picker's own time of day.
        QVERIFY(std::abs(picker->value() - std::trunc(picker->value()) - timeOfDay) < 1e-9);
    }

    void f4AndAltDownDropTheCalendarDown_data()
    {
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }

    void f4AndAltDownDropTheCalendarDown()
    {
        QFETCH(int, opening);
        QFETCH(int, modifiers);
        ProgramRun run(databaseBytes(testData({})));
        const PickerPlace place = open(u"editor"_s);
        const QDate start = place.picker->date();
        place.picker->setFocus();
        QTest::keyClick(place.picker, static_cast<Qt::Key>(opening), Qt::KeyboardModifiers(modifiers));
        QVERIFY(place.picker->calendarWidget()->isVisible());
        QCOMPARE(place.picker->date(), start);

        // A day chosen in the calendar keeps the editor's time of day.
        QVERIFY(place.picker->calendarWidget()->isAncestorOf(focused()));
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        QVERIFY(!place.picker->calendarWidget()->isVisible());
        QCOMPARE(place.picker->date(), start.addDays(1));
        QVERIFY(std::abs(AddForm->pickerValue() - (EditorDesignedDate + 1)) < 1e-9);
    }
};

QTEST_MAIN(PickerTest)
#include "test_picker.moc"
