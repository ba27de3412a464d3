#include "engine/BirthTable.h"

#include "store/Calendar.h"
#include "store/MapAhead.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <utility>

using namespace std::chrono;

namespace {

// Months of the time-left column are not calendar months but this average length.
constexpr double DaysPerMonth = 30.4375;

// A birthday of 29 February is kept on 28 February in a common year: the last day of the
// month, as such dates are counted in Russia.
year_month_day anniversaryIn(year y, month m, day d)
{
    const year_month_day date{y, m, d};
    if (date.ok())
        return date;
    return year_month_day{year_month_day_last{y, month_day_last{m}}};
}

// A coming birthday without its record, which is its place in the scratch: days 0..365, months
// 0..12 and an age within the calendar's years -9998..10000.
struct PackedBirthday {
    uint32_t DaysLeft : 9;
    uint32_t MonthsLeft : 4;
    int32_t Age : 16;
};
static_assert(sizeof(PackedBirthday) == 4);

}  // namespace

ComingBirthdayFinder::ComingBirthdayFinder(double today)
{
    const year_month_day todayDate = serialToDate(today);
    today_ = sys_days{todayDate}.time_since_epoch().count();
    thisYear_ = static_cast<int32_t>(todayDate.year());
    for (unsigned m = 1; m <= 12; ++m)
        for (unsigned d = 1; d <= 31; ++d)
            for (int32_t later = 0; later < 2; ++later)
                days_[later][m][d] = sys_days{anniversaryIn(todayDate.year() + years{later}, month{m}, day{d})}
                                         .time_since_epoch()
                                         .count();
}

BirthEntry ComingBirthdayFinder::find(uint32_t record, double birthDate) const
{
    return find(record, birthDate, serialToDate(birthDate));
}

BirthEntry ComingBirthdayFinder::find(uint32_t record, double birthDate, year_month_day born) const
{
    const auto m = static_cast<unsigned>(born.month());
    const auto d = static_cast<unsigned>(born.day());
    // The anniversary keeps the time of day of the birth date, so one that falls on today is
    // still to come: only a day before today moves it to next year.
    const int32_t later = days_[0][m][d] < today_ ? 1 : 0;

    BirthEntry c;
    c.Record = record;
    c.DaysLeft = days_[later][m][d] - today_;
    c.MonthsLeft = static_cast<int32_t>((c.DaysLeft + std::fabs(birthDate - std::trunc(birthDate))) / DaysPerMonth);
    // The age reached on that day in calendar years: 0 for a baby born today, zero or less for
    // a birth date still ahead.
    c.Age = thisYear_ + later - static_cast<int32_t>(born.year());
    assert(nearnessKey(c) >= 0 && nearnessKey(c) <= MaxNearnessKey);
    return c;
}

void buildBirthArray(const DataTypeV2& data, double today, std::vector<BirthEntry>& table)
{
    const size_t count = recordCount(data);
    const ComingBirthdayFinder finder(today);

    // The table is rebuilt at every paint and mouse move: keep the scratch between calls. The
    // coming birthdays are found once, in record order, and kept at half the size of the
    // entries until their places are known.
    thread_local std::vector<PackedBirthday> inRecordOrder;
    // Room that is new is mapped ahead: it is all written at once.
    if (inRecordOrder.capacity() < count)
        reserveMappedAhead(inRecordOrder, count);
    if (table.capacity() < count + 1)
        reserveMappedAhead(table, count + 1);
    inRecordOrder.resize(count);
    table.resize(count + 1);
    table[0] = BirthEntry{};

    NearnessOrder order;
    for (size_t i = 1; i <= count; ++i) {
        const BirthEntry c = finder.find(static_cast<uint32_t>(i), data.Dates[i]);
        inRecordOrder[i - 1] = PackedBirthday{static_cast<uint32_t>(c.DaysLeft), static_cast<uint32_t>(c.MonthsLeft), c.Age};
        order.count(nearnessKey(c));
    }
    order.startPlacing();
    for (size_t i = 1; i <= count; ++i) {
        const PackedBirthday& p = inRecordOrder[i - 1];
        BirthEntry c;
        c.Record = static_cast<uint32_t>(i);
        c.Age = p.Age;
        c.MonthsLeft = static_cast<int32_t>(p.MonthsLeft);
        c.DaysLeft = static_cast<int32_t>(p.DaysLeft);
        table[order.place(nearnessKey(c)) + 1] = c;
    }
}

void buildFirstRows(const DataTypeV2& data, double today, size_t rows, std::vector<BirthEntry>& table)
{
    const size_t count = recordCount(data);
    const size_t kept = std::min(rows, count);
    const ComingBirthdayFinder finder(today);
    // The nearest entries so far, the farthest on top; an entry comes after the ones of a smaller
    // key and after the ones of its key with a smaller record, as in the whole table.
    const auto later = [](const BirthEntry& a, const BirthEntry& b) {
        return std::pair(nearnessKey(a), a.Record) < std::pair(nearnessKey(b), b.Record);
    };
    std::vector<BirthEntry> nearest;
    nearest.reserve(kept);
    for (size_t i = 1; i <= count && kept > 0; ++i) {
        const BirthEntry c = finder.find(static_cast<uint32_t>(i), data.Dates[i]);
        if (nearest.size() < kept) {
            nearest.push_back(c);
            std::push_heap(nearest.begin(), nearest.end(), later);
        } else if (later(c, nearest.front())) {
            std::pop_heap(nearest.begin(), nearest.end(), later);
            nearest.back() = c;
            std::push_heap(nearest.begin(), nearest.end(), later);
        }
    }
    std::sort_heap(nearest.begin(), nearest.end(), later);
    table.assign(1, BirthEntry{});
    table.insert(table.end(), nearest.begin(), nearest.end());
}

StartEffect chooseStartEffect(const DataTypeV2& data, const std::vector<BirthEntry>& table)
{
    if (data.MusicDays > 0 && data.Count > 0 && table.size() > 1 && table[1].DaysLeft < data.MusicDays)
        return StartEffect::Music;
    if (data.FadeSeconds > 0)
        return StartEffect::Fade;
    return StartEffect::None;
}
