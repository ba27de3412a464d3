#pragma once

#include "store/BaseData.h"

#include <ctime>
#include <optional>
#include <string>

// The birthdays as a calendar (iCalendar, written by libical): one all-day event a year for each
// record, 29 February falling on 28 February in common years as in the reminder window.

inline constexpr int MaxAlarmDays = 365;

// stamp is the DTSTAMP of every event; alarmDays, 0 to MaxAlarmDays, adds a reminder that many
// days before each birthday. UTF-8, CR LF, lines folded at 75 octets.
std::string formatICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays = std::nullopt);

// The program keeps formatICalendar in a module of its own, loaded when a calendar is first
// written, so that libical costs its start nothing: the module's file, and its entry, which gives
// the text back through the last argument under a name that is looked up as it is written.
inline constexpr char16_t CalendarModuleFile[] = u"kalvena-calendar.so";
extern "C" void kalvenaFormatICalendar(const DataTypeV2& data, std::time_t stamp, std::string& text);
