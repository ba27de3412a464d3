#include "platform/HelperProcess.h"

#include "store/MapAhead.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// What the child does between fork() and exec(). The program has threads, so only calls that are
// safe in a forked child of such a program are made here: no allocation, no lock, no Qt.
[[noreturn]] void becomeHelper(int input, int output, const char* path, char* const* arguments, const rlimit* limits)
{
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0)
        ::_exit(127);
    // Nothing the program has open (its database, sockets, the other end of these pipes) is the
    // helper's business.
    ::close_range(3, ~0U, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGXCPU, &standard, nullptr);
    ::sigaction(SIGPIPE, &standard, nullptr);
    // A helper left behind by a program that died would otherwise run on until its time limit.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::setrlimit(RLIMIT_CPU, &limits[0]) != 0 || ::setrlimit(RLIMIT_CORE, &limits[2]) != 0)
        ::_exit(127);
    if (limits[1].rlim_cur != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &limits[1]) != 0)
        ::_exit(127);
    ::execv(path, arguments);
    ::_exit(127);
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Reads what is there of the helper's output; false at its end or on an error.
bool readSome(int fd, std::string& output, size_t limit)
{
    const size_t filled = output.size();
    // A byte past the limit tells output that is over it. Each read brings at most a pipe's worth, so
    // a piece at a time is filled, within the room made ready; past it the string grows by doubling.
    const size_t spare = output.capacity() - filled;
    const size_t piece = spare > 0 ? std::min(spare, size_t(1) << 20) : std::max(filled, size_t(1) << 16);
    const size_t room = std::min(limit + 1, filled + piece);
    output.resize(room);
    const ssize_t got = ::read(fd, output.data() + filled, room - filled);
    const int error = errno;
    output.resize(filled + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0)
        return error == EAGAIN || error == EINTR;
    return got > 0;
}

}  // namespace

HelperRun runHelper(const QString& program, const char* argument, std::string_view input, const HelperLimits& limits)
{
    HelperRun run;
    const Clock::time_point deadline = Clock::now() + limits.wallTime;
    const QByteArray path = QFile::encodeName(program);
    char* const arguments[] = {const_cast<char*>(path.constData()), const_cast<char*>(argument), nullptr};
    const rlim_t cpu = static_cast<rlim_t>(std::max(limits.cpuSeconds, 1));
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves terabytes of address space at start.
    const rlim_t space = RLIM_INFINITY;
#else
    const rlim_t space = limits.addressSpace > 0 ? static_cast<rlim_t>(limits.addressSpace) : RLIM_INFINITY;
#endif
    // The soft limit of processor time sends SIGXCPU, which ends it; the hard one a second later,
    // SIGKILL. No core file is left behind by a helper that crashes on a damaged file.
    const rlimit childLimits[3] = {{cpu, cpu + 1}, {space, space}, {0, 0}};

    // The input goes through a socket rather than a pipe: writing to a helper that has died then
    // fails with EPIPE (MSG_NOSIGNAL) instead of raising SIGPIPE, which would end the program.
    int in[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
        run.code = errno;
        return run;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.code = errno;
        ::close(in[0]);
        ::close(in[1]);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        becomeHelper(in[1], out[1], path.constData(), arguments, childLimits);
    const int forkError = errno;
    ::close(in[1]);
    ::close(out[1]);
    int toHelper = in[0];
    const int fromHelper = out[0];
    if (pid < 0) {
        run.code = forkError;
        ::close(toHelper);
        ::close(fromHelper);
        return run;
    }
    ::fcntl(toHelper, F_SETFL, O_NONBLOCK);
    ::fcntl(fromHelper, F_SETFL, O_NONBLOCK);
    // A picture of megabytes comes through in fewer turns.
    ::fcntl(fromHelper, F_SETPIPE_SZ, 1 << 20);

    size_t written = 0;
    const auto finishInput = [&] {
        if (toHelper >= 0)
            ::close(toHelper);
        toHelper = -1;
    };
    if (input.empty())
        finishInput();
    if (limits.expectedOutput > 0)
        reserveMappedAhead(run.output, std::min(limits.expectedOutput, limits.maxOutput) + 1);
    bool killed = false;
    for (bool outputOpen = true; outputOpen;) {
        const int wait = millisecondsUntil(deadline);
        if (wait == 0) {
            run.end = HelperRun::End::TimedOut;
            killed = true;
            break;
        }
        pollfd watched[2] = {{fromHelper, POLLIN, 0}, {toHelper, POLLOUT, 0}};
        const int ready = ::poll(watched, toHelper >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR) {
            run.end = HelperRun::End::NotStarted;
            run.code = errno;
            killed = true;
            break;
        }
        if (ready <= 0)
            continue;
        if (watched[0].revents != 0) {
            outputOpen = readSome(fromHelper, run.output, limits.maxOutput);
            if (run.output.size() > limits.maxOutput) {
                run.end = HelperRun::End::TooMuchOutput;
                killed = true;
                break;
            }
        }
        if (toHelper >= 0 && watched[1].revents != 0) {
            const size_t piece = std::min<size_t>(input.size() - written, size_t(1) << 20);
            const ssize_t sent = ::send(toHelper, input.data() + written, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0)
                written += static_cast<size_t>(sent);
            // A helper that stopped reading has its answer ready or is ending.
            if (written == input.size() || (sent < 0 && errno != EAGAIN && errno != EINTR))
                finishInput();
        }
    }
    finishInput();
    ::close(fromHelper);

    // Its output has ended; it may still linger, or loop on with its output closed.
    int status = 0;
    for (;;) {
        if (killed)
            ::kill(pid, SIGKILL);
        const pid_t ended = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (ended == 0) {
            if (millisecondsUntil(deadline) == 0) {
                run.end = HelperRun::End::TimedOut;
                killed = true;
            } else {
                ::poll(nullptr, 0, 1);
            }
        }
    }
    if (killed)
        return run;
    if (status != -1 && WIFEXITED(status)) {
        run.end = WEXITSTATUS(status) == 127 ? HelperRun::End::NotStarted : HelperRun::End::Exited;
        run.code = WEXITSTATUS(status) == 127 ? ENOEXEC : WEXITSTATUS(status);
    } else if (status != -1 && WIFSIGNALED(status)) {
        run.end = HelperRun::End::Signalled;
        run.code = WTERMSIG(status);
    } else {
        run.end = HelperRun::End::NotStarted;
        run.code = ECHILD;
    }
    return run;
}
