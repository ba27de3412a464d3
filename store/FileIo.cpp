#include "store/FileIo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string_view>
#include <vector>

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(done));
    }
    return true;
}

// The file a save goes to: a symbolic link is followed to the file it names, however many links
// lead there, so the link stays a link and its target (in a synced folder, say) gets the data.
// A link to a file that does not exist yet names the file to create. Returns 0 or an errno.
int followLinks(std::string& path)
{
    // The kernel's own limit on links in a row: a loop of links is an error, never a link to
    // write over.
    constexpr int MaxLinks = 40;
    for (int hop = 0; hop < MaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return errno;
        if (length == 0 || static_cast<size_t>(length) >= target.size())
            return EIO;  // the link changed while it was read; the save is tried again by the user
        target.resize(static_cast<size_t>(length));
        const size_t slash = path.rfind('/');
        if (target.front() != '/' && slash != std::string::npos)
            target.insert(0, path, 0, slash + 1);
        path = std::move(target);
    }
    return ELOOP;
}

// Whether name is a temporary file of a save of base ("." base "." pid "-" serial ".tmp") that no
// running save holds: its process is gone (or is this one, whose saves run one at a time), and
// nobody holds the lock every save keeps on its temporary file while it writes.
bool isAbandonedTemporary(int dir, const char* name, const std::string& base)
{
    const std::string_view text(name);
    const std::string prefix = "." + base + ".";
    constexpr std::string_view suffix = ".tmp";
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
        return false;
    const std::string_view middle = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    const size_t dash = middle.find('-');
    if (dash == std::string_view::npos)
        return false;
    const std::string_view serial = middle.substr(dash + 1);
    if (serial.empty() || serial.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
    if (error != std::errc() || end != middle.data() + dash || pid <= 0)
        return false;
    if (pid != ::getpid() && !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
        return false;
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool free = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A save killed part-way leaves its temporary file; the next save of the same file takes such
// leftovers away, so that they do not pile up beside the database.
void removeAbandonedTemporaries(const std::string& folder, const std::string& base)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return;
    }
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(listing))
        if (isAbandonedTemporary(dir, entry->d_name, base))
            abandoned.emplace_back(entry->d_name);
    for (const std::string& name : abandoned)
        (void)::unlinkat(dir, name.c_str(), 0);
    ::closedir(listing);
}

Result writeFailure(const std::string& path, int error)
{
    return Result::failure("Не удалось записать файл " + inQuotes(path) + ": " + systemErrorText(error));
}

}  // namespace

Result replaceFile(const std::string& named, std::string_view bytes)
{
    // The temporary file must lie beside the file it replaces: rename works within one file system.
    std::string path = named;
    if (const int error = followLinks(path); error != 0)
        return writeFailure(named, error);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string tempStem = (slash == std::string::npos ? std::string() : folder) + "." + base + "."
                                 + std::to_string(::getpid()) + "-";

    // O_EXCL with a fresh name never reuses a file someone else holds open; the mode 0666
    // goes through the umask like any new file of the user.
    static unsigned serial = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = tempStem + std::to_string(++serial) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return writeFailure(named, errno);
    // Held while the file is written: a save in another process that sweeps leftovers sees that
    // this one is in use.
    (void)::flock(fd, LOCK_EX);

    // A user who made the database private keeps it private after the save.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);

    int error = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return writeFailure(named, error);
    }

    // The rename itself reaches the disk only with the folder; the new file is already in
    // place, so a failure here changes nothing the user could act on.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    removeAbandonedTemporaries(folder, base);
    return Result::success();
}

void ignoreFileSizeSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

std::string systemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return "нет такого файла или папки";
    case EACCES:
    case EPERM:
        return "доступ запрещён";
    case EISDIR:
        return "это папка, а не файл";
    case ENOTDIR:
        return "часть пути не является папкой";
    case ENOSPC:
        return "на диске нет места";
    case EDQUOT:
        return "превышена дисковая квота";
    case EROFS:
        return "файловая система доступна только для чтения";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case EIO:
        return "ошибка ввода-вывода";
    case EFBIG:
        return "файл превышает допустимый размер";
    case ELOOP:
        return "слишком много символических ссылок";
    default:
        return std::strerror(error);
    }
}
