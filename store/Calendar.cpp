#include "store/Calendar.h"

#include <cmath>
#include <cstdint>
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

    // The civil date by Neri and Schneider's Euclidean affine functions: a few multiplications
    // instead of the divisions of the general conversion, which the listing pays for on every
    // record. The day count is moved by 82 eras of 400 years so that every date of the
    // calendar's range is positive; the March-based year then turns into the civil one.
    constexpr uint32_t Eras = 82;
    constexpr uint32_t Shift = 719468 + 146097 * Eras;
    const auto n = static_cast<uint32_t>(static_cast<int32_t>(clamped) - SerialOfUnixEpoch + static_cast<int32_t>(Shift));
    const uint32_t n1 = 4 * n + 3;
    const uint32_t century = n1 / 146097;
    const uint32_t n2 = n1 % 146097 | 3;
    const uint64_t p2 = uint64_t{2939745} * n2;
    const auto yearOfCentury = static_cast<uint32_t>(p2 >> 32);
    const uint32_t dayOfYear = static_cast<uint32_t>(p2) / 2939745 / 4;
    const uint32_t n3 = 2141 * dayOfYear + 197913;
    const uint32_t marchMonth = n3 >> 16;
    const uint32_t d = (n3 & 0xFFFF) / 2141 + 1;
    const bool januaryOrFebruary = dayOfYear >= 306;
    const auto y = static_cast<int32_t>(100 * century + yearOfCentury) - static_cast<int32_t>(400 * Eras) + januaryOrFebruary;
    const uint32_t m = januaryOrFebruary ? marchMonth - 12 : marchMonth;
    return year_month_day{year{y}, month{m}, day{d}};
}

int monthDayKey(double serial)
{
    const year_month_day d = serialToDate(serial);
    return static_cast<int>(static_cast<unsigned>(d.month()) * 100 + static_cast<unsigned>(d.day()));
}

double dateToSerial(year_month_day date)
{
    return static_cast<double>(sys_days{date}.time_since_epoch().count() + SerialOfUnixEpoch);
}

double serialAtTimeOfDay(year_month_day date, double timeOfDay)
{
    const double whole = dateToSerial(date);
    return whole < 0 ? whole - timeOfDay : whole + timeOfDay;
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

char* putDateText(char* out, year_month_day d, bool yearKnown)
{
    char* p = putTwoDigits(out, static_cast<unsigned>(d.day()));
    *p++ = '.';
    p = putTwoDigits(p, static_cast<unsigned>(d.month()));
    if (yearKnown) {
        // serialToDate keeps the year within 1..9999, so four digits, zero-padded, always hold it.
        const auto y = static_cast<unsigned>(static_cast<int>(d.year()));
        *p++ = '.';
        p = putTwoDigits(p, y / 100);
        p = putTwoDigits(p, y % 100);
    }
    return p;
}

std::string formatDateText(double serial, bool yearKnown)
{
    char buf[MaxDateTextSize];
    return std::string(buf, putDateText(buf, serialToDate(serial), yearKnown));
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
