/*
 * Reads the local clock as a day serial unless setFixedNow has pinned it. Every reader checks
 * fixedNow first; the pin sets it and nullopt clears it.
 */
#include "store/Clock.h"

#include "store/Calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {
std::optional<double> fixedNow;
}

double nowSerial()
{
    if (fixedNow)
        return *fixedNow;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Only the millisecond part of the moment, which to_time_t drops.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const double date = dateToSerial(std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                                                std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                                                std::chrono::day{static_cast<unsigned>(local.tm_mday)}});
    // Time of day in seconds: 12:00:00.000 gives 43200, which is half a day once divided.
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0;
    return date + seconds / SecondsPerDay;
}

double todaySerial()
{
    return std::floor(nowSerial());
}

std::time_t nowUtc()
{
    // 25569 is the serial of 01.01.1970, so a pinned 25570.5 gives (1.5 × 86400) = 129600 seconds.
    if (fixedNow)
        return static_cast<std::time_t>(std::llround((*fixedNow - 25569.0) * SecondsPerDay));
    return std::time(nullptr);
}

void setFixedNow(std::optional<double> serial)
{
    fixedNow = serial;
}
