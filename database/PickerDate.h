#pragma once

#include <QDate>

// The date pickers of the editor and the search dialog hold a day together with a time of day of
// their own, in the form of the records' day serials: a day that is picked keeps that time of day.

// The calendar day of a day serial (its whole part, truncated toward zero).
QDate dateOfSerial(double serial);

// The day serial of a picked day carrying the picker's time of day.
double serialOfPickedDay(QDate day, double timeOfDay);

// The range the pickers offer: every day a day serial of a record can hold.
QDate firstPickerDate();
QDate lastPickerDate();
