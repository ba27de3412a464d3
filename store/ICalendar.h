#pragma once

#include "store/BaseData.h"
#include "store/WorkProgress.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The birthdays as a calendar (iCalendar, written by libical): one all-day event a year for each
// record, 29 February falling on 28 February in common years as in the reminder window.

inline constexpr int MaxAlarmDays = 365;

// libical writes no date after the year 3000 (its DTSTART comes out as zeros, which no calendar
// reads): a record born later is left out of the calendar and counted.
inline constexpr int MaxCalendarYear = 3000;

// What an export wrote and what it left out.
struct CalendarTally {
    size_t written = 0;       // events, one per record
    size_t lateYears = 0;     // records born after MaxCalendarYear, left out
    size_t namesCleaned = 0;  // names whose control characters (a NUL, say) became blanks
};

// Takes the calendar's text a piece at a time; false when the text cannot go on (the output failed).
using CalendarSink = std::function<bool(std::string_view)>;

// stamp is the DTSTAMP of every event; alarmDays, 0 to MaxAlarmDays, adds a reminder that many
// days before each birthday. UTF-8, CR LF, lines folded at 75 octets. The calendar goes to sink
// as its head, then one event at a time, then its end, so that no more than one event is held.
// False when sink refused a piece or progress was cancelled: what sink took is then no calendar.
bool writeICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays, const CalendarSink& sink,
                    CalendarTally& tally, WorkProgress* progress = nullptr);

// The whole calendar as one text.
std::string formatICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays = std::nullopt,
                            CalendarTally* tally = nullptr);
// The same into text, with room for all of it reserved first, so that the text is never copied
// into a buffer twice its size while it grows. False when progress was cancelled.
bool formatICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays, std::string& text,
                     CalendarTally& tally, WorkProgress* progress);

// What an export left out or changed, for the report after it (UTF-8); empty when nothing was.
inline std::string calendarNotes(const CalendarTally& tally)
{
    std::string text;
    if (tally.lateYears > 0)
        text += "Не записано в календарь: " + std::to_string(tally.lateYears) + " — год рождения позже "
                + std::to_string(MaxCalendarYear) + ", такую дату календари не принимают.\n";
    if (tally.namesCleaned > 0)
        text += "Имён с управляющими знаками: " + std::to_string(tally.namesCleaned)
                + " — в календаре эти знаки заменены пробелами.\n";
    return text;
}

// The program keeps the calendar writer in a module of its own, loaded when a calendar is first
// written, so that libical costs its start nothing: the module's file, and its entry, which puts
// the calendar into text (reserving room for it first) under a name that is looked up as it is
// written. False when progress was cancelled.
inline constexpr char16_t CalendarModuleFile[] = u"kalvena-calendar.so";
extern "C" bool kalvenaFormatICalendar(const DataTypeV2& data, std::time_t stamp, WorkProgress* progress, std::string& text,
                                       CalendarTally& tally);
