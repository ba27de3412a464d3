#include "tools/Commands.h"

#include "reminder/BirthTable.h"
#include "reminder/RowTexts.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/FileIo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

constexpr char Usage[] = "Использование: kalvena-db list [--today ДД.ММ.ГГГГ] [ФАЙЛ]\n";

int usageError(const std::string& message)
{
    std::fprintf(stderr, "kalvena-db list: %s\n%s", message.c_str(), Usage);
    return 2;
}

bool writeOut(std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// cp1251ToUtf8 taken byte by byte once: a listing converts every name, and a table lookup per
// byte keeps that from costing more than the rest of the row.
class NameConverter {
public:
    NameConverter()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const std::string utf8 = cp1251ToUtf8(std::string_view(&c, 1));
            Utf8& u = utf8_[static_cast<size_t>(byte)];
            u.size = static_cast<uint8_t>(std::min(utf8.size(), sizeof u.bytes));
            std::copy_n(utf8.data(), u.size, u.bytes);
        }
    }

    void convert(std::string_view name, std::string& out) const
    {
        out.resize(name.size() * sizeof(Utf8::bytes));
        char* p = out.data();
        for (char c : name) {
            const Utf8& u = utf8_[static_cast<unsigned char>(c)];
            std::copy_n(u.bytes, sizeof u.bytes, p);
            p += u.size;
        }
        out.resize(static_cast<size_t>(p - out.data()));
    }

private:
    // Windows-1251 needs at most three UTF-8 bytes a character (the euro sign, U+FFFD).
    struct Utf8 {
        char bytes[3] = {};
        uint8_t size = 0;
    };
    std::array<Utf8, 256> utf8_;
};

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
    DataTypeV2 data;
    setDefaults(data);
    std::string bytes;
    if (const int error = readWholeFile(file, bytes); error == 0) {
        BaseRead(bytes, data);
        bytes = std::string();
    } else if (error != ENOENT) {
        std::fprintf(stderr, "kalvena-db list: не удалось прочитать файл «%s»: %s\n", file.c_str(),
                     systemErrorText(error).c_str());
        return 1;
    }

    const double day = today.value_or(todaySerial());
    // The rows are read once, so the table's order is enough: no copy of every name.
    std::vector<ComingBirthday> order;
    orderComingBirthdays(data, day, order);

    const NameConverter names;
    // Written in blocks: a hundred thousand rows would otherwise sit in memory whole.
    constexpr size_t BlockSize = 1 << 16;
    RowBuffer out;
    std::string name;
    BirthEntry entry;
    bool written = true;
    for (size_t k = 0; k < order.size(); ++k) {
        // The table's order visits the records at random; fetching a few rows ahead keeps the
        // listing from waiting on memory for every name.
        if (k + 16 < order.size()) {
            const size_t ahead = order[k + 16].Record;
            __builtin_prefetch(&data.Names[ahead]);
            __builtin_prefetch(&data.Dates[ahead]);
            __builtin_prefetch(&data.YearKnown[ahead]);
        }
        if (k + 8 < order.size())
            __builtin_prefetch(data.Names[order[k + 8].Record].data());
        // The texts take the name in UTF-8 apart from the entry, so its Name is left empty.
        const ComingBirthday& c = order[k];
        entry.BirthDate = data.Dates[c.Record];
        entry.YearKnown = data.YearKnown[c.Record] != 0;
        entry.Age = c.Age;
        entry.MonthsLeft = c.MonthsLeft;
        entry.DaysLeft = c.DaysLeft;

        names.convert(data.Names[c.Record], name);
        out.reserve(2 * name.size() + 3 * MaxRowTextBytes);
        out.put(name);
        out.put('\t');
        out.put(formatDateText(entry.BirthDate, entry.YearKnown));
        out.put('\t');
        writeAgeText(out, entry);
        out.put('\t');
        writeTimeLeftText(out, entry);
        out.put('\t');
        writeHintSentence(out, entry, name, day);
        out.put('\n');
        if (out.size() >= BlockSize) {
            written = writeOut(out.text());
            out.clear();
            if (!written)
                break;
        }
    }
    if (!written || !writeOut(out.text()) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "kalvena-db list: не удалось вывести список\n");
        return 1;
    }
    return 0;
}
