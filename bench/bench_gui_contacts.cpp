// The database window while it imports a million contacts and exports a million people as
// contacts and as a calendar, on the offscreen platform: how long the whole command takes, and
// the longest the window's thread was busy meanwhile, which is the longest a key press or a paint
// had to wait.
#include "app/Windows.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/DatabaseFile.h"
#include "store/VCard.h"
#include "windows/database/ContactsExchange.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include "People.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// The made-up people, without a background picture to load.
DataTypeV2 people(int n, unsigned seed)
{
    DataTypeV2 data = reminderPeople(n, seed);
    data.BackgroundMode = 0;
    return data;
}

void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A data folder with a database of databasePeople, the program started in it and its database
// window open.
class OpenWindow {
public:
    explicit OpenWindow(int databasePeople)
    {
        writeBytes(path(QString::fromLatin1(DatabaseFileName)), formatDatabase(people(databasePeople, 1)));
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        createWindows();
        MainForm->show();
        MainForm->SpeedButton1Click();
        QCoreApplication::processEvents();
    }
    ~OpenWindow()
    {
        destroyWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(previous_);
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    ContactsExchange* exchange() const { return BaseForm->findChild<ContactsExchange*>(); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The window's thread while a command runs, between two ticks of a 10 ms timer: the longest gap,
// less the 10 ms, which on a busy machine also counts the time the thread waited for a processor;
// and the most processor time the thread took, which does not.
struct Busy {
    double longestGapMs = 0;
    double longestCpuMs = 0;
};

Busy watchUntilEnd(ContactsExchange* exchange)
{
    Busy busy;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double lastCpu = threadCpuMs();
    const auto measure = [&] {
        const qint64 now = clock.elapsed();
        const double cpu = threadCpuMs();
        busy.longestGapMs = std::max(busy.longestGapMs, static_cast<double>(now - last - 10));
        busy.longestCpuMs = std::max(busy.longestCpuMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, measure);
    tick.start(10);
    while (exchange->busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The report or the error is shown by the last step: its paint counts too.
    QCoreApplication::processEvents();
    measure();
    return busy;
}

void report(benchmark::State& state, const Busy& busy)
{
    state.counters["longest_gap_ms"] = busy.longestGapMs;
    state.counters["longest_cpu_ms"] = busy.longestCpuMs;
}

void closeReports()
{
    for (QMessageBox* box : BaseForm->findChildren<QMessageBox*>())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ImportContacts(benchmark::State& state)
{
    OpenWindow window(1000);
    const QString file = window.path(u"contacts.vcf"_s);
    writeBytes(file, formatVCards(people(static_cast<int>(state.range(0)), 2)));
    const DataTypeV2 before = BaseData;
    Busy longest;
    for (auto _ : state) {
        window.exchange()->importContacts(file);
        const Busy busy = watchUntilEnd(window.exchange());
        longest = {std::max(longest.longestGapMs, busy.longestGapMs), std::max(longest.longestCpuMs, busy.longestCpuMs)};
        state.PauseTiming();
        if (BaseData.Count != before.Count + state.range(0))
            state.SkipWithError("the contacts were not added");
        closeReports();
        BaseData = before;
        BaseForm->showAppendedRecords();
        state.ResumeTiming();
    }
    report(state, longest);
}

template <void (ContactsExchange::*Export)(const QString&)>
void BM_Export(benchmark::State& state)
{
    OpenWindow window(static_cast<int>(state.range(0)));
    const QString file = window.path(u"out"_s);
    Busy longest;
    for (auto _ : state) {
        (window.exchange()->*Export)(file);
        const Busy busy = watchUntilEnd(window.exchange());
        longest = {std::max(longest.longestGapMs, busy.longestGapMs), std::max(longest.longestCpuMs, busy.longestCpuMs)};
        state.PauseTiming();
        if (!QFile::exists(file))
            state.SkipWithError("the file was not written");
        closeReports();
        QFile::remove(file);
        state.ResumeTiming();
    }
    report(state, longest);
}

void BM_ExportContacts(benchmark::State& state)
{
    BM_Export<&ContactsExchange::exportContacts>(state);
}

void BM_ExportCalendar(benchmark::State& state)
{
    BM_Export<&ContactsExchange::exportCalendar>(state);
}

}  // namespace

BENCHMARK(BM_ImportContacts)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportContacts)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportCalendar)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication();
    setErrorBoxHandler([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
