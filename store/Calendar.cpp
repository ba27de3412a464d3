#include "store/Calendar.h"

#include <cmath>
#include <cstdio>

using namespace std::chrono;

namespace {
constexpr int SerialOfUnixEpoch = 25569;  // 01.01.1970
}

year_month_day serialToDate(double serial)
{
    const double whole = std::trunc(serial);
    // Written so that a NaN takes the lower bound rather than reaching the integer conversion.
    const double clamped = !(whole >= MinDateSerial) ? MinDateSerial : whole > MaxDateSerial ? MaxDateSerial : whole;
    return year_month_day{sys_days{days{static_cast<int>(clamped) - SerialOfUnixEpoch}}};
}

double dateToSerial(year_month_day date)
{
    return static_cast<double>(sys_days{date}.time_since_epoch().count() + SerialOfUnixEpoch);
}

std::string formatDateText(double serial, bool yearKnown)
{
    const year_month_day d = serialToDate(serial);
    char buf[16];
    if (yearKnown)
        std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", static_cast<unsigned>(d.day()),
                      static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
    else
        std::snprintf(buf, sizeof buf, "%02u.%02u", static_cast<unsigned>(d.day()), static_cast<unsigned>(d.month()));
    return buf;
}

std::optional<double> parseDateText(const std::string& text)
{
    unsigned dd = 0, mm = 0;
    int yyyy = 0;
    int used = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%2u.%2u.%4d%n", &dd, &mm, &yyyy, &used) != 3 || used != 10)
        return std::nullopt;
    const year_month_day d{year{yyyy}, month{mm}, day{dd}};
    if (!d.ok() || yyyy < 1)
        return std::nullopt;
    return dateToSerial(d);
}
