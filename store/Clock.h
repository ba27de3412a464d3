#pragma once

#include <ctime>
#include <optional>

// The one place that reads the clock. Tests and the companion fix "now" to a given serial.

inline constexpr double SecondsPerDay = 86400.0;

// The local date and time of day as a day serial.
double nowSerial();

// Today at midnight: the whole part of nowSerial().
double todaySerial();

// The moment as seconds since 1970 in UTC, for time stamps written into files. While "now" is
// pinned, the pinned serial read as a UTC time.
std::time_t nowUtc();

// Pins nowSerial() to the given value; nullopt returns to the real clock.
void setFixedNow(std::optional<double> serial);
