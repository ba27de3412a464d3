#include "store/ICalendar.h"

extern "C" bool kalvenaFormatICalendar(const DataTypeV2& data, std::time_t stamp, WorkProgress* progress, std::string& text,
                                       CalendarTally& tally)
{
    // Room for the whole calendar at once, so that the text is never copied into a buffer twice
    // its size while it grows: an event is some 250 bytes and its name twice over, in UTF-8 up to
    // twice its bytes.
    size_t nameBytes = 0;
    for (const std::string_view name : data.Names)
        nameBytes += name.size();
    text.clear();
    text.reserve(data.Names.size() * 256 + nameBytes * 4 + 256);
    return writeICalendar(data, stamp, std::nullopt, [&](std::string_view piece) {
        text += piece;
        return true;
    }, tally, progress);
}
