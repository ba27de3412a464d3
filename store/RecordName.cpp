/*
 * Blanks out line-break bytes in place, keeping the name's length unchanged.
 */
#include "store/RecordName.h"

#include <algorithm>

void blankOutLineBreaks(std::string& name)
{
    // 26 is below 0x80, so it matches whether char is signed or not.
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n' || c == '\x1A'; }, ' ');
}
