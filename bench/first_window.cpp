// The program's own start, up to the first paint of the reminder window, then the end: what a
// user waits for, measured as a whole program (bench/first-window.sh) beside kalvena-bare-window.
// When KALVENA_LAUNCHED_NS holds the launch time (CLOCK_REALTIME nanoseconds), the time from
// the launch to the first paint is written to standard output, in milliseconds.
#include "FirstPaint.h"
#include "app/StartUp.h"
#include "app/Windows.h"
#include "engine/BirthTable.h"
#include "platform/Desktop.h"
#include "store/DatabaseLoad.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainUnit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The database file is read on the other core while Qt starts and the first window is made,
    // and the table of coming birthdays the first paint shows is made from it there.
    DatabaseReadAhead readAhead(databaseFilePath(), makeBirthTableAhead);
    QApplication app(argc, argv);
    setupApplication();
    QuitAfterPaint quit([](QObject* object) { return MainForm && object == MainForm->PaintBox1; });
    showFirstWindow();
    const int code = QApplication::exec();
    destroyWindows();
    return code;
}
