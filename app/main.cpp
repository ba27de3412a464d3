#include "app/Windows.h"
#include "database/StartUp.h"
#include "platform/Desktop.h"
#include "platform/SingleInstance.h"
#include "reminder/BirthTable.h"
#include "reminder/MainUnit.h"
#include "store/DatabaseLoad.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    // The database file is read on the other core while Qt starts and the first window is made,
    // and the table of coming birthdays the first paint shows is made from it there.
    DatabaseReadAhead readAhead(databaseFilePath(), makeBirthTableAhead);
    QApplication app(argc, argv);
    setupApplication();
    // One copy per data folder: a later start brings this one to the front and ends.
    SingleInstance instance(QDir::currentPath());
    if (!instance.isFirst())
        return 0;
    instance.onSecondStart = [] { bringToFront(MainForm); };
    showFirstWindow();
    const int code = QApplication::exec();
    destroyWindows();
    return code;
}
