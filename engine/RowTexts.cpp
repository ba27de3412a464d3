/*
 * Builds the Russian texts of a reminder row and of its hover hint, in UTF-8. Number words pick
 * their form from the last digit and a tens value, so one set of day-word steps serves the
 * time-left column, the hint's remaining days and its total of days, which differ only in the tens
 * they pass. The hint sentence is put together in order: its lead, the words before the name, the
 * name converted from Windows-1251, then the words after it. hoverHint takes a row as rowUnderY
 * gives it; table index 0 is never a row, so rows count from 1.
 */
#include "engine/RowTexts.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/RecordName.h"

#include <charconv>
#include <chrono>
#include <limits>

using namespace std::chrono;

namespace {

std::string_view ageWordOf(int32_t n)
{
    // A quotient of 1 or −1 by ten, that is 10 to 19 or −10 to −19, takes " лет" before the last
    // digit is looked at. Otherwise the last digit decides: 21 gives " год", 23 " года", 25 "
    // лет".
    if (n / 10 == 1 || n / 10 == -1)
        return " лет";
    const int32_t last = n % 10;
    if (last == 1 || last == -1)
        return " год";
    if ((last >= 2 && last <= 4) || (last <= -2 && last >= -4))
        return " года";
    return " лет";
}

// The day-word steps shared by the column and the hint; tens is what the teens step looks at,
// which differs between them. A number no step covers gets no word.
std::string_view daysWordOf(int32_t n, int32_t tens)
{
    // Example: 111 with tens 11 (from n / 10) gets "день", while with tens 1 (from n % 100 / 10)
    // it gets "дней". A negative n never has tens 1 and its last digit is 0 or −1 to −9, so only a
    // last digit of 0 yields a word.
    const int32_t last = n % 10;
    if (tens == 1 || last == 0 || (last >= 5 && last <= 9))
        return "дней";
    if (last == 1)
        return "день";
    if (last >= 2 && last <= 4)
        return "дня";
    return {};
}

std::string_view monthWordOf(int32_t n)
{
    // Only 1 and 2 to 4 have forms of their own; 0, negatives and everything from 5 up take
    // "месяцев".
    if (n == 1)
        return "месяц";
    if (n >= 2 && n <= 4)
        return "месяца";
    return "месяцев";
}

void putNumber(std::string& out, int32_t n)
{
    // Eleven chars hold the longest int32_t, "-2147483648", so to_chars cannot run out of room;
    // its ptr marks the end of the digits written.
    char digits[11];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void writeAge(std::string& out, int32_t age)
{
    putNumber(out, age);
    out += ageWordOf(age);
}

}  // namespace

std::string ageWord(int32_t n)
{
    return std::string(ageWordOf(n));
}

std::string dayWord(int32_t n)
{
    // The column form carries its own leading space and gives an empty string when no word
    // applies, so the number is then written bare.
    const std::string_view word = daysWordOf(n, n / 10);
    return word.empty() ? std::string() : " " + std::string(word);
}

std::string monthWord(int32_t n)
{
    return std::string(monthWordOf(n));
}

std::string totalDaysWord(int32_t n)
{
    // Tens come from the last two digits only: 112 gives 12 / 10 = 1 and so "дней", where dayWord
    // would give "дня".
    return std::string(daysWordOf(n, n % 100 / 10));
}

std::string restDaysWord(int32_t n)
{
    return std::string(daysWordOf(n, n / 10));
}

void writeAgeText(std::string& out, bool yearKnown, int32_t age)
{
    if (yearKnown)
        writeAge(out, age);
}

void writeTimeLeftText(std::string& out, int32_t monthsLeft, int32_t daysLeft)
{
    // Whole months outrank days: 3 months and 10 days reads "ост. 3 мес" and the days are not
    // shown.
    if (monthsLeft != 0) {
        out += "ост. ";
        putNumber(out, monthsLeft);
        out += " мес";
        return;
    }
    switch (daysLeft) {
    case 0:
        out += "сегодня";
        break;
    case 1:
        out += "завтра";
        break;
    case 2:
        out += "послезавтра";
        break;
    default:
        out += "ост. ";
        putNumber(out, daysLeft);
        if (const std::string_view word = daysWordOf(daysLeft, daysLeft / 10); !word.empty()) {
            out += ' ';
            out += word;
        }
    }
}

std::string ageText(bool yearKnown, int32_t age)
{
    std::string out;
    writeAgeText(out, yearKnown, age);
    return out;
}

std::string timeLeftText(int32_t monthsLeft, int32_t daysLeft)
{
    std::string out;
    writeTimeLeftText(out, monthsLeft, daysLeft);
    return out;
}

int32_t restOfDays(year_month_day born, unsigned todayDay)
{
    // Example in a non-leap year: born on 5 March, today the 20th: 5 − 20 = −15, plus the 28 days
    // of that February gives 13. Born on 1 March and seen on the 31st: −30 + 28 leaves −2.
    int32_t rest = static_cast<int32_t>(static_cast<unsigned>(born.day())) - static_cast<int32_t>(todayDay);
    if (rest < 0) {
        // December of the year before for a January birthday.
        const year_month monthBefore = year_month{born.year(), born.month()} - months{1};
        rest += static_cast<int32_t>(static_cast<unsigned>(year_month_day_last{monthBefore.year(), month_day_last{monthBefore.month()}}.day()));
    }
    return rest;
}

int32_t restOfDays(double birthDate, double today)
{
    // Every hint of a table has the same today: its day of the month is worked out once.
    thread_local double lastToday = std::numeric_limits<double>::quiet_NaN();
    thread_local unsigned todayDay = 0;
    // lastToday starts as NaN, which equals nothing, so the first call on a thread always works
    // the day out; later calls with the same today reuse todayDay.
    if (!(today == lastToday)) {
        todayDay = static_cast<unsigned>(serialToDate(today).day());
        lastToday = today;
    }
    return restOfDays(serialToDate(birthDate), todayDay);
}

void writeHintLead(std::string& out, int32_t months, int32_t days, int32_t rest)
{
    // Every branch ends with a space so the subject can follow at once. With no whole months the
    // lead is a single count: 0, 1 and 2 days have their own words, 36 gives "спустя 36 дней ".
    if (months == 0 && days == 0) {
        out += "сегодня ";
    } else if (months == 0 && days == 1) {
        out += "завтра ";
    } else if (months == 0 && days == 2) {
        out += "послезавтра ";
    } else if (months == 0) {
        out += "спустя ";
        putNumber(out, days);
        out += ' ';
        out += daysWordOf(days, days % 100 / 10);
        out += ' ';
    } else {
        out += "спустя ";
        putNumber(out, months);
        out += ' ';
        out += monthWordOf(months);
        // A negative rest (a birthday on 1 or 2 March) says nothing true: leave it out.
        if (rest >= 0) {
            out += " и ";
            putNumber(out, rest);
            out += ' ';
            out += daysWordOf(rest, rest / 10);
        }
        out += " (";
        putNumber(out, days);
        out += ' ';
        out += daysWordOf(days, days % 100 / 10);
        out += ") ";
    }
}

void writeHintSubjectBefore(std::string& out, bool yearKnown)
{
    if (!yearKnown)
        out += "у ";
}

void writeHintSubjectAfter(std::string& out, bool yearKnown, int32_t age)
{
    if (yearKnown) {
        out += " исполнится ";
        writeAge(out, age);
    } else {
        out += " будет день рождения";
    }
}

namespace {

// The sentence of an entry with the record's name as given, in Windows-1251.
std::string sentenceWithName(const DataTypeV2& data, const BirthEntry& entry, std::string_view cp1251Name, double today)
{
    const double birthDate = data.Dates[entry.Record];
    const bool yearKnown = data.YearKnown[entry.Record] != 0;
    std::string out;
    // Room for the fixed words plus twice the stored name's bytes for its UTF-8 form.
    out.reserve(MaxRowTextBytes + 2 * cp1251Name.size());
    // restOfDays is worked out only when the lead shows months, since writeHintLead ignores rest
    // otherwise.
    writeHintLead(out, entry.MonthsLeft, entry.DaysLeft, entry.MonthsLeft != 0 ? restOfDays(birthDate, today) : 0);
    writeHintSubjectBefore(out, yearKnown);
    out += cp1251ToUtf8(cp1251Name);
    writeHintSubjectAfter(out, yearKnown, entry.Age);
    return out;
}

}  // namespace

std::string hintSentence(const DataTypeV2& data, const BirthEntry& entry, double today)
{
    // Here the name goes in as stored, not cut as the rows show it.
    return sentenceWithName(data, entry, data.Names[entry.Record], today);
}

std::optional<std::string> hoverHint(const DataTypeV2& data, const std::vector<BirthEntry>& table, int32_t row, double today)
{
    // A table of size 4 holds rows 1 to 3: row 0 or an empty table gives nullopt, row 4 an empty
    // text, row 2 the sentence of table[2].
    const int64_t count = table.empty() ? 0 : static_cast<int64_t>(table.size()) - 1;
    if (count == 0 || row < 1)
        return std::nullopt;
    if (row > count)
        return std::string();
    // The hint window lays out all it is given, so it gets the name as the rows show it.
    const BirthEntry& entry = table[static_cast<size_t>(row)];
    return sentenceWithName(data, entry, shownName(data.Names[entry.Record]), today);
}
