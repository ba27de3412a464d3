/*
 * Offers formatICalendar under C linkage, with no optional argument and progress passed last.
 */
#include "store/ICalendar.h"

extern "C" bool kalvenaFormatICalendar(const DataTypeV2& data, std::time_t stamp, WorkProgress* progress, std::string& text,
                                       CalendarTally& tally)
{
    return formatICalendar(data, stamp, std::nullopt, text, tally, progress);
}
