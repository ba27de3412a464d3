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
