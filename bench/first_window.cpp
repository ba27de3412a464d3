// The program's own start, up to the first paint of the reminder window, then the end: what a
// user waits for, measured as a whole program (bench/first-window.sh). With --bare, a bare
// QWidget of the same size shown and painted instead, for comparison.
#include "app/Windows.h"
#include "platform/Desktop.h"
#include "reminder/Controls.h"
#include "reminder/MainUnit.h"

#include <QApplication>
#include <cstring>

namespace {

// Ends the program once the watched widget's first paint is done.
class QuitAfterPaint : public QObject {
public:
    explicit QuitAfterPaint(QWidget* widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        QWidget window;
        window.setFixedSize(700, 293);
        QuitAfterPaint quit(&window);
        window.show();
        return QApplication::exec();
    }

    setupApplication();
    createWindows();
    centreOnScreen(MainForm);
    QuitAfterPaint quit(MainForm->PaintBox1);
    MainForm->show();
    const int code = QApplication::exec();
    destroyWindows();
    return code;
}
