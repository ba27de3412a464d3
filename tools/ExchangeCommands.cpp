#include "tools/Commands.h"

#include "store/Clock.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseLoad.h"
#include "store/ICalendar.h"
#include "store/VCard.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// The words after the command: the options it knows (name -> where its value goes), then the
// positional words, of which it takes between required and required + 1 (the database file).
std::optional<std::string> parseWords(const std::vector<std::string>& args, size_t required,
                                      const std::vector<std::pair<std::string, std::optional<std::string>*>>& options,
                                      std::vector<std::string>& words)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 1 && arg[0] == '-') {
            const auto option = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.first == arg; });
            if (option == options.end())
                return "Неизвестный параметр «" + arg + "»";
            if (i + 1 == args.size())
                return "После " + arg + " нужно значение";
            *option->second = args[++i];
            continue;
        }
        if (words.size() == required + 1)
            return "Лишний аргумент «" + arg + "»";
        words.push_back(arg);
    }
    if (words.size() < required)
        return std::string("Не указан файл контактов");
    if (words.size() == required)
        words.emplace_back(DatabaseFileName);
    return std::nullopt;
}

int importVCard(const std::vector<std::string>& args)
{
    const std::string name = "import-vcard";
    std::vector<std::string> words;
    if (const auto problem = parseWords(args, 1, {}, words))
        return usageError(name, *problem);
    const std::string& contacts = words[0];
    const std::string& file = words[1];

    DataTypeV2 data;
    if (const FileRead loaded = loadDatabase(file, data); loaded.state == FileState::Unreadable)
        return fail(name, loaded.result.message);
    ImportTally tally;
    if (const Result imported = importVCardFile(contacts, data, tally); !imported)
        return fail(name, imported.message);
    if (const Result written = BaseWrite(file, data); !written)
        return fail(name, written.message);
    return writeOut(importReport(tally)) ? 0 : fail(name, "Не удалось вывести текст");
}

int exportVCard(const std::vector<std::string>& args)
{
    const std::string name = "export-vcard";
    std::vector<std::string> words;
    if (const auto problem = parseWords(args, 0, {}, words))
        return usageError(name, *problem);
    DataTypeV2 data;
    if (const FileRead loaded = loadDatabase(words[0], data); loaded.state == FileState::Unreadable)
        return fail(name, loaded.result.message);
    return writeOut(formatVCards(data)) ? 0 : fail(name, "Не удалось вывести текст");
}

int exportIcs(const std::vector<std::string>& args)
{
    const std::string name = "export-ics";
    std::vector<std::string> words;
    std::optional<std::string> alarmText;
    if (const auto problem = parseWords(args, 0, {{"--alarm-days", &alarmText}}, words))
        return usageError(name, *problem);
    std::optional<int> alarmDays;
    if (alarmText) {
        int days = -1;
        const char* last = alarmText->data() + alarmText->size();
        const auto [end, error] = std::from_chars(alarmText->data(), last, days);
        if (error != std::errc() || end != last || days < 0 || days > MaxAlarmDays)
            return usageError(name, "Число дней «" + *alarmText + "» должно быть от 0 до " + std::to_string(MaxAlarmDays));
        alarmDays = days;
    }
    DataTypeV2 data;
    if (const FileRead loaded = loadDatabase(words[0], data); loaded.state == FileState::Unreadable)
        return fail(name, loaded.result.message);
    // The calendar goes out an event at a time, gathered into pieces of some kilobytes: a
    // database of a million records is never a calendar in memory.
    std::string pending;
    const auto flush = [&] {
        const bool written = writeOut(pending);
        pending.clear();
        return written;
    };
    CalendarTally tally;
    const bool written = writeICalendar(data, nowUtc(), alarmDays, [&](std::string_view piece) {
        pending += piece;
        return pending.size() < 65536 || flush();
    }, tally);
    if (!written || !flush())
        return fail(name, "Не удалось вывести текст");
    // What was left out is said beside the calendar, not in it.
    const std::string notes = calendarNotes(tally);
    for (size_t from = 0, to; from < notes.size(); from = to + 1) {
        to = notes.find('\n', from);
        std::fprintf(stderr, "%s: %s\n", name.c_str(), notes.substr(from, to - from).c_str());
    }
    return 0;
}

}  // namespace

CommandRunner exchangeCommand(const std::string& name)
{
    if (name == "import-vcard")
        return importVCard;
    if (name == "export-vcard")
        return exportVCard;
    if (name == "export-ics")
        return exportIcs;
    return nullptr;
}
