/*
 * Builds the Russian texts of a reminder row and of its hint in UTF-8. ageWordOf, daysWordOf and
 * monthWordOf pick the plural form. The write functions add pieces into room the caller reserved,
 * and the string-returning ones reserve MaxRowTextBytes themselves and copy the text out. A hint
 * is a lead saying when, built with restOfDays's days past the whole months, then a subject saying
 * who and what. hoverHint maps a list row to its table entry.
 */
#include "reminder/RowTexts.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/RecordName.h"

#include <chrono>
#include <limits>

using namespace std::chrono;

namespace {

std::string_view ageWordOf(int32_t n)
{
    // Division truncates toward zero, so 10..19 and -10..-19 are the teens that take " лет"
    // whatever their last digit.
    if (n / 10 == 1 || n / 10 == -1)
        return " лет";
    // % keeps the sign, so -21 gives -1 and " год", the word of 21.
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
    const int32_t last = n % 10;
    // A negative last digit fits none of the steps, so a negative n gets an empty word.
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
    if (n == 1)
        return "месяц";
    if (n >= 2 && n <= 4)
        return "месяца";
    return "месяцев";
}

void writeAge(RowBuffer& out, int32_t age)
{
    out.putNumber(age);
    out.put(ageWordOf(age));
}

}  // namespace

std::string ageWord(int32_t n)
{
    return std::string(ageWordOf(n));
}

std::string dayWord(int32_t n)
{
    // Only 10..19 count as teens here, while totalDaysWord also takes 110..119.
    const std::string_view word = daysWordOf(n, n / 10);
    return word.empty() ? std::string() : " " + std::string(word);
}

std::string monthWord(int32_t n)
{
    return std::string(monthWordOf(n));
}

std::string totalDaysWord(int32_t n)
{
    // n % 100 / 10 takes the tens digit: 112 gives 1 and "дней", and 21 gives 2, so its last digit
    // 1 gives "день".
    return std::string(daysWordOf(n, n % 100 / 10));
}

std::string restDaysWord(int32_t n)
{
    return std::string(daysWordOf(n, n / 10));
}

void writeAgeText(RowBuffer& out, const BirthEntry& entry)
{
    // An unknown year writes nothing, leaving the age column empty.
    if (entry.YearKnown)
        writeAge(out, entry.Age);
}

void writeTimeLeftText(RowBuffer& out, const BirthEntry& entry)
{
    // Any whole month left shows months only; the days are left out of the column.
    if (entry.MonthsLeft != 0) {
        out.put("ост. ");
        out.putNumber(entry.MonthsLeft);
        out.put(" мес");
        return;
    }
    switch (entry.DaysLeft) {
    case 0:
        out.put("сегодня");
        break;
    case 1:
        out.put("завтра");
        break;
    case 2:
        out.put("послезавтра");
        break;
    default:
        out.put("ост. ");
        out.putNumber(entry.DaysLeft);
        // The word is empty only for negative days, which get the bare number.
        if (const std::string_view word = daysWordOf(entry.DaysLeft, entry.DaysLeft / 10); !word.empty()) {
            out.put(' ');
            out.put(word);
        }
    }
}

std::string ageText(const BirthEntry& entry)
{
    RowBuffer out;
    out.reserve(MaxRowTextBytes);
    writeAgeText(out, entry);
    return std::string(out.text());
}

std::string timeLeftText(const BirthEntry& entry)
{
    RowBuffer out;
    out.reserve(MaxRowTextBytes);
    writeTimeLeftText(out, entry);
    return std::string(out.text());
}

int32_t restOfDays(year_month_day born, unsigned todayDay)
{
    int32_t rest = static_cast<int32_t>(static_cast<unsigned>(born.day())) - static_cast<int32_t>(todayDay);
    // For a birth on 1 March 1990 seen on the 31st: 1 - 31 = -30, and borrowing February 1990's 28
    // days gives -2.
    if (rest < 0) {
        // December of the year before for a January birthday.
        const year_month monthBefore = year_month{born.year(), born.month()} - months{1};
        // year_month_day_last gives the month's real length, including a leap February.
        rest += static_cast<int32_t>(static_cast<unsigned>(year_month_day_last{monthBefore.year(), month_day_last{monthBefore.month()}}.day()));
    }
    return rest;
}

int32_t restOfDays(double birthDate, double today)
{
    // Every hint of a table has the same today: its day of the month is worked out once.
    thread_local double lastToday = std::numeric_limits<double>::quiet_NaN();
    thread_local unsigned todayDay = 0;
    if (!(today == lastToday)) {
        todayDay = static_cast<unsigned>(serialToDate(today).day());
        lastToday = today;
    }
    return restOfDays(serialToDate(birthDate), todayDay);
}

void writeHintLead(RowBuffer& out, int32_t months, int32_t days, int32_t rest)
{
    // The day words apply only when no whole month is left; 3 or more days give "спустя N <word>
    // ".
    if (months == 0 && days == 0) {
        out.put("сегодня ");
    } else if (months == 0 && days == 1) {
        out.put("завтра ");
    } else if (months == 0 && days == 2) {
        out.put("послезавтра ");
    } else if (months == 0) {
        out.put("спустя ");
        out.putNumber(days);
        out.put(' ');
        out.put(daysWordOf(days, days % 100 / 10));
        out.put(' ');
    } else {
        out.put("спустя ");
        out.putNumber(months);
        out.put(' ');
        out.put(monthWordOf(months));
        // A negative rest (a birthday on 1 or 2 March) says nothing true: leave it out.
        if (rest >= 0) {
            out.put(" и ");
            out.putNumber(rest);
            out.put(' ');
            out.put(daysWordOf(rest, rest / 10));
        }
        // For example, months 3, rest 0 and days 92 give "спустя 3 месяца и 0 дней (92 дня) ".
        out.put(" (");
        out.putNumber(days);
        out.put(' ');
        out.put(daysWordOf(days, days % 100 / 10));
        out.put(") ");
    }
}

void writeHintSubjectBefore(RowBuffer& out, const BirthEntry& entry)
{
    // The trailing space keeps "у" apart from the name; a known year puts nothing before it.
    if (!entry.YearKnown)
        out.put("у ");
}

void writeHintSubjectAfter(RowBuffer& out, const BirthEntry& entry)
{
    if (entry.YearKnown) {
        out.put(" исполнится ");
        writeAge(out, entry.Age);
    } else {
        out.put(" будет день рождения");
    }
}

void writeHintSubject(RowBuffer& out, const BirthEntry& entry, std::string_view utf8Name)
{
    writeHintSubjectBefore(out, entry);
    // put does not grow the buffer, so the caller's reserve must cover the name as well.
    out.put(utf8Name);
    writeHintSubjectAfter(out, entry);
}

void writeHintSentence(RowBuffer& out, const BirthEntry& entry, std::string_view utf8Name, double today)
{
    // rest is computed only when the lead shows whole months, the same rule RowWriter follows.
    const int32_t rest = entry.MonthsLeft != 0 ? restOfDays(entry.BirthDate, today) : 0;
    writeHintLead(out, entry.MonthsLeft, entry.DaysLeft, rest);
    writeHintSubject(out, entry, utf8Name);
}

namespace {

std::string sentenceWithName(const BirthEntry& entry, std::string_view cp1251Name, double today)
{
    const std::string name = cp1251ToUtf8(cp1251Name);
    RowBuffer out;
    // The name comes on top of MaxRowTextBytes, which bounds every other piece of the sentence.
    out.reserve(name.size() + MaxRowTextBytes);
    writeHintSentence(out, entry, name, today);
    return std::string(out.text());
}

}  // namespace

std::string hintSentence(const BirthEntry& entry, double today)
{
    return sentenceWithName(entry, entry.Name, today);
}

std::optional<std::string> hoverHint(const std::vector<BirthEntry>& table, int32_t row, double today)
{
    // Element 0 is always empty, so it is not counted; an empty vector counts 0.
    const int64_t count = table.empty() ? 0 : static_cast<int64_t>(table.size()) - 1;
    if (count == 0 || row < 1)
        return std::nullopt;
    // A row past the last entry clears the hint rather than leaving the old one.
    if (row > count)
        return std::string();
    // The hint window lays out all it is given, so it gets the name as the rows show it.
    const BirthEntry& entry = table[static_cast<size_t>(row)];
    return sentenceWithName(entry, shownName(entry.Name), today);
}
