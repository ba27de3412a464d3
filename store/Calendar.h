#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// Day serials: days since 30.12.1899 00:00, the fraction being the time of day. The date of a
// serial is its whole part, truncated toward zero, as the program has always counted it.

// The year a birthday without its year is placed in where a full date is needed (a contact's
// "--MMDD", a calendar's event): a leap year, so that 29 February stays a valid date.
inline constexpr int UnknownYear = 2000;

inline constexpr double MinDateSerial = -693593.0;  // 01.01.0001
inline constexpr double MaxDateSerial = 2958465.0;  // 31.12.9999

// Whether a serial names a day of the calendar's range, with any time of day: 01.01.0001 at noon
// lies below MinDateSerial, since the fraction of a negative serial counts away from zero. The one
// rule every reader and every importer keeps to, so what one path accepts the file keeps.
inline constexpr bool isCalendarSerial(double serial)
{
    return serial > MinDateSerial - 1 && serial < MaxDateSerial + 1;
}

std::chrono::year_month_day serialToDate(double serial);
// month * 100 + day of the serial's date, whatever its year: 5 March gives 305. It orders the days
// of a year as the calendar does.
int monthDayKey(double serial);
double dateToSerial(std::chrono::year_month_day date);  // whole day, no time of day

// The record editor's designed date, 01.02.2003 21:36:19.837. Every date the editor stores, and
// every date brought in from contacts, carries its time of day.
inline constexpr double EditorDesignedDate = 37653.9002295949;
inline constexpr double EditorDayFraction = EditorDesignedDate - 37653.0;

// The serial of a day at a time of day. Before 30.12.1899 the serial is negative and carries its
// time of day in magnitude, so the fraction makes it more negative.
double serialAtTimeOfDay(std::chrono::year_month_day date, double timeOfDay);

// "dd.MM.yyyy", or "dd.MM" when the year is not known: the date text of every window.
std::string formatDateText(double serial, bool yearKnown);
// The same text of a date from serialToDate, written at out; returns its end.
inline constexpr size_t MaxDateTextSize = 10;
char* putDateText(char* out, std::chrono::year_month_day date, bool yearKnown);

// "dd.MM.yyyy" to a whole-day serial; empty for anything else or an impossible date.
std::optional<double> parseDateText(const std::string& text);
