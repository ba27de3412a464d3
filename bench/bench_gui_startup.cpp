// The start-up as the user waits for it, in one process on the offscreen platform: from the
// reminder window's creation to its first paint done, beside a bare QWidget of the same size
// shown and painted; the other windows made after that; then opening the database window and
// ordering it by name.
#include "app/StartUp.h"
#include "app/Windows.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/DatabaseFile.h"
#include "windows/database/Setup.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainDesign.h"
#include "windows/reminder/MainUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include "People.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Set when the watched widget receives a paint event; by the time processEvents returns, its
// paint handler has run.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void waitForPaint(const PaintWatch& watch)
{
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Notes when the reminder window's list has first been painted: a posted event of high priority,
// which comes after the paint handler and before whatever the paint set going, such as the program
// making its other windows.
class FirstPaintClock : public QObject {
public:
    FirstPaintClock() { qApp->installEventFilter(this); }
    std::optional<std::chrono::steady_clock::time_point> painted;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != PaintedEvent)
            return QObject::event(event);
        painted = std::chrono::steady_clock::now();
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !posted_ && MainForm && watched == MainForm->PaintBox1) {
            posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(PaintedEvent), Qt::HighEventPriority);
        }
        return false;
    }

private:
    static constexpr QEvent::Type PaintedEvent = QEvent::User;
    bool posted_ = false;
};

// A program started, its first window shown and painted, as a test would have it: without the
// head start, the other windows made at once.
void startProgram()
{
    createFirstWindow();
    PaintWatch watch(MainForm->PaintBox1);
    centreOnScreen(MainForm);
    MainForm->show();
    waitForPaint(watch);
    createOtherWindows();
}

void endProgram()
{
    destroyWindows();
    flushDeletes();
}

// A folder holding a database of n people with the default settings and the default background
// picture, as a start in the data folder finds it.
class DataFolder {
public:
    explicit DataFolder(int n)
    {
        const std::string bytes = formatDatabase(reminderPeople(n, 20250315));
        QFile file(QDir(dir_.path()).filePath(QString::fromLatin1(DatabaseFileName)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        QFile::copy(QString::fromUtf8(KALVENA_BACKGROUND), QDir(dir_.path()).filePath(u"Фон.jpg"_s));
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    ~DataFolder() { QDir::setCurrent(previous_); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

void BM_BareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto* window = new QWidget;
        window->setFixedSize(MainDesign::ClientWidth, MainDesign::ClientHeight);
        PaintWatch watch(window);
        window->show();
        waitForPaint(watch);
        state.PauseTiming();
        delete window;
        flushDeletes();
        state.ResumeTiming();
    }
}

// The program's start as main() makes it, once the application is there: the database file read
// and the first table made on another thread from the start, the reminder window made, its picture
// loaded, shown and its list first painted.
void BM_StartUp(benchmark::State& state)
{
    DataFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FirstPaintClock clock;
        showFirstWindow(startReading(databaseFilePath()));
        while (!clock.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        state.SetIterationTime(std::chrono::duration<double>(*clock.painted - start).count());
        endProgram();
    }
}

// What follows the first paint: the seven other windows made.
void BM_OtherWindows(benchmark::State& state)
{
    DataFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        createFirstWindow();
        PaintWatch watch(MainForm->PaintBox1);
        MainForm->show();
        waitForPaint(watch);
        state.ResumeTiming();
        createOtherWindows();
        state.PauseTiming();
        endProgram();
        state.ResumeTiming();
    }
}

// From the reminder window's Enter to the database grid painted, in a program just started.
void BM_OpenDatabaseWindow(benchmark::State& state)
{
    DataFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        startProgram();
        PaintWatch watch(BaseForm->StringGrid1->viewport());
        state.ResumeTiming();

        MainForm->SpeedButton1Click();
        waitForPaint(watch);

        state.PauseTiming();
        endProgram();
        state.ResumeTiming();
    }
}

// "По имени" (F5) in the open database window, the grid painted again after it.
void BM_OrderByName(benchmark::State& state)
{
    DataFolder folder(static_cast<int>(state.range(0)));
    createWindows();
    MainForm->show();
    MainForm->SpeedButton1Click();
    const DataTypeV2 loaded = BaseData;
    for (auto _ : state) {
        state.PauseTiming();
        BaseData = loaded;
        BaseForm->CellsWrite();
        flushDeletes();
        PaintWatch watch(BaseForm->StringGrid1->viewport());
        state.ResumeTiming();

        BaseForm->N6Click();
        waitForPaint(watch);
    }
    destroyWindows();
    flushDeletes();
}

}  // namespace

BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StartUp)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OtherWindows)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenDatabaseWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OrderByName)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication();
    // A box would wait for a click; the benchmark only needs the windows.
    setErrorBoxHandler([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
