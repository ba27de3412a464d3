#pragma once

#include "store/BaseData.h"
#include "store/Calendar.h"

#include <chrono>
#include <random>
#include <string>

// The made-up people the benchmarks time the program over, the same from run to run.

// Cyrillic names of the usual lengths, each of two words; dates from 10000 to 45000 with a time of
// day, as the editor stores them; every fourth without its year.
inline DataTypeV2 benchPeople(int count)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = count;
    resizeRecords(data);
    std::mt19937 random(2003);
    std::uniform_int_distribution<int> letter(0xE0, 0xFF);
    std::uniform_int_distribution<int> length(4, 12);
    std::uniform_real_distribution<double> date(10000, 45000);
    for (size_t i = 1; i <= static_cast<size_t>(count); ++i) {
        std::string name(1, '\xC0');
        for (int k = length(random); k > 0; --k)
            name += static_cast<char>(letter(random));
        name += ' ';
        for (int k = length(random); k > 0; --k)
            name += static_cast<char>(letter(random));
        data.Names.set(i, name);
        data.Dates[i] = date(random);
        data.YearKnown[i] = i % 4 != 0;
    }
    return data;
}

// People as the reminder window shows them: a capital and small letters in each of two words,
// birthdays from 1930 to 2020 at the editor's time of day, every tenth without its year; the
// default settings. seed picks the people.
inline DataTypeV2 reminderPeople(int count, unsigned seed)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = count;
    resizeRecords(data);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> day(static_cast<int>(dateToSerial(std::chrono::year{1930} / 1 / 1)),
                                           static_cast<int>(dateToSerial(std::chrono::year{2020} / 12 / 31)));
    for (int i = 1; i <= count; ++i) {
        std::string name(1, static_cast<char>(0xC0 + random() % 32));
        for (auto k = 4 + random() % 8; k > 0; --k)
            name += static_cast<char>(0xE0 + random() % 32);
        name += ' ';
        for (auto k = 4 + random() % 8; k > 0; --k)
            name += static_cast<char>(0xE0 + random() % 32);
        data.Names.set(static_cast<size_t>(i), name);
        data.Dates[static_cast<size_t>(i)] = day(random) + EditorDayFraction;
        data.YearKnown[static_cast<size_t>(i)] = i % 10 != 0;
    }
    return data;
}
