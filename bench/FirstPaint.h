#pragma once

// Reports the time from the launch to the first paint of a watched widget, then ends the program:
// shared by the program's own first-window measure and its bare-window baseline.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>

// The time from the launch to now, when the launch time was given.
inline void reportFirstPaint()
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
