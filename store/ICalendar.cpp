#include "store/ICalendar.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <libical/ical.h>
#include <memory>
#include <unordered_map>

using namespace std::chrono;

namespace {

// A birthday whose year is not known is placed in 2000, a leap year, so that 29 February exists.
constexpr int UnknownYear = 2000;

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

// The same record gives the same UID in every export, so that a calendar that reads the file
// again updates its events instead of doubling them; a repeated record gets a number after it.
std::string recordUid(std::string_view name, year_month_day date, bool yearKnown, int repeat)
{
    char text[64];
    const auto m = static_cast<unsigned>(date.month());
    const auto d = static_cast<unsigned>(date.day());
    const int length = yearKnown ? std::snprintf(text, sizeof text, "%016llx-%04d%02u%02u",
                                                 static_cast<unsigned long long>(nameHash(name)),
                                                 static_cast<int>(date.year()), m, d)
                                 : std::snprintf(text, sizeof text, "%016llx-%02u%02u",
                                                 static_cast<unsigned long long>(nameHash(name)), m, d);
    std::string uid(text, static_cast<size_t>(length));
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

icalcomponent* birthdayAlarm(const std::string& summary, int days)
{
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(summary.c_str()));
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    trigger.duration.days = static_cast<unsigned>(days);
    trigger.duration.is_neg = days > 0;
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    return alarm;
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

// Which record an event stands for, as its UID tells it: two records of the same name and day
// would give the same UID, and the second gets a number after it.
struct UidKey {
    uint64_t nameHash;
    int32_t day;  // YYYYMMDD, or MMDD without the year
    friend bool operator==(const UidKey&, const UidKey&) = default;
};

struct UidKeyHash {
    size_t operator()(const UidKey& k) const { return static_cast<size_t>(k.nameHash ^ (static_cast<uint64_t>(k.day) * 0x9E3779B97F4A7C15ull)); }
};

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

    const icaltimetype stampTime = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    const int count = std::min<int>(data.Count, static_cast<int>(data.Names.size()) - 1);
    if (progress)
        progress->total.store(static_cast<uint64_t>(std::max(count, 0)), std::memory_order_relaxed);
    std::unordered_map<UidKey, int, UidKeyHash> uids;
    uids.reserve(static_cast<size_t>(std::max(count, 0)));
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
        year_month_day date = serialToDate(data.Dates[k]);
        if (!yearKnown)
            date = year{UnknownYear} / date.month() / date.day();
        if (static_cast<int>(date.year()) > MaxCalendarYear) {
            ++tally.lateYears;
            continue;
        }
        std::string stored(data.Names[k]);
        if (cleanName(stored))
            ++tally.namesCleaned;
        const std::string name = cp1251ToUtf8(stored);
        const std::string summary = "День рождения: " + name;
        const std::string description = "Дата рождения: " + formatDateText(data.Dates[k], yearKnown)
                                        + (yearKnown ? "" : ", год неизвестен");

        const auto m = static_cast<unsigned>(date.month());
        const auto d = static_cast<unsigned>(date.day());
        const UidKey key{nameHash(data.Names[k]),
                         static_cast<int32_t>((yearKnown ? static_cast<int>(date.year()) * 10000 : 0) + static_cast<int>(m * 100 + d))};
        const int repeat = ++uids[key];
        const std::string uid = recordUid(data.Names[k], date, yearKnown, repeat);

        std::unique_ptr<icalcomponent, ComponentFree> event(icalcomponent_new_vevent());
        icalcomponent_add_property(event.get(), icalproperty_new_uid(uid.c_str()));
        icalcomponent_add_property(event.get(), icalproperty_new_dtstamp(stampTime));
        icaltimetype start = icaltime_null_date();
        start.year = static_cast<int>(date.year());
        start.month = static_cast<int>(m);
        start.day = static_cast<int>(d);
        icalcomponent_add_property(event.get(), icalproperty_new_dtstart(start));
        icalcomponent_add_property(event.get(), yearlyRule(date.month() == February && date.day() == day{29}));
        icalcomponent_add_property(event.get(), icalproperty_new_summary(summary.c_str()));
        icalcomponent_add_property(event.get(), icalproperty_new_description(description.c_str()));
        icalcomponent_add_property(event.get(), icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        if (alarmDays)
            icalcomponent_add_component(event.get(), birthdayAlarm(summary, *alarmDays));
        if (!putComponent(event.get(), sink))
            return false;
        ++tally.written;
    }
    advance(progress, static_cast<uint64_t>(std::max(count, 0)));
    return sink(End);
}

std::string formatICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays, CalendarTally* tally)
{
    std::string out;
    CalendarTally counted;
    writeICalendar(data, stamp, alarmDays, [&](std::string_view text) {
        out += text;
        return true;
    }, counted);
    if (tally)
        *tally = counted;
    return out;
}
