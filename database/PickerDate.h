#pragma once

#include <QDate>
#include <QDateEdit>

// The date pickers of the editor and the search dialog hold a day together with a time of day of
// their own, in the form of the records' day serials: a day that is picked keeps that time of day.

// The calendar day of a day serial (its whole part, truncated toward zero).
QDate dateOfSerial(double serial);

// The day serial of a picked day carrying the picker's time of day.
double serialOfPickedDay(QDate day, double timeOfDay);

// The range the pickers offer: every day a day serial of a record can hold.
QDate firstPickerDate();
QDate lastPickerDate();

// A date picker: the day as dd.MM.yyyy with a drop-down calendar, starting at its designed value
// and keeping that value's time of day whatever day is chosen. It is one stop of the window's
// tab order; inside it Left and Right move between day, month and year, and F4 or Alt+Down
// drops the calendar down.
class PickerDate : public QDateEdit {
    Q_OBJECT
public:
    PickerDate(double designedValue, QWidget* parent);

    // The day shown with the picker's own time of day.
    double value() const;
    // Shows the day of a serial; the picker's time of day stays.
    void setDay(double serial);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openCalendar();

    double timeOfDay_;
};
