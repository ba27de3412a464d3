#include "store/ICalendar.h"

extern "C" void kalvenaFormatICalendar(const DataTypeV2& data, std::time_t stamp, std::string& text)
{
    text = formatICalendar(data, stamp);
}
