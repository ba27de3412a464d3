// The baseline of bench/first-window.sh: a program of Qt Widgets alone that shows a bare QWidget of
// the reminder window's size and ends after its first paint. With --text, the window holds one line
// of text, which costs the fonts' start every window with text pays. When KALVENA_LAUNCHED_NS holds
// the launch time (CLOCK_REALTIME nanoseconds), the time from the launch to the first paint is
// written to standard output, in milliseconds. With --stay it keeps running after the paint, as the
// program does, for bench/launch-to-screen.sh, which watches its window reach the X server and
// then ends it.
#include "FirstPaint.h"
#include "windows/reminder/MainDesign.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(MainDesign::ClientWidth, MainDesign::ClientHeight);
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0)
            (new QLabel(u"Сегодня день рождения"_s, &window))->move(10, 10);
        else if (std::strcmp(argv[i], "--stay") == 0)
            stay = true;
    }
    std::optional<QuitAfterPaint> quit;
    if (!stay)
        quit.emplace([&window](QObject* object) { return object == &window; });
    window.show();
    return QApplication::exec();
}
