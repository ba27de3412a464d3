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

namespace {

// Two digits of a number below 100, without snprintf: the listing formats a date on every row.
char* putTwoDigits(char* p, unsigned n)
{
    p[0] = static_cast<char>('0' + n / 10);
    p[1] = static_cast<char>('0' + n % 10);
    return p + 2;
}

}  // namespace

std::string formatDateText(double serial, bool yearKnown)
{
    const year_month_day d = serialToDate(serial);
    char buf[10];
    char* p = putTwoDigits(buf, static_cast<unsigned>(d.day()));
    *p++ = '.';
    p = putTwoDigits(p, static_cast<unsigned>(d.month()));
    if (yearKnown) {
        // serialToDate keeps the year within 1..9999, so four digits, zero-padded, always hold it.
        const auto y = static_cast<unsigned>(static_cast<int>(d.year()));
        *p++ = '.';
        p = putTwoDigits(p, y / 100);
        p = putTwoDigits(p, y % 100);
    }
    return std::string(buf, p);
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
