#include "store/FileRead.h"

#include "store/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileRead unreadable(const std::string& path, const std::string& reason)
{
    return {FileState::Unreadable, Result::failure("Не удалось прочитать файл " + inQuotes(path) + ": " + reason)};
}

std::string tooLarge(size_t size, size_t maxSize)
{
    return "файл слишком большой (" + std::to_string(size) + " байт, а можно не больше "
           + std::to_string(maxSize) + " байт, " + std::to_string(maxSize >> 20) + " МиБ)";
}

std::string notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return systemErrorText(EISDIR);
    if (S_ISFIFO(mode))
        return "это именованный канал, а не файл";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "это устройство, а не файл";
    return "это не обычный файл";
}

// Reads into bytes until the end of the file or until limit + 1 bytes are there, whichever comes
// first: the byte past the limit tells a file that grew beyond it while it was read.
int readUpTo(int fd, size_t sizeHint, size_t limit, std::string& bytes)
{
    const size_t cap = limit + 1;
    // The size is only a hint: a file that grew meanwhile is noticed by the byte asked for past it.
    size_t room = std::min(cap, sizeHint + 1);
    for (;;) {
        if (bytes.size() >= cap)
            return 0;
        if (room <= bytes.size())
            room = std::min(cap, bytes.size() + 65536);
        const size_t filled = bytes.size();
        bytes.resize(room);
        const ssize_t got = ::read(fd, bytes.data() + filled, room - filled);
        if (got < 0) {
            bytes.resize(filled);
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.resize(filled + static_cast<size_t>(got));
        if (got == 0)
            return 0;
    }
}

// Opens path when it is a regular file, and of at most limit bytes when refuseLarger; fd is then
// open and stated holds the size the file states.
FileRead openRegular(const std::string& path, size_t limit, bool refuseLarger, int& fd, size_t& stated)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return {FileState::Missing, Result::failure("Файл " + inQuotes(path) + " не найден")};
        return unreadable(path, systemErrorText(errno));
    }
    FileRead outcome;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        outcome = unreadable(path, systemErrorText(errno));
    else if (!S_ISREG(st.st_mode))
        outcome = unreadable(path, notAFile(st.st_mode));
    else if (refuseLarger && static_cast<uintmax_t>(st.st_size) > limit)
        outcome = unreadable(path, tooLarge(static_cast<size_t>(st.st_size), limit));
    if (!outcome.read()) {
        ::close(fd);
        fd = -1;
    }
    stated = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    return outcome;
}

FileRead readRegular(const std::string& path, size_t limit, bool refuseLarger, std::string& bytes)
{
    bytes.clear();
    int fd = -1;
    size_t stated = 0;
    FileRead outcome = openRegular(path, limit, refuseLarger, fd, stated);
    if (!outcome.read())
        return outcome;
    if (const int error = readUpTo(fd, std::min(stated, limit), limit, bytes); error != 0)
        outcome = unreadable(path, systemErrorText(error));
    else if (bytes.size() > limit && refuseLarger)
        outcome = unreadable(path, tooLarge(bytes.size(), limit));
    bytes.resize(std::min(bytes.size(), limit));
    ::close(fd);
    if (!outcome.read())
        bytes.clear();
    return outcome;
}

}  // namespace

FileRead readWholeFile(const std::string& path, size_t maxSize, std::string& bytes)
{
    return readRegular(path, maxSize, true, bytes);
}

FileRead readFileStart(const std::string& path, size_t limit, std::string& bytes)
{
    return readRegular(path, limit, false, bytes);
}

FileRead readFileInPieces(const std::string& path, size_t maxSize, size_t pieceSize, PieceTaker& taker)
{
    int fd = -1;
    size_t stated = 0;
    FileRead outcome = openRegular(path, maxSize, true, fd, stated);
    if (!outcome.read())
        return outcome;
    taker.begin(stated);
    // No bigger than the file: every byte of the buffer is memory touched.
    std::string buffer(std::clamp<size_t>(stated, 1, std::max<size_t>(pieceSize, 1)), '\0');
    size_t filled = 0;
    size_t total = 0;
    for (;;) {
        // A piece the taker left whole (a line longer than it) grows for the rest of its line.
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            outcome = unreadable(path, systemErrorText(errno));
            break;
        }
        total += static_cast<size_t>(got);
        // The file grew beyond the limit while it was read.
        if (total > maxSize) {
            outcome = unreadable(path, tooLarge(total, maxSize));
            break;
        }
        filled += static_cast<size_t>(got);
        const bool atEnd = got == 0;
        const size_t taken = taker.take(std::string_view(buffer.data(), filled), atEnd);
        if (atEnd)
            break;
        std::memmove(buffer.data(), buffer.data() + taken, filled - taken);
        filled -= taken;
    }
    ::close(fd);
    return outcome;
}
