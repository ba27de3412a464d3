/*
 * Checks Calendar.h: serialToDate against std::chrono over every day of the calendar, its handling
 * of fractions, out-of-range values and NaN, and the dd.mm.yyyy texts.
 */
#include "store/Calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using namespace std::chrono;

namespace {

TEST(Calendar, everyDayOfTheCalendarHasTheCivilDateOfItsSerial)
{
    // The whole range, 01.01.0001 to 31.12.9999, against the standard library's conversion.
    size_t wrong = 0;
    for (int serial = static_cast<int>(MinDateSerial); serial <= static_cast<int>(MaxDateSerial); ++serial) {
        // Serial 0 is 30.12.1899 and 01.01.1970 is serial 25569, so serial 0 becomes
        // sys_days{-25569}.
        const year_month_day expected{sys_days{days{serial - 25569}}};
        // Counting goes on, but only the first five mismatches are printed.
        if (serialToDate(serial) != expected && ++wrong <= 5)
            ADD_FAILURE() << "serial " << serial << ": " << static_cast<int>(serialToDate(serial).year()) << "-"
                          << static_cast<unsigned>(serialToDate(serial).month()) << "-"
                          << static_cast<unsigned>(serialToDate(serial).day());
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(Calendar, theTimeOfDayAndValuesOutsideTheRangeKeepADate)
{
    // Out-of-range serials clamp to the first or last day; NaN gives the first.
    const struct {
        double serial;
        year_month_day date;
    } cases[] = {
        {0.0, 1899y / December / 30},
        {45731.999, 2025y / March / 15},
        {-1.5, 1899y / December / 29},  // truncated toward zero, as the program has always counted
        {-0.5, 1899y / December / 30},
        {MinDateSerial - 1, 1y / January / 1},
        {MaxDateSerial + 1e9, 9999y / December / 31},
        {std::numeric_limits<double>::quiet_NaN(), 1y / January / 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialToDate(c.serial), c.date) << c.serial;
}

TEST(Calendar, formatsDateTextsWithAndWithoutTheYearAndParsesOnlyRealDays)
{
    // The half day never shows; without the year only day and month remain.
    EXPECT_EQ(formatDateText(45731.5, true), "15.03.2025");
    EXPECT_EQ(formatDateText(45731.5, false), "15.03");
    EXPECT_EQ(formatDateText(MinDateSerial, true), "01.01.0001");
    EXPECT_EQ(parseDateText("15.03.2025"), 45731.0);
    // 2025 is no leap year, so the day is rejected rather than rolled into March.
    EXPECT_EQ(parseDateText("29.02.2025"), std::nullopt);
}

}  // namespace
