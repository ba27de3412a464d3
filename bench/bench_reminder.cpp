#include "engine/BirthTable.h"
#include "engine/RowTexts.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/DatabaseFile.h"
#include "tools/Listing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

// A store of n people born 1930..2020, some with a time of day, some without a known year;
// names are Windows-1251 like "Иванов Пётр 123".
DataTypeV2 makeStore(int n)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = n;
    resizeRecords(data);
    std::mt19937 random(20250315);
    const double first = dateToSerial(std::chrono::year{1930} / 1 / 1);
    const double last = dateToSerial(std::chrono::year{2020} / 12 / 31);
    std::uniform_int_distribution<int> day(static_cast<int>(first), static_cast<int>(last));
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 1; i <= n; ++i) {
        data.Names.set(i, "\xC8\xE2\xE0\xED\xEE\xE2 \xCF\xB8\xF2\xF0 " + std::to_string(i));
        data.Dates[i] = day(random) + (percent(random) < 30 ? percent(random) / 100.0 : 0.0);
        data.YearKnown[i] = percent(random) < 90 ? 1 : 0;
    }
    return data;
}

const double Today = dateToSerial(std::chrono::year{2025} / 3 / 15);

void BM_BuildBirthArray(benchmark::State& state)
{
    const DataTypeV2 data = makeStore(static_cast<int>(state.range(0)));
    std::vector<BirthEntry> table;
    for (auto _ : state) {
        buildBirthArray(data, Today, table);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildBirthArray)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the start-up makes for the first paint instead: the top page only (seven rows at the
// usual font size).
void BM_BuildFirstRows(benchmark::State& state)
{
    const DataTypeV2 data = makeStore(static_cast<int>(state.range(0)));
    std::vector<BirthEntry> table;
    for (auto _ : state) {
        buildFirstRows(data, Today, 7, table);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildFirstRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a mouse move costs beyond the rebuild: one sentence.
void BM_HintSentence(benchmark::State& state)
{
    const DataTypeV2 data = makeStore(1000);
    std::vector<BirthEntry> table;
    buildBirthArray(data, Today, table);
    size_t i = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hintSentence(data, table[i], Today));
        i = i % 1000 + 1;
    }
}
BENCHMARK(BM_HintSentence);

// The companion's listing of a file of n people, from its bytes to the text handed on: parse,
// table, rows. The process around it and the reading of the file are measured against
// birthday by compare-birthday.sh.
void BM_WriteListing(benchmark::State& state)
{
    const std::string bytes = formatDatabase(makeStore(static_cast<int>(state.range(0))));
    size_t written = 0;
    for (auto _ : state) {
        writeListing(bytes, Today, [&](std::string_view block) {
            written += block.size();
            return true;
        });
    }
    benchmark::DoNotOptimize(written);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteListing)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
