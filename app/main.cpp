#include "app/DataFolder.h"
#include "app/StartUp.h"
#include "app/Windows.h"
#include "platform/Desktop.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "windows/reminder/MainUnit.h"

#include <QApplication>
#include <QDir>

#include <future>
#include <utility>

int main(int argc, char** argv)
{
    // Started from the menu: into the data folder first, where the database file is read.
    enterDataFolder(argc, argv);
    // The database file is read on the other core while Qt starts and the first window is made,
    // and the table of coming birthdays the first paint shows is made from it there.
    std::future<StartData> ahead = startReading(databaseFilePath());
    choosePlatform();
    QApplication app(argc, argv);
    setupApplication();
    // One copy per data folder: a later start brings this one to the front and ends.
    SingleInstance instance(QDir::currentPath());
    if (!instance.isFirst())
        return 0;
    instance.onSecondStart = [] { bringToFront(MainForm); };
    showFirstWindow(std::move(ahead));
    // A logout, a shutdown or a lost display still saves what the close would have saved.
    saveAtSessionEnd(&app, [] {
        if (!MainForm)
            return;
        if (const Result saved = MainForm->saveDatabase(); !saved)
            qWarning("%s", saved.message.c_str());
    });
    const int code = QApplication::exec();
    sessionEndedNormally();
    destroyWindows();
    return code;
}
