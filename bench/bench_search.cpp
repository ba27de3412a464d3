// The search dialog's matching over 100,000 records: a part of the name, a range of days.
#include "store/RecordSearch.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RecordCount = 100'000;

// Names built from a few Russian syllables in mixed case (Windows-1251), one date a day apart.
const DataTypeV2& records()
{
    // The store is made on the first call only, and every later call from either benchmark returns
    // that same store.
    static const DataTypeV2 data = [] {
        const char* syllables[] = {"\xC0\xED", "\xED\xE0", "\xCC\xE0", "\xF0\xE8", "\xE2\xE0\xED", "\xEE\xEB\xE5\xE3"};
        DataTypeV2 d;
        setDefaults(d);
        d.Count = RecordCount;
        resizeRecords(d);
        for (int i = 1; i <= RecordCount; ++i) {
            std::string name;
            // Syllables are picked by the base-6 digits of i, lowest first, and then by syllable 0
            // once k reaches 0, until the name has at least 12 bytes. For example, i = 7 gives
            // syllables 1, 1, 0, 0, 0, 0, which is 12 bytes.
            for (int k = i; name.size() < 12; k /= 6)
                name += syllables[k % 6];
            d.Names.set(static_cast<size_t>(i), name + ' ' + std::to_string(i));
            // The whole days run from 10000 to 39999 and repeat every 30,000 records.
            d.Dates[static_cast<size_t>(i)] = 10000 + i % 30000 + 0.9002295949;
            // Every fourth record has no known year.
            d.YearKnown[static_cast<size_t>(i)] = i % 4 != 0;
        }
        return d;
    }();
    return data;
}

void BM_findRecordsByName(benchmark::State& state)
{
    const SearchCriteria criteria{.byName = true, .namePart = "ан"};
    for (auto _ : state)
        benchmark::DoNotOptimize(findRecords(records(), criteria).size());
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

void BM_findRecordsByDay(benchmark::State& state)
{
    // Only the stored days 37682 to 37711 fall in this range. Below 100,000, i % 30000 reaches
    // each of them three times, so 90 records match.
    const SearchCriteria criteria{.byName = false, .namePart = "", .byDate = true, .from = 37681.93, .to = 37711.93};
    for (auto _ : state)
        benchmark::DoNotOptimize(findRecords(records(), criteria).size());
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

}  // namespace

BENCHMARK(BM_findRecordsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_findRecordsByDay)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
