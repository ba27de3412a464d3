#pragma once

#include "store/BaseData.h"
#include "store/Calendar.h"

#include <gtest/gtest.h>
#include <string>

// A small record store for the engine tests: dates as "dd.MM.yyyy", an optional time of day
// as a fraction, names in Windows-1251.
struct Records {
    DataTypeV2 data;

    Records()
    {
        setDefaults(data);
        resizeRecords(data);
    }

    Records& add(const std::string& name, const std::string& date, double timeOfDay = 0, bool yearKnown = true)
    {
        ++data.Count;
        data.Names.push_back(name);
        data.Dates.push_back(day(date) + timeOfDay);
        data.YearKnown.push_back(yearKnown ? 1 : 0);
        return *this;
    }

    static double day(const std::string& date)
    {
        const auto serial = parseDateText(date);
        EXPECT_TRUE(serial.has_value()) << date;
        return serial.value_or(0);
    }
};

inline const std::string Ivan = "\xC8\xE2\xE0\xED";  // "Иван" in Windows-1251
