#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseLoad.h"
#include "store/FileIo.h"
#include "store/OldBase.h"
#include "store/Ordering.h"
#include "tools/Commands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char HelpText[] =
    "kalvena-db — база данных Kalvena из командной строки.\n"
    "\n"
    "Использование:\n"
    "  kalvena-db resave [FILE]              прочитать базу и записать её заново\n"
    "  kalvena-db import-old OLDFILE [FILE]  добавить записи базы первой версии и сохранить\n"
    "  kalvena-db sort name|date [FILE]      упорядочить записи по имени или по дате и сохранить\n"
    "  kalvena-db show [FILE]                показать настройки и записи\n"
    "  kalvena-db list [--today DD.MM.YYYY] [FILE]\n"
    "                                        показать ближайшие дни рождения\n"
    "  kalvena-db import-vcard VCF [FILE]    добавить дни рождения из контактов vCard и сохранить\n"
    "  kalvena-db export-vcard [FILE]        вывести записи как контакты vCard 3.0\n"
    "  kalvena-db export-ics [--alarm-days N] [FILE]\n"
    "                                        вывести дни рождения как календарь iCalendar,\n"
    "                                        с напоминанием за N дней\n"
    "  kalvena-db --help                     эта справка\n"
    "\n"
    "FILE по умолчанию — «Kalvena Database v2.dat» в текущей папке. Если файла нет,\n"
    "берутся настройки, с которыми программа начинает без базы данных.\n";

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr char Tool[] = "kalvena-db";

int save(const std::string& path, const DataTypeV2& data)
{
    const Result written = BaseWrite(path, data);
    return written ? 0 : fail(Tool, written.message);
}

std::string showText(const DataTypeV2& data)
{
    std::string out;
    const auto field = [&](const char* name, const std::string& value) {
        out += name;
        out += ": ";
        out += value;
        out += '\n';
    };
    field("Count", std::to_string(data.Count));
    field("FontSize", std::to_string(data.FontSize));
    field("PanelStyle", std::to_string(data.PanelStyle));
    field("LineStyle", std::to_string(data.LineStyle));
    field("BackgroundMode", std::to_string(data.BackgroundMode));
    field("FadeSeconds", std::to_string(data.FadeSeconds));
    field("MusicDays", std::to_string(data.MusicDays));
    std::string colors;
    for (int i = 1; i <= 5; ++i)
        colors += (i > 1 ? " " : "") + std::to_string(data.Colors[i]);
    field("Colors", colors);
    field("BackgroundFile", cp1251ToUtf8(data.BackgroundFile));
    field("MusicFile", cp1251ToUtf8(data.MusicFile));
    for (int i = 1; i <= data.Count; ++i) {
        const auto k = static_cast<size_t>(i);
        out += std::to_string(i) + '\t' + cp1251ToUtf8(data.Names[k]) + '\t'
               + formatDateText(data.Dates[k], data.YearKnown[k] != 0) + '\n';
    }
    return out;
}

// The words after the command: the required ones, then at most one FILE.
std::optional<std::string> fileArgument(const std::vector<std::string>& args, size_t required, std::string& file)
{
    if (args.size() > required + 1)
        return "Лишний аргумент «" + args[required + 1] + "»";
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-')
            return "Неизвестный параметр «" + arg + "»";
    file = args.size() > required ? args[required] : std::string(DatabaseFileName);
    return std::nullopt;
}

int run(const std::string& command, const std::vector<std::string>& args)
{
    if (command == "list")
        return runList(args);
    if (const auto exchange = exchangeCommand(command))
        return exchange(args);

    size_t required = 0;
    if (command == "import-old" || command == "sort")
        required = 1;
    else if (command != "resave" && command != "show")
        return usageError(Tool, "Неизвестная команда «" + command + "»");
    if (args.size() < required)
        return usageError(Tool, command == "sort" ? "Не указан порядок: name или date" : "Не указан старый файл базы данных");
    std::string file;
    if (const auto problem = fileArgument(args, required, file))
        return usageError(Tool, *problem);
    if (command == "sort" && args[0] != "name" && args[0] != "date")
        return usageError(Tool, "Неизвестный порядок «" + args[0] + "», нужен name или date");

    // As the program starts: a missing file is an empty store with the default settings; one
    // that exists but cannot be read is refused, so that no save replaces what was not seen.
    DataTypeV2 data;
    if (const FileRead loaded = loadDatabase(file, data); loaded.state == FileState::Unreadable)
        return fail(Tool, loaded.result.message);

    if (command == "show")
        return writeOut(showText(data)) ? 0 : fail(Tool, "Не удалось вывести текст");
    if (command == "import-old") {
        const Result imported = OldBaseImport(args[0], data);
        if (!imported)
            return fail(Tool, imported.message);
    } else if (command == "sort") {
        if (args[0] == "name")
            sortByName(data);
        else
            sortByDate(data);
    }
    return save(file, data);
}

}  // namespace

int fail(const std::string& who, const std::string& message, int code)
{
    std::fprintf(stderr, "%s: %s\n", who.c_str(), message.c_str());
    return code;
}

int usageError(const std::string& who, const std::string& message)
{
    return fail(who, message + ". Справка: kalvena-db --help", ExitUsage);
}

bool writeOut(std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    if (argc < 2)
        return usageError(Tool, "Не указана команда");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help")
        return writeOut(HelpText) ? 0 : ExitFailure;
    return run(command, std::vector<std::string>(argv + 2, argv + argc));
}
