#pragma once

#include "engine/BirthTable.h"
#include "store/BaseData.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Russian texts of a reminder row and of its hint, in UTF-8.

// " год", " года" or " лет" for an age (the word of its absolute value for a negative one).
std::string ageWord(int32_t n);
// " день", " дня" or " дней" after a number of days in the time-left column.
std::string dayWord(int32_t n);

// "35 лет"; empty when the year of birth is not known.
std::string ageText(bool yearKnown, int32_t age);
// "сегодня", "завтра", "послезавтра", "ост. 5 дней", "ост. 3 мес".
std::string timeLeftText(int32_t monthsLeft, int32_t daysLeft);
// The hint sentence of a table entry of data: "спустя 1 месяц и 5 дней (36 дней) Иван исполнится
// 40 лет". today is a whole day serial.
std::string hintSentence(const DataTypeV2& data, const BirthEntry& entry, double today);

// The words of the hint carry no leading space.
// "месяц", "месяца" or "месяцев".
std::string monthWord(int32_t n);
// The word after the total of days: 110 to 119 take "дней" as 10 to 19 do.
std::string totalDaysWord(int32_t n);
// The word after the rest of days past the whole months; empty for a negative number.
std::string restDaysWord(int32_t n);

// The days past the whole months in the hint: the birth day of month minus today's, borrowing
// the length of the month before the birth month in the year of birth. Negative only for a
// birthday early in March seen late in a month longer than that February.
int32_t restOfDays(double birthDate, double today);
// The same from the birth date and today's day of the month.
int32_t restOfDays(std::chrono::year_month_day born, unsigned todayDay);

// The hint text over entry row (from rowUnderY) of a table built from data: nullopt leaves the
// current hint as it is (an empty table, or a row above the first), an empty text below the
// last entry. The name in it is cut as the rows show it (shownName).
std::optional<std::string> hoverHint(const DataTypeV2& data, const std::vector<BirthEntry>& table, int32_t row, double today);

// The longest text any writer below makes, besides the name the hint carries.
inline constexpr size_t MaxRowTextBytes = 256;

// The same texts appended to out, piece by piece, for a writer that keeps texts many rows share
// (the companion's listing).
void writeAgeText(std::string& out, bool yearKnown, int32_t age);
void writeTimeLeftText(std::string& out, int32_t monthsLeft, int32_t daysLeft);

// The hint sentence is its lead, which says when ("спустя 1 месяц и 5 дней (36 дней) "), then
// its subject, which says who and what ("Анна исполнится 40 лет"). rest is the entry's
// restOfDays; only a lead with whole months uses it.
void writeHintLead(std::string& out, int32_t monthsLeft, int32_t daysLeft, int32_t rest);
// The subject is its words before the name ("у " when the year is not known), the name in
// UTF-8, and its words after it (" исполнится 40 лет").
void writeHintSubjectBefore(std::string& out, bool yearKnown);
void writeHintSubjectAfter(std::string& out, bool yearKnown, int32_t age);
