// Contacts and calendars of 100,000 people, the size the program must stay quick at: the calendar
// written an event at a time to a file (as the companion writes it) and into one text (as the
// window does before it saves), the contacts written, and a contacts file read. Each reports the
// peak memory of the whole process while it ran, the people's records included.
#include "store/ICalendar.h"
#include "store/VCard.h"

#include "People.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int People = 100'000;
constexpr std::time_t Stamp = 1797240600;  // 14.12.2026 09:30 UTC


// Linux keeps the peak resident memory as VmHWM and sets it back to the present when 5 is written
// to clear_refs: the peak of one benchmark, not of the whole run. What an earlier benchmark freed
// is given back to the system first, or it would count as present.
void resetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

fs::path benchFile(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("kalvena-bench-exchange-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder / name;
}

void BM_ICalendarStreamedToFile(benchmark::State& state)
{
    const DataTypeV2 data = benchPeople(static_cast<int>(state.range(0)));
    const std::string path = benchFile("birthdays.ics").string();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        state.ResumeTiming();
        CalendarTally tally;
        const bool written = writeICalendar(data, Stamp, std::nullopt, [&](std::string_view piece) {
            return std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
        }, tally);
        std::fclose(out);
        if (!written || tally.written != static_cast<size_t>(data.Count)) {
            state.SkipWithError("the calendar was not written");
            break;
        }
        peak = std::max(peak, peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    fs::remove_all(fs::path(path).parent_path());
}

void BM_ICalendarIntoText(benchmark::State& state)
{
    const DataTypeV2 data = benchPeople(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        state.ResumeTiming();
        std::string text;
        CalendarTally tally;
        formatICalendar(data, Stamp, std::nullopt, text, tally, nullptr);
        benchmark::DoNotOptimize(text.data());
        peak = std::max(peak, peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
}

void BM_formatVCards(benchmark::State& state)
{
    const DataTypeV2 data = benchPeople(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        state.ResumeTiming();
        benchmark::DoNotOptimize(formatVCards(data));
        peak = std::max(peak, peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
}

// A contacts file of range(0) people read into an empty database: the cards found, nothing added.
void BM_readContactsFile(benchmark::State& state)
{
    const std::string path = benchFile("contacts.vcf").string();
    {
        std::ofstream(path, std::ios::binary) << formatVCards(benchPeople(static_cast<int>(state.range(0))));
    }
    DataTypeV2 empty;
    setDefaults(empty);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        state.ResumeTiming();
        ContactsImport import;
        if (!readContactsFile(path, empty, import) || import.records.size() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("the contacts were not read");
            break;
        }
        peak = std::max(peak, peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
    fs::remove_all(fs::path(path).parent_path());
}

}  // namespace

BENCHMARK(BM_ICalendarStreamedToFile)->Arg(People)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ICalendarIntoText)->Arg(People)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_formatVCards)->Arg(People)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readContactsFile)->Arg(People)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
