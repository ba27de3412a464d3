// The program's own start, up to the first paint of the reminder window, then the end: what a
// user waits for, measured as a whole program (bench/first-window.sh). With --bare, a bare
// QWidget of the same size shown and painted instead, for comparison; with --bare-text, the same
// with one line of text on it, which costs the fonts' start every window with text pays.
// When KALVENA_LAUNCHED_NS holds the launch time (CLOCK_REALTIME nanoseconds), the time from
// the launch to the first paint is written to standard output, in milliseconds.
#include "app/Windows.h"
#include "platform/Desktop.h"
#include "reminder/Controls.h"
#include "reminder/MainDesign.h"
#include "reminder/MainUnit.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The time from the launch to now, when the launch time was given.
void reportFirstPaint()
{
    const char* launched = std::getenv("KALVENA_LAUNCHED_NS");
    if (!launched)
        return;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long nanoseconds = now.tv_sec * 1'000'000'000LL + now.tv_nsec - std::atoll(launched);
    std::printf("first paint %.1f ms\n", static_cast<double>(nanoseconds) / 1e6);
    std::fflush(stdout);
}

// Ends the program once the first paint of the watched widget is done. The report is a posted
// event of high priority: it comes before whatever else the paint set going, such as the program
// making its other windows.
class QuitAfterPaint : public QObject {
public:
    explicit QuitAfterPaint(std::function<bool(QObject*)> watched) : watched_(std::move(watched))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != ReportEvent)
            return QObject::event(event);
        reportFirstPaint();
        QCoreApplication::quit();
        return true;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_ && watched_(object)) {
            painted_ = true;
            // The paint handler runs after this filter: the report waits for it.
            QCoreApplication::postEvent(this, new QEvent(ReportEvent), Qt::HighEventPriority);
        }
        return false;
    }

private:
    static constexpr QEvent::Type ReportEvent = QEvent::User;
    std::function<bool(QObject*)> watched_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool withText = argc > 1 && std::strcmp(argv[1], "--bare-text") == 0;
    if (withText || (argc > 1 && std::strcmp(argv[1], "--bare") == 0)) {
        QWidget window;
        window.setFixedSize(MainDesign::ClientWidth, MainDesign::ClientHeight);
        if (withText)
            (new QLabel(u"Сегодня день рождения"_s, &window))->move(10, 10);
        QuitAfterPaint quit([&window](QObject* object) { return object == &window; });
        window.show();
        return QApplication::exec();
    }

    setupApplication();
    QuitAfterPaint quit([](QObject* object) { return MainForm && object == MainForm->PaintBox1; });
    showFirstWindow();
    const int code = QApplication::exec();
    destroyWindows();
    return code;
}
