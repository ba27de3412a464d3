/*
 * Provides the account and sync commands, which work on the address book settings kept in the
 * folder of a database file. Sync code is reached only through a shared module loaded at run time
 * from the program's lib folder and checked against this build's id; davFunction looks up each
 * entry point in it. runAccount shows or changes the stored settings, and can store a password
 * read from a file. runSync takes the folder lock, loads or starts the database, gets a password
 * and calls the module's sync. It then writes the database before handing the outcome to
 * applyDavSync. Password buffers are overwritten with zeros once they have been used.
 */
#include "tools/Commands.h"

#include "store/DatabaseFile.h"
#include "store/DavSync.h"
#include "store/FileRead.h"
#include "store/Result.h"

#include <charconv>
#include <string_view>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The module's file name inside the lib/kalvena folder next to the program's bin folder.
constexpr char ModuleFile[] = "kalvena-dav.so";

// Examples: "a/b.dat" gives "a", "b.dat" gives ".", "/b.dat" gives "/".
std::string folderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The sync module, beside the program as the windows find it: bin/../lib/kalvena. Loaded only by
// these commands, so that the others never pay for libcurl.
void* moduleFunction(const char* name, std::string& why)
{
    // The handle is cached for the whole process, so later calls only look up a symbol. After any
    // failure it stays null, and the next call tries the whole load again.
    static void* handle = nullptr;
    if (!handle) {
        std::string self(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
        if (length <= 0) {
            why = "Не удалось найти папку программы kalvena-db";
            return nullptr;
        }
        self.resize(static_cast<size_t>(length));
        // For example, /usr/bin/kalvena-db gives /usr/bin/../lib/kalvena/kalvena-dav.so.
        const std::string path = self.substr(0, self.rfind('/')) + "/../lib/kalvena/" + ModuleFile;
        struct stat st {};
        // Only a regular file is handed to the loader: a FIFO would hang it.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            why = "Не найден модуль синхронизации " + inQuotes(path) + ": программа установлена не полностью";
            return nullptr;
        }
        void* loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded) {
            // The loader's own reason goes to standard error before the caller reports why.
            std::fprintf(stderr, "%s\n", ::dlerror());
            why = "Не удалось загрузить модуль синхронизации " + inQuotes(path);
            return nullptr;
        }
        // A module left from another build may take its arguments otherwise: it is not called.
        const auto* id = static_cast<const char*>(::dlsym(loaded, "kalvenaBuildId"));
        // A missing kalvenaBuildId symbol is rejected just as a different id is.
        if (!id || std::string_view(id) != KALVENA_BUILD_ID) {
            ::dlclose(loaded);
            why = "Не удалось загрузить модуль синхронизации " + inQuotes(path)
                  + ": он повреждён или собран не для этой программы";
            return nullptr;
        }
        handle = loaded;
    }
    void* function = ::dlsym(handle, name);
    if (!function)
        why = std::string("В модуле синхронизации нет функции ") + name;
    return function;
}

// Casts the looked-up symbol to the pointer type of the declared module function. A null result
// passes through, with why already set.
template <typename Function>
Function* davFunction(const char* name, std::string& why)
{
    return reinterpret_cast<Function*>(moduleFunction(name, why));
}

// The first line of a password file, without its line end: the file's name is on the command
// line, the password never is.
std::optional<std::string> passwordFromFile(const std::string& path, std::string& why)
{
    std::string bytes;
    const FileRead read = readWholeFile(path, 4096, bytes);
    if (!read.read()) {
        why = read.state == FileState::Missing ? "Нет файла пароля " + inQuotes(path) : read.result.message;
        return std::nullopt;
    }
    // Stops at the first CR or LF, so "secret\r\n" gives "secret". A file with no line end is
    // taken whole.
    const size_t end = bytes.find_first_of("\r\n");
    std::string password = bytes.substr(0, end);
    // The read buffer is overwritten with zeros before returning, so only the returned copy keeps
    // the password.
    std::fill(bytes.begin(), bytes.end(), '\0');
    if (password.empty()) {
        why = "Файл пароля " + inQuotes(path) + " пуст";
        return std::nullopt;
    }
    return password;
}

std::string accountText(const DavAccount& account)
{
    std::string text;
    // Empty URLs print as "not set". An alarmDays below zero prints as "no", for example -1; 3
    // prints as "3 days before".
    text += "Адресная книга: " + (account.addressBookUrl.empty() ? std::string("не указана") : account.addressBookUrl) + "\n";
    text += "Пользователь: " + account.userName + "\n";
    text += "Календарь: " + (account.calendarUrl.empty() ? std::string("не указан") : account.calendarUrl) + "\n";
    text += std::string("Синхронизировать при запуске: ") + (account.syncAtStart ? "да" : "нет") + "\n";
    text += "Напоминание в календаре: "
            + (account.alarmDays < 0 ? std::string("нет") : "за " + std::to_string(account.alarmDays) + " дн.") + "\n";
    return text;
}

int runAccount(const std::vector<std::string>& args)
{
    std::optional<std::string> book, user, calendar, atStart, alarm, passwordFile;
    CommandWords words;
    if (const auto problem = parseCommandWords(args, 0,
                                               {{"--address-book", &book},
                                                {"--user", &user},
                                                {"--calendar", &calendar},
                                                {"--sync-at-start", &atStart},
                                                {"--alarm-days", &alarm},
                                                {"--password-file", &passwordFile}},
                                               {}, words))
        return usageError(*problem);
    // Account settings are kept per folder, the one that holds the database file, whether it is
    // given or the default.
    const std::string folder = folderOf(words.file());
    DavAccount account;
    if (const Result read = readDavAccount(folder, account); !read)
        return fail(read.message);
    // With no option, the stored settings are printed; nothing is locked or written.
    if (!book && !user && !calendar && !atStart && !alarm && !passwordFile)
        return writeOut(accountText(account)) ? 0 : fail("Не удалось вывести текст");

    if (atStart && *atStart != "yes" && *atStart != "no")
        return usageError("После --sync-at-start нужно yes или no");
    if (alarm) {
        int days = -1;
        const char* last = alarm->data() + alarm->size();
        const auto [end, error] = std::from_chars(alarm->data(), last, days);
        // An empty value turns the alarm off (-1). "30" is taken as 30, while "400", "-1" and "3x"
        // are refused, the last because parsing stops before the end.
        if (!alarm->empty() && (error != std::errc() || end != last || days < 0 || days > 365))
            return usageError("Число дней " + inQuotes(*alarm) + " должно быть от 0 до 365");
        account.alarmDays = alarm->empty() ? -1 : days;
    }
    if (book)
        account.addressBookUrl = *book;
    if (user)
        account.userName = *user;
    if (calendar)
        account.calendarUrl = *calendar;
    if (atStart)
        account.syncAtStart = *atStart == "yes";

    std::string why;
    // All values are checked before the lock is taken: first the options, then both URLs by the
    // module. A refused value therefore writes nothing.
    const auto usable = davFunction<decltype(kalvenaDavUsableUrl)>("kalvenaDavUsableUrl", why);
    if (!usable)
        return fail(why);
    Result result;
    // An empty URL is skipped, so a calendar that is not set is not checked.
    for (const std::string* url : {&account.addressBookUrl, &account.calendarUrl})
        if (!url->empty() && !usable(*url, result))
            return fail(result.message);

    // The lock is released when runAccount returns, by FolderLock's destructor.
    FolderLock lock;
    if (const auto held = lock.take(words.file()))
        return fail(*held);
    if (passwordFile) {
        // The address book and user may come from the stored settings as well as from this call's
        // options.
        if (account.addressBookUrl.empty() || account.userName.empty())
            return usageError("Пароль хранится для адресной книги и пользователя: укажите --address-book и --user");
        std::optional<std::string> password = passwordFromFile(*passwordFile, why);
        if (!password)
            return fail(why);
        const auto store = davFunction<decltype(kalvenaDavStorePassword)>("kalvenaDavStorePassword", why);
        const bool stored = store && store(account, *password, result);
        // The password is wiped before the results are checked, so every path below leaves it
        // zeroed.
        std::fill(password->begin(), password->end(), '\0');
        if (!store)
            return fail(why);
        if (!stored)
            return fail(result.message);
    }
    if (const Result written = writeDavAccount(folder, account); !written)
        return fail(written.message);
    return writeOut(accountText(account)) ? 0 : fail("Не удалось вывести текст");
}

int runSync(const std::vector<std::string>& args)
{
    std::optional<std::string> passwordFile;
    CommandWords words;
    if (const auto problem = parseCommandWords(args, 0, {{"--password-file", &passwordFile}}, {}, words))
        return usageError(*problem);
    const std::string& file = words.file();
    const std::string folder = folderOf(file);
    DavAccount account;
    if (const Result read = readDavAccount(folder, account); !read)
        return fail(read.message);
    // Sync cannot run until the account command has stored an address book URL.
    if (account.addressBookUrl.empty())
        return fail("Адресная книга не настроена: kalvena-db account --address-book URL --user ИМЯ");

    FolderLock lock;
    // The lock is taken before loading, so no other writer can change the file between this load
    // and the saves below.
    if (const auto held = lock.take(file))
        return fail(*held);
    DataTypeV2 data;
    bool created = false;
    // A missing database starts from defaults and sets created. Only an unreadable file ends the
    // command here.
    if (const std::optional<int> failed = loadOrStartNew(file, data, created))
        return *failed;

    std::string why;
    std::string password;
    Result result;
    if (passwordFile) {
        std::optional<std::string> read = passwordFromFile(*passwordFile, why);
        if (!read)
            return fail(why);
        password = std::move(*read);
    } else {
        // With no password file, the module looks up the password it stored for this account.
        const auto lookUp = davFunction<decltype(kalvenaDavReadPassword)>("kalvenaDavReadPassword", why);
        if (!lookUp)
            return fail(why);
        if (!lookUp(account, password, result))
            return fail(result.message);
    }
    const auto sync = davFunction<decltype(kalvenaDavSync)>("kalvenaDavSync", why);
    if (!sync)
        return fail(why);
    DavSyncOutcome outcome;
    const bool synced = sync(folder, account, password, data, outcome, result, nullptr);
    // The password is wiped right after the sync, whether it succeeded or not.
    std::fill(password.begin(), password.end(), '\0');
    if (!synced)
        return fail(result.message);

    // The database is written before the sync's own file: should the second write fail, the next
    // sync finds the records already there and makes no doubles of them.
    const std::string report = davReportText(outcome.report) + "\n";
    {
        // Only the records are replaced from the outcome. The other fields keep the values loaded
        // before the sync.
        DataTypeV2 saved = data;
        saved.Count = outcome.records.Count;
        saved.Names = outcome.records.Names;
        saved.Dates = outcome.records.Dates;
        saved.YearKnown = outcome.records.YearKnown;
        if (const Result written = BaseWrite(file, saved); !written)
            return fail(written.message);
    }
    // The outcome is moved here, which is why its report text was built before this call.
    if (!applyDavSync(data, folder, std::move(outcome), result))
        return fail(result.message);
    // When the database was new, the note about it comes before the sync report.
    return writeOut((created ? newDatabaseNote(file) : std::string()) + report) ? 0 : fail("Не удалось вывести текст");
}

}  // namespace

// Unknown names give null, so the caller can try other command tables.
CommandRunner davCommand(const std::string& name)
{
    if (name == "account")
        return runAccount;
    if (name == "sync")
        return runSync;
    return nullptr;
}
