/*
 * Starts a program as a child process without a shell, with empty standard input, and collects
 * everything it writes to standard output and standard error through two pipes. It then waits for
 * the child and returns that output with its exit code. Pipe owns both ends of one close-on-exec
 * pipe, and each end is closed at most once. The parent closes its write ends right after the
 * fork, so end-of-file arrives once the child and its descendants are gone. In the child, a
 * failure to redirect, enter the folder, set the limit or exec ends it with code 127.
 */
#include "tests/support/RunProgram.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        // O_CLOEXEC keeps these ends out of the executed program. It keeps only the copies that
        // dup2 places on its standard streams, because dup2 clears that flag on the new
        // descriptor.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

// Writes the message and errno's text to standard error, which in the child is already the err
// pipe. _exit then leaves without running handlers or flushing buffers copied from the parent by
// the fork.
[[noreturn]] void failInChild(const char* what)
{
    const char* reason = std::strerror(errno);
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, what, std::strlen(what));
    ignored = ::write(STDERR_FILENO, reason, std::strlen(reason));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    ::_exit(127);
}

}  // namespace

ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& args, const ProgramStart& start)
{
    // Everything the child needs is made before the fork: after it, only plain system calls.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string dir = start.workingDir.string();

    Pipe out;
    Pipe err;
    const pid_t child = ::fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "cannot start " + program);
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(out.write, STDOUT_FILENO) < 0
            || ::dup2(err.write, STDERR_FILENO) < 0)
            ::_exit(127);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0)
            failInChild("cannot enter the working folder: ");
        if (start.fileSizeLimit) {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is changed; the hard limit read just above is written back as it
            // was.
            limit.rlim_cur = *start.fileSizeLimit;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                failInChild("cannot limit the file size: ");
        }
        ::execv(argv[0], argv.data());
        failInChild("cannot run the program: ");
    }
    // If the parent kept its own write ends open, the reads below would never see end-of-file and
    // the loop would not finish.
    out.closeWrite();
    err.closeWrite();

    // Both streams at once: a program that fills one pipe while the other is being waited on
    // would never end.
    ProgramOutput result;
    std::array<pollfd, 2> streams{pollfd{out.read, POLLIN, 0}, pollfd{err.read, POLLIN, 0}};
    std::array<std::string*, 2> into{&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(streams.data(), streams.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (size_t i = 0; i < streams.size(); ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(streams[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                streams[i].fd = -1;  // poll skips it from now on; the Pipe closes it
                --open;
            }
        }
    }

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1, for example one killed by SIGXFSZ for passing its
    // file-size limit.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
