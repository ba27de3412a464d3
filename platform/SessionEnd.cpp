#include "platform/SessionEnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
std::function<void()> savedAtEnd;
bool endedNormally = false;
bool saving = false;

void writeSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // A full pipe already holds a signal to act on: nothing is lost when this one is dropped.
    if (::write(signalPipe[1], &byte, 1) < 0) {
    }
    errno = saved;
}

void save()
{
    // A save that ends in exit() (the display lost while writing) must not start another.
    if (saving || !savedAtEnd)
        return;
    saving = true;
    savedAtEnd();
    saving = false;
}

void saveBeforeExit()
{
    if (!endedNormally)
        save();
}

}  // namespace

void saveAtSessionEnd(QObject* context, std::function<void()> saveData)
{
    savedAtEnd = std::move(saveData);
    endedNormally = false;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(saveBeforeExit);
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            signalPipe[0] = signalPipe[1] = -1;
    }
    if (signalPipe[0] >= 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
            char bytes[16];
            while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            save();
            endedNormally = true;
            // Not quit(): that asks every window to close first, and a window with an open
            // dialog refuses, so a logout would wait for ever. exit() leaves every event loop,
            // a dialog's included.
            QCoreApplication::exit(0);
        });
        struct sigaction action {};
        action.sa_handler = writeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int number : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(number, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, context, [](QSessionManager&) { save(); });
}

void sessionEndedNormally()
{
    endedNormally = true;
}
