// Any bytes as a first-version database, as they come and padded to the full record size, so
// that short inputs reach the record fields as well. What is imported must survive a save and the
// next start's read: every record in its place with its name, flag and date.
#include "store/Calendar.h"
#include "store/DatabaseFile.h"
#include "store/OldBase.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkAppend(std::string_view bytes)
{
    DataTypeV2 data;
    setDefaults(data);
    const bool appended = appendOldRecords(bytes, data);
    if (appended != (bytes.size() >= OldBaseSize))
        std::abort();
    if (!appended) {
        if (data.Count != 0 || !data.Names.empty())
            std::abort();
        return;
    }
    if (data.Count < 0 || data.Count > 500)
        std::abort();
    if (data.Count > 0 && (data.Names.size() != static_cast<size_t>(data.Count) + 1
                           || data.Dates.size() != data.Names.size() || data.YearKnown.size() != data.Names.size()))
        std::abort();
    for (int i = 1; i <= data.Count; ++i) {
        const std::string_view name = data.Names[static_cast<size_t>(i)];
        if (name.size() > 255 || name.find('\0') != std::string_view::npos || !data.YearKnown[static_cast<size_t>(i)])
            std::abort();
    }

    const std::string written = formatDatabase(data);
    DataTypeV2 reread;
    BaseRead(written, reread);
    if (reread.Count != data.Count)
        std::abort();
    for (size_t i = 1; i <= static_cast<size_t>(data.Count); ++i) {
        if (reread.Names[i] != data.Names[i] || reread.YearKnown[i] != data.YearKnown[i])
            std::abort();
        // A date is kept to the 15 digits of its field: what the old file's raw bytes hold
        // beyond the calendar (or no number at all) was stored as 0 when it came in, as the file
        // would read it back, so every record reads back as the window showed it.
        const double date = data.Dates[i];
        if (!isCalendarSerial(date) || formatDateField(reread.Dates[i]) != formatDateField(date))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(bytes), size);
    checkAppend(raw);
    std::string padded(raw);
    padded.resize(std::max(size, OldBaseSize), '\0');
    checkAppend(padded);
    return 0;
}
