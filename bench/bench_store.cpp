// Reading and writing a database of 100,000 records, the size the program must stay quick at.
#include "store/DatabaseFile.h"
#include "store/DatabaseLoad.h"

#include "People.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int RecordCount = 100'000;

DataTypeV2 makeDatabase()
{
    return benchPeople(RecordCount);
}

fs::path benchFolder()
{
    // The process id in the name keeps runs made at the same time apart. Creating folders that
    // already exist does nothing, so later calls return the same folder.
    const fs::path folder = fs::temp_directory_path() / ("kalvena-bench-store-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder;
}

void BM_BaseRead(benchmark::State& state)
{
    // The bytes are formatted once, outside the loop, so only parsing from memory is timed.
    const std::string bytes = formatDatabase(makeDatabase());
    for (auto _ : state) {
        DataTypeV2 data;
        BaseRead(bytes, data);
        benchmark::DoNotOptimize(data.Count);
    }
    // Throughput is the formatted size times the number of rounds.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_loadDatabase(benchmark::State& state)
{
    const std::string path = (benchFolder() / "read.dat").string();
    // The file is written once, before the loop, so only loading is timed.
    if (!BaseWrite(path, makeDatabase())) {
        state.SkipWithError("could not write the file");
        return;
    }
    for (auto _ : state) {
        DataTypeV2 data;
        benchmark::DoNotOptimize(loadDatabase(path, data).state);
    }
    // benchFolder() gives the same path again for this process, so this removes the file written
    // above.
    fs::remove_all(benchFolder());
}

void BM_formatDatabase(benchmark::State& state)
{
    const DataTypeV2 data = makeDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(formatDatabase(data));
}

void BM_BaseWrite(benchmark::State& state)
{
    const DataTypeV2 data = makeDatabase();
    const std::string path = (benchFolder() / "write.dat").string();
    for (auto _ : state) {
        // Each round writes to the same path. A failed write stops the loop and marks the run as
        // an error.
        if (!BaseWrite(path, data)) {
            state.SkipWithError("could not write the file");
            break;
        }
    }
    fs::remove_all(benchFolder());
}

}  // namespace

BENCHMARK(BM_BaseRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_loadDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_formatDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
