/*
 * Checks the Russian text the reminder list shows: the word forms after counts of years, days and
 * months, a row's age and time-left cells, and the sentence shown on hover. Sentence cases first
 * fill a Records store and run buildBirthArray for a chosen today. For one record that table has
 * two entries, and the record is entry 1. hoverHint then picks a row's sentence, or tells the
 * caller to keep or clear the hint.
 */
#include "engine/RowTexts.h"

#include "Records.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(NumberWords, ageWordLooksAtTheTensThenTheLastDigit)
{
    // Here 111 and 112 take год and года, so the teens form covers only 11 to 14 themselves and
    // not 111 to 114. Negative ages take the form of their absolute value, so -21 gives год.
    const std::pair<int, const char*> cases[] = {
        {0, " лет"},    {1, " год"},    {3, " года"},   {5, " лет"},   {11, " лет"},  {14, " лет"},
        {21, " год"},   {22, " года"},  {25, " лет"},   {100, " лет"}, {101, " год"}, {104, " года"},
        {111, " год"},  {112, " года"}, {-1, " год"},   {-3, " года"}, {-11, " лет"}, {-21, " год"},
    };
    for (const auto& [n, word] : cases)
        EXPECT_EQ(ageWord(n), word) << n;
}

TEST(NumberWords, dayWordOverTheValuesTheColumnShows)
{
    // Only 3 to 30 are checked. Within that range the forms are дня for 3–4 and 22–24, день for
    // 21, and дней for everything else, including 5–20.
    for (int n = 3; n <= 30; ++n) {
        const char* expected = (n <= 4 || (n >= 22 && n <= 24)) ? " дня" : n == 21 ? " день" : " дней";
        EXPECT_EQ(dayWord(n), expected) << n;
    }
}

TEST(NumberWords, hintDayWordsDifferOnlyInTheTeensOfHundredsAndNegatives)
{
    // Unlike ageWord, 111 and 115 take дней here, so the teens rule looks at the last two digits.
    // 91 and 121 still take день.
    const std::pair<int, const char*> totals[] = {
        {1, "день"}, {2, "дня"}, {5, "дней"}, {11, "дней"}, {36, "дней"}, {63, "дня"}, {91, "день"},
        {111, "дней"}, {115, "дней"}, {121, "день"}, {364, "дня"}, {365, "дней"},
    };
    for (const auto& [n, word] : totals)
        EXPECT_EQ(totalDaysWord(n), word) << n;

    // A negative rest gives no word at all, not a form.
    const std::pair<int, const char*> rests[] = {
        {0, "дней"}, {1, "день"}, {2, "дня"}, {5, "дней"}, {12, "дней"}, {19, "дней"}, {21, "день"},
        {27, "дней"}, {30, "дней"}, {-1, ""}, {-2, ""},
    };
    for (const auto& [n, word] : rests)
        EXPECT_EQ(restDaysWord(n), word) << n;
}

TEST(NumberWords, monthWordHasNoTeensStep)
{
    // Over 1 to 12, the forms are месяц for 1, месяца for 2–4 and месяцев for 5–12.
    EXPECT_EQ(monthWord(1), "месяц");
    for (int n = 2; n <= 4; ++n)
        EXPECT_EQ(monthWord(n), "месяца") << n;
    for (int n = 5; n <= 12; ++n)
        EXPECT_EQ(monthWord(n), "месяцев") << n;
}

TEST(RowTexts, ageTextIsTheAgeWithItsWordAndEmptyWithoutTheYear)
{
    // The age is followed by a space and its ageWord. When the year is not known the text is empty
    // whatever the age.
    EXPECT_EQ(ageText(true, 35), "35 лет");
    EXPECT_EQ(ageText(true, 0), "0 лет");
    EXPECT_EQ(ageText(true, -1), "-1 год");
    EXPECT_EQ(ageText(true, 111), "111 год");
    EXPECT_EQ(ageText(false, 35), "");
}

TEST(RowTexts, timeLeftTextNamesTheNearDaysAndCountsTheRest)
{
    struct Case {
        int months;
        int days;
        const char* text;
    };
    // Zero, one and two days have names of their own. From three days on the days are counted with
    // dayWord. From one month on only the months show, as "мес".
    const Case cases[] = {
        {0, 0, "сегодня"},      {0, 1, "завтра"},        {0, 2, "послезавтра"},  {0, 3, "ост. 3 дня"},
        {0, 5, "ост. 5 дней"},  {0, 11, "ост. 11 дней"}, {0, 21, "ост. 21 день"}, {0, 22, "ост. 22 дня"},
        {0, 30, "ост. 30 дней"}, {1, 31, "ост. 1 мес"},  {3, 100, "ост. 3 мес"},  {12, 365, "ост. 12 мес"},
        // 30 days ahead at the editor's time of day, 30.9 days, is a month to the table: its
        // months decide, not the days.
        {1, 30, "ост. 1 мес"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeLeftText(c.months, c.days), c.text) << c.text;
}

// The dates are "dd.MM.yyyy" text as Records takes them; sentence is the exact expected hint.
struct HintCase {
    std::string today;
    std::string birth;
    bool yearKnown;
    std::string sentence;
};

TEST(HintSentence, spellsOutWhenAndWhatAge)
{
    // Take 20.04.1985 seen on 15.03.2025: the next birthday is 20.04.2025, 36 days away. That is
    // one month to 15.04 plus 5 days, and the age turns 40. Without a known year the sentence says
    // "у Иван будет день рождения" instead of the age.
    const HintCase cases[] = {
        {"15.03.2025", "15.03.2000", true, "сегодня Иван исполнится 25 лет"},
        {"15.03.2025", "16.03.1990", false, "завтра у Иван будет день рождения"},
        {"15.03.2025", "17.03.1990", true, "послезавтра Иван исполнится 35 лет"},
        {"15.03.2025", "20.03.2010", true, "спустя 5 дней Иван исполнится 15 лет"},
        {"15.03.2025", "05.04.2004", true, "спустя 21 день Иван исполнится 21 год"},
        {"15.03.2025", "20.04.1985", true, "спустя 1 месяц и 5 дней (36 дней) Иван исполнится 40 лет"},
        {"15.03.2025", "17.05.1983", true, "спустя 2 месяца и 2 дня (63 дня) Иван исполнится 42 года"},
        {"15.03.2025", "14.06.1984", true, "спустя 2 месяца и 30 дней (91 день) Иван исполнится 41 год"},
        {"15.03.2025", "04.07.1999", true, "спустя 3 месяца и 19 дней (111 дней) Иван исполнится 26 лет"},
        {"15.03.2025", "15.04.1990", true, "спустя 1 месяц и 0 дней (31 день) Иван исполнится 35 лет"},
        {"15.03.2025", "14.03.1990", false, "спустя 11 месяцев и 27 дней (364 дня) у Иван будет день рождения"},
        // The rest borrows February of the year of birth, whatever the current year.
        {"25.01.2025", "01.03.1980", true, "спустя 1 месяц и 5 дней (35 дней) Иван исполнится 45 лет"},
        {"25.01.2025", "01.03.1981", true, "спустя 1 месяц и 4 дня (35 дней) Иван исполнится 44 года"},
        // A January birthday borrows December of the year before.
        {"20.11.2024", "10.01.1990", true, "спустя 1 месяц и 21 день (51 день) Иван исполнится 35 лет"},
        // A rest that would be negative is left out.
        {"30.12.2024", "01.03.1981", true, "спустя 2 месяца (61 день) Иван исполнится 44 года"},
        {"31.12.2024", "01.03.1980", true, "спустя 1 месяц (60 дней) Иван исполнится 45 лет"},
        {"15.03.2025", "01.06.2026", true, "спустя 2 месяца и 17 дней (78 дней) Иван исполнится -1 год"},
    };
    // Each case builds a fresh one-record store. ASSERT_EQ ends the case on a wrong table size, so
    // table[1] is read only when it exists.
    for (const HintCase& c : cases) {
        Records r;
        r.add(Ivan, c.birth, 0, c.yearKnown);
        std::vector<BirthEntry> table;
        const double today = Records::day(c.today);
        buildBirthArray(r.data, today, table);
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(hintSentence(r.data, table[1], today), c.sentence) << c.birth << " seen on " << c.today;
    }
}

TEST(HintSentence, nameIsConvertedFromWindows1251AndThePiecesAppendAfterWhatIsThere)
{
    Records r;
    // The name is stored as Windows-1251 bytes, and the sentence must come out in UTF-8.
    r.add("\xC0\xED\xED\xE0 \xCF\xE5\xF2\xF0\xEE\xE2\xE0", "15.03.2025");  // "Анна Петрова"
    std::vector<BirthEntry> table;
    buildBirthArray(r.data, Records::day("15.03.2025"), table);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(hintSentence(r.data, table[1], Records::day("15.03.2025")), "сегодня Анна Петрова исполнится 0 лет");

    // Building the sentence from its pieces must give the same words as hintSentence. Each piece
    // appends to out, so "prefix\t" stays in front.
    std::string out = "prefix\t";
    writeHintLead(out, 0, 0, 0);
    writeHintSubjectBefore(out, true);
    out += "Анна";
    writeHintSubjectAfter(out, true, 0);
    EXPECT_EQ(out, "prefix\tсегодня Анна исполнится 0 лет");
}

TEST(HoverHint, emptyTableOrRowAboveKeepTheHintRowBelowClearsIt)
{
    std::vector<BirthEntry> table;
    const double today = Records::day("15.03.2025");
    Records r;
    // nullopt means "leave the hint as it is" and an empty string clears it. Both an empty table
    // and a table holding only entry 0 keep the hint.
    EXPECT_EQ(hoverHint(r.data, table, 1, today), std::nullopt);
    table.resize(1);
    EXPECT_EQ(hoverHint(r.data, table, 1, today), std::nullopt);

    // Sorted by days left, the rows are today's birthday (age 25), tomorrow's, then the yearless
    // one two days ahead. Row 4 therefore lies below the last record.
    r.add(Ivan, "16.03.1990").add(Ivan, "17.03.1990", 0, false).add(Ivan, "15.03.2000");
    buildBirthArray(r.data, today, table);
    EXPECT_EQ(hoverHint(r.data, table, 0, today), std::nullopt);
    EXPECT_EQ(hoverHint(r.data, table, 1, today), "сегодня Иван исполнится 25 лет");
    EXPECT_EQ(hoverHint(r.data, table, 3, today), "послезавтра у Иван будет день рождения");
    EXPECT_EQ(hoverHint(r.data, table, 4, today), "");
}

}  // namespace
