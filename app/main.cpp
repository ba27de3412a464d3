#include "database/Windows.h"
#include "platform/Desktop.h"
#include "reminder/MainUnit.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setupApplication();
    createWindows();

    const QRect screen = MainForm->screen()->availableGeometry();
    MainForm->move(screen.center() - QPoint(MainForm->width() / 2, MainForm->height() / 2));
    MainForm->show();
    const int code = QApplication::exec();
    destroyWindows();
    return code;
}
