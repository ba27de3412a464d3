/*
 * Runs the `list` command: it reads the database bytes, takes the day from `--today` or the clock,
 * and streams the listing to stdout. A missing or unreadable file, or a failed write, becomes an
 * error exit.
 */
#include "tools/Commands.h"

#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "store/DatabaseLoad.h"
#include "store/Result.h"
#include "tools/Listing.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

int runList(const std::vector<std::string>& args)
{
    std::optional<std::string> todayText;
    CommandWords words;
    if (const auto problem = parseCommandWords(args, 0, {{"--today", &todayText}}, {}, words))
        return usageError(*problem);
    std::optional<double> today;
    if (todayText) {
        // `parseDateText` gives nothing for bad text; otherwise it gives the day serial that
        // `writeListing` counts from.
        today = parseDateText(*todayText);
        if (!today)
            return usageError("Неверная дата " + inQuotes(*todayText) + ", нужна дата вида ДД.ММ.ГГГГ");
    }

    // A file that is not there or cannot be read is an error: an empty listing would look done.
    std::string bytes;
    if (const FileRead loaded = readDatabaseBytes(words.file(), bytes); !loaded.read())
        return fail(loaded.result.message);

    // The bytes are moved in, because `writeListing` takes them over as room for the names.
    const bool listed = writeListing(std::move(bytes), today ? *today : todaySerial(), writeOut);
    if (!listed || std::fflush(stdout) != 0)
        return fail("Не удалось вывести список");
    return 0;
}
