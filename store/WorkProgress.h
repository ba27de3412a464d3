#pragma once

#include <atomic>
#include <cstdint>

// How far a long piece of work (reading a contacts file, writing a calendar) has come, and
// whether the user asked it to stop. The work updates it as it goes, on whatever thread it runs;
// a window reads it from its own thread to move a progress bar and sets cancelled to stop it.
struct WorkProgress {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> cancelled{false};

    bool stopping() const { return cancelled.load(std::memory_order_relaxed); }
};

// The work's own check, for work that may run without anyone watching: no progress, no stop.
inline bool stopping(const WorkProgress* progress)
{
    return progress && progress->stopping();
}

inline void advance(WorkProgress* progress, uint64_t done)
{
    if (progress)
        progress->done.store(done, std::memory_order_relaxed);
}
