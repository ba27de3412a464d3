#pragma once

#include <optional>

// The one place that reads the clock. Tests and the companion fix "now" to a given serial.

// The local date and time of day as a day serial.
double nowSerial();

// Today at midnight: the whole part of nowSerial().
double todaySerial();

// Pins nowSerial() to the given value; nullopt returns to the real clock.
void setFixedNow(std::optional<double> serial);
