/*
 * Runs the command-line tool: `main` answers the help words, and `run` tries `list`, then the
 * exchange commands, then the dav commands. Anything left must be resave, import-old, sort or
 * show. `show` only reads the database. The other three take the folder lock, load the database
 * (only sort insists that it already exists), change it and write it back. Messages go to stderr
 * through `note`. Usage errors exit with 2, and other failures return the code given to `fail`.
 */
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/FileIo.h"
#include "store/OldBase.h"
#include "store/Ordering.h"
#include "store/Result.h"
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
    "  kalvena-db account [--address-book URL] [--user ИМЯ] [--calendar URL]\n"
    "                     [--sync-at-start yes|no] [--alarm-days N] [--password-file PWFILE] [FILE]\n"
    "                                        показать или настроить адресную книгу (CardDAV) и\n"
    "                                        календарь (CalDAV); пароль из PWFILE сохраняется в\n"
    "                                        связке ключей рабочего стола\n"
    "  kalvena-db sync [--password-file PWFILE] [FILE]\n"
    "                                        взять дни рождения из адресной книги и сохранить,\n"
    "                                        записать их в календарь; пароль из связки ключей\n"
    "                                        или из первой строки PWFILE\n"
    "  kalvena-db --help                     эта справка\n"
    "\n"
    "FILE по умолчанию — «Kalvena Database v2.dat» в текущей папке. Команды, которые\n"
    "читают базу данных, сообщают об ошибке, если её нет; resave, import-old и\n"
    "import-vcard тогда создают новую с настройками по умолчанию. Команды, которые\n"
    "сохраняют базу данных, не работают, пока в её папке запущена программа Kalvena.\n";

// Returned when the help text cannot be written; `usageError` uses ExitUsage instead.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Prints the settings as "name: value" lines, then one tab-separated line per record with its
// number, its name converted from Windows-1251 to UTF-8, and its date text.
std::string showText(const DataTypeV2& data)
{
    std::string out;
    const auto field = [&](const char* name, const std::string& value) {
        out += name;
        out += ": ";
        out += value;
        out += '\n';
    };
    field("Записей", std::to_string(data.Count));
    field("Размер шрифта", std::to_string(data.FontSize));
    field("Вид панели", std::to_string(data.PanelStyle));
    field("Линии", std::to_string(data.LineStyle));
    field("Размещение фона", std::to_string(data.BackgroundMode));
    field("Затухание, секунд", std::to_string(data.FadeSeconds));
    field("Музыка за дней", std::to_string(data.MusicDays));
    std::string colors;
    // Colors are read at indexes 1 to 5 and joined by single spaces.
    for (int i = 1; i <= 5; ++i)
        colors += (i > 1 ? " " : "") + std::to_string(data.Colors[i]);
    field("Цвета", colors);
    field("Файл фона", cp1251ToUtf8(data.BackgroundFile));
    field("Музыкальный файл", cp1251ToUtf8(data.MusicFile));
    // Records are numbered from 1 to Count, and that number is also the first column.
    for (int i = 1; i <= data.Count; ++i) {
        const auto k = static_cast<size_t>(i);
        out += std::to_string(i) + '\t' + cp1251ToUtf8(data.Names[k]) + '\t'
               + formatDateText(data.Dates[k], data.YearKnown[k] != 0) + '\n';
    }
    return out;
}

int run(const std::string& command, const std::vector<std::string>& args)
{
    if (command == "list")
        return runList(args);
    if (const auto exchange = exchangeCommand(command))
        return exchange(args);
    if (const auto dav = davCommand(command))
        return dav(args);

    // `required` counts the words that must come before the optional FILE, and `missing` is the
    // message used when they are absent.
    size_t required = 0;
    std::string_view missing;
    if (command == "import-old") {
        required = 1;
        missing = "Не указан старый файл базы данных";
    } else if (command == "sort") {
        required = 1;
        missing = "Не указан порядок: name или date";
    } else if (command != "resave" && command != "show") {
        return usageError("Неизвестная команда " + inQuotes(command));
    }
    CommandWords words;
    if (const auto problem = parseCommandWords(args, required, {}, missing, words))
        return usageError(*problem);
    // `parseCommandWords` has already ensured that `args[0]` exists for sort.
    if (command == "sort" && args[0] != "name" && args[0] != "date")
        return usageError("Неизвестный порядок " + inQuotes(args[0]) + ", нужен name или date");
    const std::string& file = words.file();

    DataTypeV2 data;
    // Showing only reads, so it takes no lock.
    if (command == "show") {
        if (const std::optional<int> failed = loadExisting(file, data))
            return *failed;
        return writeOut(showText(data)) ? 0 : fail("Не удалось вывести текст");
    }

    // Every command past this point saves, so the lock is held from before the load until after
    // the write.
    FolderLock lock;
    if (const auto held = lock.take(file))
        return fail(*held);
    // Ordering needs records to order; resaving and importing into a file that is not there yet
    // make a new database with the start-up defaults, and say so.
    bool created = false;
    if (command == "sort") {
        if (const std::optional<int> failed = loadExisting(file, data))
            return *failed;
    } else if (const std::optional<int> failed = loadOrStartNew(file, data, created)) {
        return *failed;
    }
    if (command == "import-old") {
        if (const Result imported = OldBaseImport(args[0], data); !imported)
            return fail(imported.message);
    } else if (command == "sort") {
        if (args[0] == "name")
            sortByName(data);
        else
            sortByDate(data);
    }
    // All three commands end by writing the whole database back.
    if (const Result written = BaseWrite(file, data); !written)
        return fail(written.message);
    // The note comes only after the save has succeeded.
    if (created && !writeOut(newDatabaseNote(file)))
        return fail("Не удалось вывести текст");
    return 0;
}

}  // namespace

// `%.*s` with the size prints the view even when it has no terminating zero.
void note(std::string_view message)
{
    std::fprintf(stderr, "kalvena-db: %.*s\n", static_cast<int>(message.size()), message.data());
}

int fail(const std::string& message, int code)
{
    note(message);
    return code;
}

// Appends a pointer to the help text and makes the exit code 2.
int usageError(const std::string& message)
{
    return fail(message + ". Справка: kalvena-db --help", ExitUsage);
}

// True only when every byte is written and the flush succeeds, so a closed output shows up on the
// very call that fails.
bool writeOut(std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    if (argc < 2)
        return usageError("Не указана команда");
    const std::string command = argv[1];
    // Three spellings ask for help.
    if (command == "--help" || command == "-h" || command == "help")
        return writeOut(HelpText) ? 0 : ExitFailure;
    // The words after the command become `args`, so `args[0]` is the first word after it.
    return run(command, std::vector<std::string>(argv + 2, argv + argc));
}
