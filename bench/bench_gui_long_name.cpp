// A page of the reminder, its hint and a grid row when one name is 50 MB: what each paint and
// each mouse move over the rows costs. Runs on Qt's offscreen platform.
#include "engine/RowTexts.h"
#include "platform/Desktop.h"
#include "platform/NameText.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "windows/reminder/MainUnit.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const double Today = dateToSerial(std::chrono::year{2025} / 3 / 15);
constexpr size_t LongName = 50u << 20;

// Ten people born on the days after today; the first has the long name.
void fillStore()
{
    setDefaults(BaseData);
    BaseData.Count = 10;
    resizeRecords(BaseData);
    for (int i = 1; i <= 10; ++i) {
        BaseData.Names.set(i, "Person " + std::to_string(i));
        BaseData.Dates[i] = dateToSerial(std::chrono::year{1980 + i} / 3 / (16 + i));
        BaseData.YearKnown[i] = 1;
    }
    BaseData.Names.set(1, std::string(LongName, 'W'));
}

void BM_DrawPageWithLongName(benchmark::State& state)
{
    QImage surface(700, 230, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&surface);
        MainForm->FontCount();
        MainForm->BirthArrayPrepare();
        MainForm->BackRefresh(painter);
    }
}
BENCHMARK(BM_DrawPageWithLongName)->Unit(benchmark::kMillisecond);

// A mouse move over the row: the table rebuilt and the sentence composed.
void BM_HintOverLongName(benchmark::State& state)
{
    for (auto _ : state) {
        MainForm->BirthArrayPrepare();
        benchmark::DoNotOptimize(hoverHint(BaseData, MainForm->BirthArray, 1, Today));
    }
}
BENCHMARK(BM_HintOverLongName)->Unit(benchmark::kMillisecond);

void BM_GridRowWithLongName(benchmark::State& state)
{
    QTableWidget grid(1, 2);
    grid.resize(305, 337);
    QImage surface(grid.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        grid.setItem(0, 0, new QTableWidgetItem(shownNameText(BaseData.Names[1])));
        grid.render(&surface);
    }
}
BENCHMARK(BM_GridRowWithLongName)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication();
    setFixedNow(Today + 0.5);
    fillStore();
    new TMainForm;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete MainForm;
    return 0;
}
