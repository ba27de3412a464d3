/*
 * Tests the iCalendar export of birthday records by parsing the output back with libical. For each
 * event it checks the summary, description, all-day start, yearly rule, timestamp, transparency,
 * UID and optional alarm. The helpers build a three-record sample, free parsed calendars through a
 * unique_ptr deleter, list the events, and expand a rule into occurrence days. Later tests pin the
 * exact bytes, the streaming of the calendar in pieces through a callback with a tally and
 * cancellation, and the handling of control characters in names and of years after 3000.
 */
#include "store/ICalendar.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <libical/ical.h>
#include <memory>
#include <set>

using namespace std::chrono;

namespace {

// 14.12.2026 09:30:00 UTC.
constexpr std::time_t Stamp = 1797240600;

// All three dates carry EditorDayFraction as their time of day, and the export must still give
// all-day dates.
DataTypeV2 birthdays()
{
    DataTypeV2 data;
    setDefaults(data);
    // Count is set before resizeRecords so that indexes 1 to 3 exist for the records set below.
    data.Count = 3;
    resizeRecords(data);
    data.Names.set(1, *utf8ToCp1251("Анна Петрова"));
    data.Dates[1] = serialAtTimeOfDay(year{1980} / March / 15, EditorDayFraction);
    data.YearKnown[1] = 1;
    // Stored in the year the editor showed; the calendar places it in a leap year.
    data.Names.set(2, *utf8ToCp1251("Петров, Иван"));
    data.Dates[2] = serialAtTimeOfDay(year{2003} / September / 1, EditorDayFraction);
    data.YearKnown[2] = 0;
    data.Names.set(3, *utf8ToCp1251("Ольга"));
    data.Dates[3] = serialAtTimeOfDay(year{1984} / February / 29, EditorDayFraction);
    data.YearKnown[3] = 1;
    return data;
}

// Frees a parsed calendar with libical's free function when the unique_ptr goes out of scope.
// Event pointers listed from it belong to the calendar and must not outlive it.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Walks the VEVENT children in file order with the calendar's own iterator. Each call starts again
// from the first event.
std::vector<icalcomponent*> events(icalcomponent* calendar)
{
    std::vector<icalcomponent*> found;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        found.push_back(e);
    return found;
}

// A missing property reads as an empty string, so a comparison fails instead of passing a null
// pointer on.
std::string text(icalproperty* p)
{
    return p ? icalproperty_get_value_as_string(p) : "";
}

// The days of the first few occurrences of an event, as YYYY-MM-DD.
std::vector<std::string> occurrences(icalcomponent* event, int n)
{
    // Expands the first RRULE from DTSTART, so the event must have one, as every exported event
    // does.
    const icalrecurrencetype rule = icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
    icalrecur_iterator* it = icalrecur_iterator_new(rule, icalcomponent_get_dtstart(event));
    std::vector<std::string> days;
    for (int i = 0; i < n; ++i) {
        // The first value is DTSTART itself, then one per year, for example 1980-03-15 and then
        // 1981-03-15.
        const icaltimetype t = icalrecur_iterator_next(it);
        char day[16];
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", t.year, t.month, t.day);
        days.push_back(day);
    }
    icalrecur_iterator_free(it);
    return days;
}

}  // namespace

TEST(ICalendarExport, oneYearlyAllDayEventPerRecord)
{
    // The 3 asks for an alarm three days before each birthday.
    const std::string written = formatICalendar(birthdays(), Stamp, 3);

    // UTF-8 lines of at most 75 octets ending in CR LF.
    size_t start = 0;
    // A last line without CR LF is caught by the npos check. Length is counted in bytes, so each
    // Cyrillic letter takes two of the 75.
    while (start < written.size()) {
        const size_t end = written.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 75u);
        EXPECT_EQ(written.substr(start, end - start).find('\n'), std::string::npos);
        start = end + 2;
    }
    // The start must be written as a DATE value, not a date-time.
    EXPECT_NE(written.find("\r\nDTSTART;VALUE=DATE:19800315\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\nRRULE:FREQ=YEARLY\r\n"), std::string::npos);

    Component calendar(icalparser_parse_string(written.c_str()));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(text(icalcomponent_get_first_property(calendar.get(), ICAL_VERSION_PROPERTY)), "2.0");
    const std::vector<icalcomponent*> found = events(calendar.get());
    ASSERT_EQ(found.size(), 3u);

    struct Expected {
        const char* summary;
        const char* description;
        int year, month, day;
        std::vector<std::string> occurs;
    };
    // The record without a year starts in 2000 and its description says the year is unknown. The
    // 29 February event falls on the 28th from 1985 to 1987 and on the 29th again in 1988.
    const Expected expected[] = {
        {"День рождения: Анна Петрова", "Дата рождения: 15.03.1980", 1980, 3, 15, {"1980-03-15", "1981-03-15", "1982-03-15"}},
        {"День рождения: Петров, Иван", "Дата рождения: 01.09, год неизвестен", 2000, 9, 1, {"2000-09-01", "2001-09-01", "2002-09-01"}},
        {"День рождения: Ольга", "Дата рождения: 29.02.1984", 1984, 2, 29,
         {"1984-02-29", "1985-02-28", "1986-02-28", "1987-02-28", "1988-02-29"}},
    };
    std::set<std::string> uids;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].summary);
        icalcomponent* e = found[i];
        EXPECT_STREQ(icalcomponent_get_summary(e), expected[i].summary);
        EXPECT_STREQ(icalcomponent_get_description(e), expected[i].description);
        const icaltimetype start = icalcomponent_get_dtstart(e);
        EXPECT_TRUE(start.is_date);
        EXPECT_EQ(start.year, expected[i].year);
        EXPECT_EQ(start.month, expected[i].month);
        EXPECT_EQ(start.day, expected[i].day);
        EXPECT_EQ(occurrences(e, static_cast<int>(expected[i].occurs.size())), expected[i].occurs);
        // DTSTAMP must be the passed time, not the time of the run, so exports with the same
        // arguments match byte for byte.
        EXPECT_EQ(icaltime_as_timet(icalcomponent_get_dtstamp(e)), Stamp);
        EXPECT_EQ(text(icalcomponent_get_first_property(e, ICAL_TRANSP_PROPERTY)), "TRANSPARENT");
        uids.insert(icalcomponent_get_uid(e));

        icalcomponent* alarm = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT);
        ASSERT_TRUE(alarm);
        EXPECT_EQ(text(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)), "DISPLAY");
        const icaltriggertype trigger = icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
        // A three-day reminder is a trigger of 3 × 86400 = 259200 seconds before the start.
        EXPECT_EQ(icaldurationtype_as_int(trigger.duration), -3 * 86400);
    }
    // Each record must get a UID of its own.
    EXPECT_EQ(uids.size(), 3u);

    // 29 February falls on the last day of February, 28 February in common years.
    const std::string rule = text(icalcomponent_get_first_property(found[2], ICAL_RRULE_PROPERTY));
    std::set<std::string> parts;
    // Splits the rule at semicolons into a set, so the order of the parts does not matter.
    // Clamping to to rule.size() makes the last part run to the end and ends the loop.
    // FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2 gives three parts.
    for (size_t from = 0, to; from <= rule.size(); from = to + 1) {
        to = std::min(rule.find(';', from), rule.size());
        parts.insert(rule.substr(from, to - from));
    }
    EXPECT_EQ(parts, (std::set<std::string>{"FREQ=YEARLY", "BYMONTH=2", "BYMONTHDAY=-1"}));
}

// UIDs depend on the records, not on DTSTAMP: two exports a day apart must give the same UIDs.
// With no alarm argument, no VALARM is written.
TEST(ICalendarExport, theSameRecordsGiveTheSameUidsAndNoAlarmUnlessAsked)
{
    const std::string first = formatICalendar(birthdays(), Stamp);
    Component a(icalparser_parse_string(first.c_str()));
    Component b(icalparser_parse_string(formatICalendar(birthdays(), Stamp + 86400).c_str()));
    const auto ea = events(a.get());
    const auto eb = events(b.get());
    ASSERT_EQ(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i) {
        EXPECT_STREQ(icalcomponent_get_uid(ea[i]), icalcomponent_get_uid(eb[i]));
        EXPECT_FALSE(icalcomponent_get_first_component(ea[i], ICAL_VALARM_COMPONENT));
    }

    // The same person twice still gives events of their own.
    DataTypeV2 twice = birthdays();
    // A copy of record 1 must still get a UID of its own; the byte test shows it as the first
    // one's UID with -2 added.
    twice.Count = 4;
    resizeRecords(twice);
    twice.Names.set(4, twice.Names[1]);
    twice.Dates[4] = twice.Dates[1];
    twice.YearKnown[4] = 1;
    Component c(icalparser_parse_string(formatICalendar(twice, Stamp).c_str()));
    std::set<std::string> uids;
    for (icalcomponent* e : events(c.get()))
        uids.insert(icalcomponent_get_uid(e));
    EXPECT_EQ(uids.size(), 4u);
}

// Pins the output byte for byte: the property order, the escaped comma in a name, the DESCRIPTION
// folded at 75 octets with a leading space on the next line, and the order of the 29 February
// rule's parts.
TEST(ICalendarExport, writesTheBytesItAlwaysWrote)
{
    // The same person twice, a folded line, 29 February and a reminder: the calendar as it was
    // written when the whole of it was one libical component, byte for byte.
    DataTypeV2 data = birthdays();
    data.Count = 4;
    resizeRecords(data);
    data.Names.set(4, data.Names[1]);
    data.Dates[4] = data.Dates[1];
    data.YearKnown[4] = 1;
    EXPECT_EQ(formatICalendar(data, Stamp, 3),
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//Kalvena//Kalvena 2.0//RU\r\n"
    "CALSCALE:GREGORIAN\r\n"
    "METHOD:PUBLISH\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:c3af2ecdcf7c6239-19800315@kalvena\r\n"
    "DTSTAMP:20261214T093000Z\r\n"
    "DTSTART;VALUE=DATE:19800315\r\n"
    "RRULE:FREQ=YEARLY\r\n"
    "SUMMARY:День рождения: Анна Петрова\r\n"
    "DESCRIPTION:Дата рождения: 15.03.1980\r\n"
    "TRANSP:TRANSPARENT\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "DESCRIPTION:День рождения: Анна Петрова\r\n"
    "TRIGGER:-P3D\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:ef7739e60baa9142-0901@kalvena\r\n"
    "DTSTAMP:20261214T093000Z\r\n"
    "DTSTART;VALUE=DATE:20000901\r\n"
    "RRULE:FREQ=YEARLY\r\n"
    "SUMMARY:День рождения: Петров\\, Иван\r\n"
    "DESCRIPTION:Дата рождения: 01.09\\, год \r\n"
    " неизвестен\r\n"
    "TRANSP:TRANSPARENT\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "DESCRIPTION:День рождения: Петров\\, Иван\r\n"
    "TRIGGER:-P3D\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:0add9825cd0af37d-19840229@kalvena\r\n"
    "DTSTAMP:20261214T093000Z\r\n"
    "DTSTART;VALUE=DATE:19840229\r\n"
    "RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2\r\n"
    "SUMMARY:День рождения: Ольга\r\n"
    "DESCRIPTION:Дата рождения: 29.02.1984\r\n"
    "TRANSP:TRANSPARENT\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "DESCRIPTION:День рождения: Ольга\r\n"
    "TRIGGER:-P3D\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:c3af2ecdcf7c6239-19800315-2@kalvena\r\n"
    "DTSTAMP:20261214T093000Z\r\n"
    "DTSTART;VALUE=DATE:19800315\r\n"
    "RRULE:FREQ=YEARLY\r\n"
    "SUMMARY:День рождения: Анна Петрова\r\n"
    "DESCRIPTION:Дата рождения: 15.03.1980\r\n"
    "TRANSP:TRANSPARENT\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "DESCRIPTION:День рождения: Анна Петрова\r\n"
    "TRIGGER:-P3D\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n");
}

TEST(ICalendarExport, goesOutOneEventAtATimeAndStopsWhenAsked)
{
    const DataTypeV2 data = birthdays();
    std::vector<std::string> pieces;
    CalendarTally tally;
    // With three records the export hands out five pieces: the header, one piece per event, then
    // the footer.
    ASSERT_TRUE(writeICalendar(data, Stamp, std::nullopt, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }, tally));
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_TRUE(pieces[0].starts_with("BEGIN:VCALENDAR\r\n"));
    EXPECT_EQ(pieces[0].find("VEVENT"), std::string::npos);
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_TRUE(pieces[i].starts_with("BEGIN:VEVENT\r\n")) << pieces[i];
        EXPECT_TRUE(pieces[i].ends_with("END:VEVENT\r\n")) << pieces[i];
    }
    EXPECT_EQ(pieces[4], "END:VCALENDAR\r\n");
    EXPECT_EQ(tally.written, 3u);

    // An output that fails stops the export at that piece.
    size_t taken = 0;
    // The callback takes the header, then refuses the first event (++taken is 2, not below 2), so
    // it is called exactly twice and writeICalendar returns false.
    EXPECT_FALSE(writeICalendar(data, Stamp, std::nullopt, [&](std::string_view) { return ++taken < 2; }, tally));
    EXPECT_EQ(taken, 2u);

    // A cancel is seen within a few hundred records.
    DataTypeV2 many;
    setDefaults(many);
    many.Count = 2000;
    resizeRecords(many);
    for (size_t i = 1; i <= 2000; ++i) {
        many.Names.set(i, "A" + std::to_string(i));
        many.Dates[i] = 30000;
        many.YearKnown[i] = 1;
    }
    WorkProgress progress;
    size_t events = 0;
    // The callback sets the cancel flag after the 100th event, and the export must return false.
    // progress.total must still be all 2000 records, even though the export stops early.
    EXPECT_FALSE(writeICalendar(many, Stamp, std::nullopt, [&](std::string_view piece) {
        if (piece.starts_with("BEGIN:VEVENT") && ++events == 100)
            progress.cancelled = true;
        return true;
    }, tally, &progress));
    EXPECT_LT(events, 400u);
    EXPECT_EQ(progress.total, 2000u);
}

// Names with a NUL or other control bytes are written with spaces in their place and counted.
// Records with a known year after 3000 are left out and counted. A record without a year is placed
// in 2000 whatever its stored year.
TEST(ICalendarExport, writesOnlyWhatAReaderTakesAndCountsTheRest)
{
    DataTypeV2 data;
    setDefaults(data);
    struct Row {
        std::string name;
        year_month_day date;
        bool yearKnown;
    };
    const std::vector<Row> rows = {
        {std::string("\xC0\xED\xED\xE0\0\xCF\xE5\xF2\xF0\xEE\xE2\xE0", 12), year{1980} / March / 15, true},  // Анна, NUL, Петрова
        {"\xC8\xE2\xE0\xED\x01\x7F\xCF\xE5\xF2\xF0\xEE\xE2", year{1990} / May / 1, true},                  // Иван, two controls, Петров
        {"\xCE\xEB\xFC\xE3\xE0", year{3000} / December / 31, true},                                        // Ольга, the last day written
        {"\xCF\xB8\xF2\xF0", year{3001} / January / 1, true},                                              // Пётр, too late
        {"\xCC\xE0\xF0\xE8\xFF", year{9999} / December / 31, true},                                        // Мария, too late
        {"\xC4\xE8\xEC\xE0", year{9999} / June / 1, false},                                                // Дима, no year: placed in 2000
    };
    data.Count = static_cast<int32_t>(rows.size());
    resizeRecords(data);
    for (size_t i = 0; i < rows.size(); ++i) {
        data.Names.set(i + 1, rows[i].name);
        data.Dates[i + 1] = serialAtTimeOfDay(rows[i].date, EditorDayFraction);
        data.YearKnown[i + 1] = rows[i].yearKnown ? 1 : 0;
    }
    CalendarTally tally;
    const std::string written = formatICalendar(data, Stamp, std::nullopt, &tally);
    // Six records give four written, two late years (3001 and 9999) and two cleaned names.
    EXPECT_EQ(tally.written, 4u);
    EXPECT_EQ(tally.lateYears, 2u);
    EXPECT_EQ(tally.namesCleaned, 2u);
    EXPECT_EQ(calendarNotes(tally), "Не записано в календарь: 2 — год рождения позже 3000, такую дату календари не принимают.\n"
                                    "Имён с управляющими знаками: 2 — в календаре эти знаки заменены пробелами.\n");
    // No byte below 0x20 other than CR and LF may remain anywhere, which also covers the NUL
    // inside the first name.
    for (char c : written)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') << static_cast<int>(c);

    Component calendar(icalparser_parse_string(written.c_str()));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0);
    const std::vector<icalcomponent*> found = events(calendar.get());
    ASSERT_EQ(found.size(), 4u);
    // Each of the second name's control bytes, 0x01 and 0x7F, becomes a space, which gives the
    // double space.
    const char* summaries[] = {"День рождения: Анна Петрова", "День рождения: Иван  Петров", "День рождения: Ольга", "День рождения: Дима"};
    const int years[] = {1980, 1990, 3000, 2000};
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_STREQ(icalcomponent_get_summary(found[i]), summaries[i]);
        // The year-3000 record is still written, and the record without a year lands in 2000.
        EXPECT_EQ(icalcomponent_get_dtstart(found[i]).year, years[i]);
        EXPECT_EQ(icalcomponent_count_errors(found[i]), 0);
    }
}
