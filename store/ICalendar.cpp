#include "store/ICalendar.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <libical/ical.h>
#include <map>
#include <memory>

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

}  // namespace

std::string formatICalendar(const DataTypeV2& data, std::time_t stamp, std::optional<int> alarmDays)
{
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Kalvena//Kalvena 2.0//RU"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));

    const icaltimetype stampTime = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    std::map<std::string, int> uids;
    const int count = std::min<int>(data.Count, static_cast<int>(data.Names.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool yearKnown = data.YearKnown[k] != 0;
        year_month_day date = serialToDate(data.Dates[k]);
        if (!yearKnown)
            date = year{UnknownYear} / date.month() / date.day();
        const std::string name = cp1251ToUtf8(data.Names[k]);
        const std::string summary = "День рождения: " + name;
        const std::string description = "Дата рождения: " + formatDateText(data.Dates[k], yearKnown)
                                        + (yearKnown ? "" : ", год неизвестен");

        icalcomponent* event = icalcomponent_new_vevent();
        std::string uid = recordUid(data.Names[k], date, yearKnown, 1);
        if (const int repeat = ++uids[uid]; repeat > 1)
            uid = recordUid(data.Names[k], date, yearKnown, repeat);
        icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stampTime));
        icaltimetype start = icaltime_null_date();
        start.year = static_cast<int>(date.year());
        start.month = static_cast<int>(static_cast<unsigned>(date.month()));
        start.day = static_cast<int>(static_cast<unsigned>(date.day()));
        icalcomponent_add_property(event, icalproperty_new_dtstart(start));
        icalcomponent_add_property(event, yearlyRule(date.month() == February && date.day() == day{29}));
        icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
        icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        if (alarmDays)
            icalcomponent_add_component(event, birthdayAlarm(summary, *alarmDays));
        icalcomponent_add_component(calendar.get(), event);
    }

    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    return out;
}
