#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

// Running a helper program of ours that works on what came from outside (a damaged file, say) with
// limits it cannot pass: whatever it does, the caller has its answer or its failure in bounded time
// and memory, and carries on.

struct HelperLimits
{
    // Killed when it has not ended by then, counted from the start.
    std::chrono::milliseconds wallTime{2000};
    // Its processor time (RLIMIT_CPU): past it the system ends it, even when the caller is gone.
    int cpuSeconds = 2;
    // Its address space (RLIMIT_AS), in bytes: past it, its allocations fail.
    size_t addressSpace = size_t(1) << 30;
    // Killed when it writes more than this.
    size_t maxOutput = size_t(1) << 20;
    // What it is expected to write, when known: the room is made ready at once rather than page by
    // page as the output comes, which for a picture of megabytes costs more than the copying.
    size_t expectedOutput = 0;
};

struct HelperRun
{
    enum class End
    {
        Exited,        // code is its exit status
        Signalled,     // code is the signal that ended it
        TimedOut,      // killed at limits.wallTime
        TooMuchOutput, // killed past limits.maxOutput
        NotStarted,    // code is the errno of what failed
    };

    End end = End::NotStarted;
    int code = 0;
    std::string output;
};

// Runs program with one argument, writes input to its standard input and takes its standard
// output; its standard error is the caller's. No other file of the caller's is open in it. The call
// waits for the end, no longer than limits.wallTime.
HelperRun runHelper(const QString& program, const char* argument, std::string_view input, const HelperLimits& limits);
