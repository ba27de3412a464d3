// The date picker of the record editor and the search dialog: one stop of the tab order, with
// Left and Right moving between its day, month and year.
#include "store/Calendar.h"
#include "tests/gui/Fixture.h"
#include "windows/database/Add.h"
#include "windows/database/PickerDate.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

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

// A point where a click puts the caret before character index of the picker's text.
QPoint caretPlace(QLineEdit* text, int index)
{
    const int y = text->height() / 2;
    for (int x = 0; x < text->width(); ++x)
        if (text->cursorPositionAt(QPoint(x, y)) == index)
            return {x + 1, y};
    qFatal("no place in the picker's text puts the caret at %d", index);
}

PickerPlace open(const QString& window)
{
    MainForm->SpeedButton1Click();
    if (!waitActive(BaseForm))
        qFatal("the database window did not open");
    if (window == u"editor"_s) {
        key(Qt::Key_Insert);
        if (!waitActive(AddForm))
            qFatal("the editor did not open");
        return {AddForm->DateTimePicker1, AddForm->Edit1, AddForm->CheckBox1};
    }
    key(Qt::Key_F2);
    if (!waitActive(SearchForm))
        qFatal("the search dialog did not open");
    SearchForm->CheckBox2->setChecked(true);
    return {SearchForm->DateTimePicker1, SearchForm->CheckBox3, SearchForm->DateTimePicker2};
}
}

// How the user puts the caret into the day before typing.
enum class Caret { TabbedIn, ClickInTheDay, ClickAfterTheDay, DoubleClickOnTheDay };
Q_DECLARE_METATYPE(Caret)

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

    // A date typed day, month, year comes out as typed wherever in the day the caret was put. The
    // editor starts in February and the search dialog in April: a day of 31 waits for its month.
    void aTypedDateComesOutAsTyped_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Caret>("caret");
        for (const QString& window : {u"editor"_s, u"search"_s}) {
            const QByteArray w = window.toLatin1();
            QTest::newRow(w + ", tabbed in") << window << Caret::TabbedIn;
            QTest::newRow(w + ", one click in the day") << window << Caret::ClickInTheDay;
            QTest::newRow(w + ", one click after the day") << window << Caret::ClickAfterTheDay;
            QTest::newRow(w + ", double click on the day") << window << Caret::DoubleClickOnTheDay;
        }
    }

    void aTypedDateComesOutAsTyped()
    {
        QFETCH(QString, window);
        QFETCH(Caret, caret);
        ProgramRun run(databaseBytes(testData({})));
        const PickerPlace place = open(window);
        PickerDate* picker = place.picker;
        const QString monthYear = picker->text().mid(2);
        auto* text = picker->findChild<QLineEdit*>();
        QVERIFY(text);
        switch (caret) {
        case Caret::TabbedIn:
            place.before->setFocus();
            key(Qt::Key_Tab);
            break;
        case Caret::ClickInTheDay:
            QTest::mouseClick(text, Qt::LeftButton, {}, caretPlace(text, 1));
            break;
        case Caret::ClickAfterTheDay:
            QTest::mouseClick(text, Qt::LeftButton, {}, caretPlace(text, 2));
            break;
        case Caret::DoubleClickOnTheDay:
            QTest::mouseDClick(text, Qt::LeftButton, {}, caretPlace(text, 1));
            break;
        }
        QCOMPARE(focused(), picker);

        QTest::keyClicks(picker, u"31"_s);
        QCOMPARE(picker->text(), u"31"_s + monthYear);
        QTest::keyClicks(picker, u"03"_s);
        QCOMPARE(picker->text(), u"31.03."_s + monthYear.right(4));
        QTest::keyClicks(picker, u"2003"_s);
        QCOMPARE(picker->text(), u"31.03.2003"_s);
        QCOMPARE(picker->date(), QDate(2003, 3, 31));

        // The dialog takes the typed date, with the picker's own time of day.
        using namespace std::chrono;
        const double day = dateToSerial(year_month_day{year{2003}, month{3}, std::chrono::day{31}});
        if (window == u"editor"_s) {
            AddForm->Edit1->setText(u"Ян"_s);
            key(Qt::Key_Return);
            QVERIFY(!AddForm.made() || !AddForm->isVisible());
            QCOMPARE(BaseData.Count, 1);
            QVERIFY(std::abs(BaseData.Dates[1] - (day + EditorDesignedDate - std::trunc(EditorDesignedDate))) < 1e-9);
        } else {
            key(Qt::Key_Tab);
            QCOMPARE(picker->text(), u"31.03.2003"_s);
            QVERIFY(std::abs(picker->value() - (day + SearchDesignedDate - std::trunc(SearchDesignedDate))) < 1e-9);
        }
    }

    // Short and cut-off typing: a point ends a field, a one-digit day or month that no digit can
    // follow moves on by itself, a two-digit year is read as the desktop reads it, and a day that
    // its month lacks becomes the month's last day once the typing ends.
    void shortTypingIsReadAsADate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("points") << u"1.3.2004"_s << QDate(2004, 3, 1);
        QTest::newRow("single digits that cannot go on") << u"5712"_s << QDate(2012, 7, 5);
        QTest::newRow("two-digit year before 30") << u"010229"_s << QDate(2029, 2, 1);
        QTest::newRow("two-digit year from 30") << u"010230"_s << QDate(1930, 2, 1);
        QTest::newRow("31 left in a month of 30") << u"31"_s << QDate(2003, 4, 30);
        QTest::newRow("29 February of a leap year") << u"29022004"_s << QDate(2004, 2, 29);
    }

    void shortTypingIsReadAsADate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        ProgramRun run(databaseBytes(testData({})));
        const PickerPlace place = open(u"search"_s);
        place.before->setFocus();
        key(Qt::Key_Tab);
        QTest::keyClicks(place.picker, typed);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), place.after);
        QCOMPARE(place.picker->date(), expected);
        QCOMPARE(place.picker->text(), expected.toString(u"dd.MM.yyyy"_s));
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
