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
//
// Digits are typed into the day, month or year where the caret or selection stands, whatever
// part of that field it covers; a field that is full moves the typing on to the next one, and so
// does a point after some digits. A date typed day, month, year reads as typed: a day of 31 typed
// while the month shown has 30 days shows as 31 and waits for its month; only the value read in
// the meantime is that month's last day.
class PickerDate : public QDateEdit {
    Q_OBJECT
public:
    PickerDate(double designedValue, QWidget* parent);

    // The day shown with the picker's own time of day.
    double value() const;
    // Shows the day of a serial; the picker's time of day stays.
    void setDay(double serial);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // What is being typed: the three numbers as typed so far, which need not make a date yet,
    // and the digits typed into the field that takes the next one.
    struct Typing {
        int field = -1;  // 0 day, 1 month, 2 year; -1 when nothing is being typed
        QString digits;
        int numbers[3] = {};
    };

    void openCalendar();
    void typeDigit(QChar digit);
    void typeSeparator();
    // Moves the typing on to the next field, or keeps it in the year.
    void nextField();
    // Sets the value the typed numbers stand for and shows them as typed.
    void applyTyping();
    // Ends the typing: the field shows the value again.
    void endTyping();
    int caretField() const;

    double timeOfDay_;
    Typing typing_;
    bool applyingTyping_ = false;
};
