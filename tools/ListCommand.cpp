#include "tools/Commands.h"

#include "tools/Listing.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "store/DatabaseLoad.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr char Usage[] = "Использование: kalvena-db list [--today ДД.ММ.ГГГГ] [ФАЙЛ]\n";

int usageError(const std::string& message)
{
    std::fprintf(stderr, "kalvena-db list: %s\n%s", message.c_str(), Usage);
    return 2;
}

}  // namespace

int runList(const std::vector<std::string>& args)
{
    std::optional<double> today;
    std::optional<std::string> path;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--today") {
            if (i + 1 == args.size())
                return usageError("после --today нужна дата вида ДД.ММ.ГГГГ");
            today = parseDateText(args[++i]);
            if (!today)
                return usageError("неверная дата «" + args[i] + "», нужна дата вида ДД.ММ.ГГГГ");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("неизвестный параметр «" + arg + "»");
        } else if (path) {
            return usageError("можно указать только один файл, лишний: «" + arg + "»");
        } else {
            path = arg;
        }
    }

    // As the program starts: a missing file is an empty store with the default settings, as in
    // every command of the companion; a file that exists but cannot be read is an error.
    const std::string file = path.value_or(DatabaseFileName);
    std::string bytes;
    if (const FileRead loaded = readDatabaseBytes(file, bytes); loaded.state == FileState::Unreadable) {
        std::fprintf(stderr, "kalvena-db list: %s\n", loaded.result.message.c_str());
        return 1;
    }

    const bool listed = writeListing(std::move(bytes), today ? *today : todaySerial(), writeOut);
    if (!listed || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "kalvena-db list: не удалось вывести список\n");
        return 1;
    }
    return 0;
}
