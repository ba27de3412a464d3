#include "tools/Commands.h"

#include "store/BaseData.h"
#include "store/DatabaseLoad.h"
#include "store/Result.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

std::optional<std::string> parseCommandWords(const std::vector<std::string>& args, size_t required,
                                             const std::vector<CommandOption>& options, std::string_view missing,
                                             CommandWords& out)
{
    out.words.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 1 && arg[0] == '-') {
            const auto option = std::find_if(options.begin(), options.end(), [&](const CommandOption& o) { return o.first == arg; });
            if (option == options.end())
                return "Неизвестный параметр " + inQuotes(arg);
            if (i + 1 == args.size())
                return "После " + arg + " нужно значение";
            *option->second = args[++i];
            continue;
        }
        if (out.words.size() == required + 1)
            return "Лишний аргумент " + inQuotes(arg);
        out.words.push_back(arg);
    }
    if (out.words.size() < required)
        return std::string(missing);
    if (out.words.size() == required)
        out.words.emplace_back(DatabaseFileName);
    return std::nullopt;
}

std::optional<int> loadExisting(const std::string& file, DataTypeV2& data)
{
    const FileRead loaded = loadDatabase(file, data);
    if (loaded.read())
        return std::nullopt;
    return fail(loaded.result.message);
}

std::optional<int> loadOrStartNew(const std::string& file, DataTypeV2& data, bool& created)
{
    const FileRead loaded = loadDatabase(file, data);
    created = loaded.state == FileState::Missing;
    if (loaded.state == FileState::Unreadable)
        return fail(loaded.result.message);
    return std::nullopt;
}

std::string newDatabaseNote(const std::string& file)
{
    return "Файла " + inQuotes(file) + " не было: записана новая база данных\n";
}

namespace {

// The program's lock file in a folder, as its one-copy guard names it.
constexpr char LockFileName[] = ".Kalvena.lock";

std::string folderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string programOf(pid_t pid)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target.data(), target.size());
    if (length <= 0)
        return {};
    target.resize(static_cast<size_t>(length));
    constexpr std::string_view Deleted = " (deleted)";
    if (target.ends_with(Deleted))
        target.resize(target.size() - Deleted.size());
    return baseName(target);
}

struct LockHolder {
    pid_t pid = 0;
    std::string program;
};

// Who holds the lock file at path, as the lock file of the program's guard says it (its process id,
// its program, the machine: one line each); nothing when the lock is left over from a copy that is
// gone, the way the guard itself judges it.
std::optional<LockHolder> liveHolder(const std::string& path)
{
    std::ifstream in(path);
    std::string pidLine, program, host;
    std::getline(in, pidLine);
    std::getline(in, program);
    std::getline(in, host);
    if (!in && pidLine.empty())
        return LockHolder{};  // being written at this moment: held
    pid_t pid = 0;
    try {
        pid = static_cast<pid_t>(std::stol(pidLine));
    } catch (...) {
        return std::nullopt;
    }
    if (pid <= 0)
        return std::nullopt;
    if (!host.empty() && host != hostName())
        return LockHolder{pid, baseName(program)};  // another machine's copy: nothing to ask of it
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return std::nullopt;
    // A process id taken over by another program after a crash is no holder either.
    const std::string running = programOf(pid);
    if (!running.empty() && !program.empty() && running != baseName(program))
        return std::nullopt;
    return LockHolder{pid, baseName(program)};
}

std::string fileContents(const char* path)
{
    return firstLine(path);
}

}  // namespace

FolderLock::~FolderLock()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
}

std::optional<std::string> FolderLock::take(const std::string& databaseFile)
{
    std::string folder = folderOf(databaseFile);
    path_ = folder + "/" + LockFileName;
    for (int attempt = 0; attempt < 2; ++attempt) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            (void)::flock(fd_, LOCK_EX | LOCK_NB);
            // The same lines the program's guard writes, so that it sees a live holder in turn.
            const std::string contents = std::to_string(::getpid()) + "\n" + programOf(::getpid()) + "\n" + hostName() + "\n"
                                         + fileContents("/etc/machine-id") + "\n" + fileContents("/proc/sys/kernel/random/boot_id") + "\n";
            if (::write(fd_, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
                ::unlink(path_.c_str());
                ::close(fd_);
                fd_ = -1;
                return "Не удалось записать файл " + inQuotes(path_);
            }
            return std::nullopt;
        }
        // A folder where no lock can be made (missing, read-only) allows no save either: the save
        // then says why, naming the database file.
        if (errno != EEXIST)
            return std::nullopt;
        const std::optional<LockHolder> holder = liveHolder(path_);
        if (holder) {
            // The folder as the user knows it, not as "." or a path relative to somewhere.
            if (char* full = ::realpath(folder.c_str(), nullptr)) {
                folder = full;
                std::free(full);
            }
            if (holder->program == "kalvena-db")
                return "База данных в папке " + inQuotes(folder) + " сейчас изменяется другой командой kalvena-db (процесс "
                       + std::to_string(holder->pid) + "); попробуйте ещё раз, когда она закончит";
            return "В папке " + inQuotes(folder) + " запущена программа Kalvena"
                   + (holder->pid > 0 ? " (процесс " + std::to_string(holder->pid) + ")" : std::string())
                   + ": она запишет свою копию базы данных при выходе. Закройте программу и повторите команду";
        }
        // Left by a copy that is gone: taken over, as the program's guard does.
        ::unlink(path_.c_str());
    }
    return "Не удалось занять файл " + inQuotes(path_);
}
