#include "store/ICalendar.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"

#include <algorithm>
#include <cstdint>
#include <libical/ical.h>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace std::chrono;

namespace {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

uint64_t nameHash(std::string_view bytes)
{
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

void putDigits(std::string& out, unsigned value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<size_t>(width));
}

// The same record gives the same UID in every export, so that a calendar that reads the file
// again updates its events instead of doubling them: the hash of its name, its day (with the year
// when known), and for a repeated record a number after it.
std::string recordUid(uint64_t hash, year_month_day date, bool yearKnown, uint32_t repeat)
{
    std::string uid(16, '0');
    for (size_t i = 16; i-- > 0; hash >>= 4)
        uid[i] = "0123456789abcdef"[hash & 15];
    uid += '-';
    if (yearKnown)
        putDigits(uid, static_cast<unsigned>(static_cast<int>(date.year())), 4);
    putDigits(uid, static_cast<unsigned>(date.month()), 2);
    putDigits(uid, static_cast<unsigned>(date.day()), 2);
    if (repeat > 1)
        uid += "-" + std::to_string(repeat);
    return uid + "@kalvena";
}

icalproperty* yearlyRule(bool lastDayOfFebruary)
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    if (lastDayOfFebruary) {
        rule.by_month[0] = 2;
        rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        rule.by_month_day[0] = -1;
        rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    return icalproperty_new_rrule(rule);
}

icaltriggertype daysBefore(int days)
{
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    trigger.duration.days = static_cast<unsigned>(days);
    trigger.duration.is_neg = days > 0;
    return trigger;
}

// The name as a calendar's text may hold it: control characters (a NUL would end the text
// libical takes) become blanks; a tab may stay.
bool cleanName(std::string& name)
{
    bool cleaned = false;
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            c = ' ';
            cleaned = true;
        }
    }
    return cleaned;
}

// Where a record's event stands: its day, placed in UnknownYear when the year is not known, and
// the number its UID takes, 1 unless an earlier record has the same name and day.
struct EventPlace {
    year_month_day date;
    uint32_t repeat = 1;
};

bool tooLate(year_month_day date)
{
    return static_cast<int>(date.year()) > MaxCalendarYear;
}

// The places of records 1 to count. The repeated records are found by sorting the records' UIDs
// as numbers, which costs less than a map of a hundred thousand of them.
std::vector<EventPlace> eventPlaces(const DataTypeV2& data, int count)
{
    std::vector<EventPlace> places(static_cast<size_t>(count) + 1);
    struct Keyed {
        uint64_t hash;
        int32_t day;
        int32_t record;
        auto operator<=>(const Keyed&) const = default;
    };
    std::vector<Keyed> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool yearKnown = data.YearKnown[k] != 0;
        year_month_day date = serialToDate(data.Dates[k]);
        if (!yearKnown)
            date = year{UnknownYear} / date.month() / date.day();
        places[k].date = date;
        if (tooLate(date))
            continue;
        const auto monthDay = static_cast<int32_t>(static_cast<unsigned>(date.month()) * 100 + static_cast<unsigned>(date.day()));
        keys.push_back({nameHash(data.Names[k]), (yearKnown ? static_cast<int32_t>(date.year()) * 10000 : 0) + monthDay, i});
    }
    std::sort(keys.begin(), keys.end());
    for (size_t j = 1; j < keys.size(); ++j)
        if (keys[j].hash == keys[j - 1].hash && keys[j].day == keys[j - 1].day)
            places[static_cast<size_t>(keys[j].record)].repeat = places[static_cast<size_t>(keys[j - 1].record)].repeat + 1;
    return places;
}

// The line libical writes for a property, which it then frees; empty when it writes none.
std::string lineOf(icalproperty* property)
{
    char* text = icalproperty_as_ical_string_r(property);
    std::string line = text ? text : "";
    icalmemory_free_buffer(text);
    icalproperty_free(property);
    return line;
}

// The text libical writes for a component, handed to sink.
bool putComponent(icalcomponent* component, const CalendarSink& sink)
{
    char* text = icalcomponent_as_ical_string_r(component);
    const bool taken = text && sink(text);
    icalmemory_free_buffer(text);
    return taken;
}

}  // namespace

bool writeICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays, const CalendarSink& sink,
                    CalendarTally& tally, WorkProgress* progress)
{
    tally = {};
    // The head and the end come from libical too: the calendar without its events, cut where the
    // events would go.
    std::string head;
    {
        std::unique_ptr<icalcomponent, ComponentFree> calendar(icalcomponent_new_vcalendar());
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Kalvena//Kalvena 2.0//RU"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
        if (!putComponent(calendar.get(), [&](std::string_view text) {
                head = text;
                return true;
            }))
            return false;
    }
    constexpr std::string_view End = "END:VCALENDAR\r\n";
    if (!head.ends_with(End))
        return false;
    head.resize(head.size() - End.size());
    if (!sink(head))
        return false;

    // Every event is the same lines of libical, in libical's order. The lines that are the same
    // in every event (the stamp, the yearly rule, the transparency, the reminder's action and
    // trigger) are written by libical once, and those that depend on the day alone (the start, the
    // description) once a day: a hundred thousand people share some thirty thousand days. Building
    // and writing a whole component for each person took most of the export's time.
    const icaltimetype stampTime = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    const std::string stampLine = lineOf(icalproperty_new_dtstamp(stampTime));
    const std::string everyYear = lineOf(yearlyRule(false));
    const std::string lastDayOfFebruary = lineOf(yearlyRule(true));
    const std::string transparent = lineOf(icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    const std::string action = alarmDays ? lineOf(icalproperty_new_action(ICAL_ACTION_DISPLAY)) : std::string();
    const std::string trigger = alarmDays ? lineOf(icalproperty_new_trigger(daysBefore(*alarmDays))) : std::string();
    struct DayLines {
        std::string start;
        std::string description;
    };
    std::unordered_map<int32_t, DayLines> days;

    const int count = static_cast<int>(recordCount(data));
    if (progress)
        progress->total.store(static_cast<uint64_t>(count), std::memory_order_relaxed);
    const std::vector<EventPlace> places = eventPlaces(data, count);
    std::string event;
    for (int i = 1; i <= count; ++i) {
        // Checked every so many records: often enough for a cancel to stop at once, seldom
        // enough to cost nothing.
        if (i % 256 == 0) {
            if (stopping(progress))
                return false;
            advance(progress, static_cast<uint64_t>(i));
        }
        const auto k = static_cast<size_t>(i);
        const bool yearKnown = data.YearKnown[k] != 0;
        const year_month_day date = places[k].date;
        if (tooLate(date)) {
            ++tally.lateYears;
            continue;
        }
        std::string stored(data.Names[k]);
        if (cleanName(stored))
            ++tally.namesCleaned;
        const std::string summary = "День рождения: " + cp1251ToUtf8(stored);

        const auto m = static_cast<unsigned>(date.month());
        const auto d = static_cast<unsigned>(date.day());
        DayLines& lines = days[(static_cast<int32_t>(date.year()) * 10000 + static_cast<int32_t>(m * 100 + d)) * 2 + (yearKnown ? 1 : 0)];
        if (lines.start.empty()) {
            icaltimetype start = icaltime_null_date();
            start.year = static_cast<int>(date.year());
            start.month = static_cast<int>(m);
            start.day = static_cast<int>(d);
            lines.start = lineOf(icalproperty_new_dtstart(start));
            const std::string description = "Дата рождения: " + formatDateText(data.Dates[k], yearKnown)
                                            + (yearKnown ? "" : ", год неизвестен");
            lines.description = lineOf(icalproperty_new_description(description.c_str()));
        }

        event.assign("BEGIN:VEVENT\r\n");
        event += lineOf(icalproperty_new_uid(recordUid(nameHash(data.Names[k]), date, yearKnown, places[k].repeat).c_str()));
        event += stampLine;
        event += lines.start;
        event += date.month() == February && date.day() == day{29} ? lastDayOfFebruary : everyYear;
        event += lineOf(icalproperty_new_summary(summary.c_str()));
        event += lines.description;
        event += transparent;
        if (alarmDays) {
            event += "BEGIN:VALARM\r\n";
            event += action;
            event += lineOf(icalproperty_new_description(summary.c_str()));
            event += trigger;
            event += "END:VALARM\r\n";
        }
        event += "END:VEVENT\r\n";
        if (!sink(event))
            return false;
        ++tally.written;
    }
    advance(progress, static_cast<uint64_t>(count));
    return sink(End);
}

bool formatICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays, std::string& text,
                     CalendarTally& tally, WorkProgress* progress)
{
    // An event is some 250 bytes (350 with a reminder) and its name two or three times over, in
    // UTF-8 up to twice its bytes.
    size_t nameBytes = 0;
    for (const std::string_view name : data.Names)
        nameBytes += name.size();
    text.clear();
    text.reserve(data.Names.size() * (alarmDays ? 384 : 256) + nameBytes * (alarmDays ? 6 : 4) + 256);
    return writeICalendar(data, stamp, alarmDays, [&](std::string_view piece) {
        text += piece;
        return true;
    }, tally, progress);
}

std::string formatICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays, CalendarTally* tally)
{
    std::string text;
    CalendarTally counted;
    formatICalendar(data, stamp, alarmDays, text, counted, nullptr);
    if (tally)
        *tally = counted;
    return text;
}
