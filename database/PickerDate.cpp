/*
 * Converts between the records' day serials and QDate through std::chrono year_month_day. It also
 * builds a date edit that keeps the fractional part of its initial serial as a time of day and
 * puts it back on whichever day is picked. The edit is limited to the days between MinDateSerial
 * and MaxDateSerial. Its key handling makes F4 and Alt+Down open the calendar with a synthetic
 * click on the arrow, and makes Left and Right step between sections.
 */
#include "database/PickerDate.h"

#include "store/Calendar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <cmath>

using namespace std::chrono;
using namespace Qt::StringLiterals;

QDate dateOfSerial(double serial)
{
    const year_month_day d = serialToDate(serial);
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

double serialOfPickedDay(QDate day, double timeOfDay)
{
    return serialAtTimeOfDay(year_month_day{year{day.year()}, month{static_cast<unsigned>(day.month())},
                                            std::chrono::day{static_cast<unsigned>(day.day())}},
                             timeOfDay);
}

QDate firstPickerDate()
{
    return dateOfSerial(MinDateSerial);
}

QDate lastPickerDate()
{
    return dateOfSerial(MaxDateSerial);
}

PickerDate::PickerDate(double designedValue, QWidget* parent)
    : QDateEdit(parent)
    , timeOfDay_(std::abs(designedValue - std::trunc(designedValue)))
{
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setDisplayFormat(u"dd.MM.yyyy"_s);
    setCalendarPopup(true);
    setDateRange(firstPickerDate(), lastPickerDate());
    // Called after setDateRange, so the first day shown is checked against the records' range.
    setDay(designedValue);
}

double PickerDate::value() const
{
    // In a picker built from 45000.25, picking any day gives that day's whole serial plus 0.25.
    return serialOfPickedDay(date(), timeOfDay_);
}

void PickerDate::setDay(double serial)
{
    setDate(dateOfSerial(serial));
}

bool PickerDate::focusNextPrevChild(bool next)
{
    // The date edit would spend Tab on its day, month and year first; the picker is one stop.
    return QWidget::focusNextPrevChild(next);
}

void PickerDate::openCalendar()
{
    // The date edit opens its calendar only for a press on its arrow, so the press is made there.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPointF arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    // Press then release, sent straight to the widget; only the press has the left button held in
    // its buttons.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent press(type, arrow, mapToGlobal(arrow), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &press);
    }
}

void PickerDate::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        openCalendar();
        event->accept();
        return;
    }
    // Only plain arrows are taken over, with the keypad flag ignored; any other modifier leaves
    // the key to the date edit.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        const int next = currentSectionIndex() + (key == Qt::Key_Right ? 1 : -1);
        // At the first or last section the key is still accepted, so nothing moves.
        if (next >= 0 && next < sectionCount()) {
            setCurrentSectionIndex(next);
            setSelectedSection(currentSection());
        }
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
