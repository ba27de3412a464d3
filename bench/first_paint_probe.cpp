// Linked with the program's own main() into kalvena-first-window, which bench/first-window.sh
// measures as a whole program: as soon as the application is made, it arranges for the program to
// end after the reminder window's first paint and, when KALVENA_LAUNCHED_NS holds the launch time
// (CLOCK_REALTIME nanoseconds), to write the time from the launch to that paint, in milliseconds.
#include "FirstPaint.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainUnit.h"

#include <QCoreApplication>

namespace {

void quitAfterFirstPaint()
{
    auto* quit = new QuitAfterPaint([](QObject* object) { return MainForm && object == MainForm->PaintBox1; });
    quit->setParent(qApp);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(quitAfterFirstPaint)
