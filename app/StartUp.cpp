#include "app/StartUp.h"

#include "platform/ErrorBox.h"
#include "store/BaseData.h"
#include "store/Clock.h"
#include "store/DatabaseLoad.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QDir>

#include <system_error>
#include <utility>

using namespace Qt::StringLiterals;

StartData readStartData(const std::string& path)
{
    StartData start;
    start.outcome = loadDatabase(path, start.data);
    if (start.outcome.read()) {
        start.tableDay = todaySerial();
        buildBirthArray(start.data, start.tableDay, start.table);
    }
    return start;
}

std::future<StartData> startReading(std::string path)
{
    try {
        return std::async(std::launch::async, readStartData, path);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, readStartData, std::move(path));
    }
}

std::string databaseFilePath()
{
    return QDir::current().filePath(QString::fromLatin1(DatabaseFileName)).toStdString();
}

void runStartUp(StartData start)
{
    StartDir = QDir::currentPath().toStdString();
    FirstAccess = true;
    // The file was looked for in the folder the program started in; the message names it in full.
    const FileRead& loaded = start.outcome;
    BaseData = std::move(start.data);
    MainForm->takeFirstTable(std::move(start.table), start.tableDay);
    DatabaseUnreadable = loaded.state == FileState::Unreadable;
    // A file that exists is a database, readable or not: the import of the first version's file
    // is offered only when there is none.
    if (loaded.state != FileState::Missing)
        FirstAccess = false;
    if (loaded.read()) {
        MainForm->applyWindowColor(BaseData.Colors[5]);
    } else if (DatabaseUnreadable) {
        // The user's file stays as it is; this run goes on with the defaults.
        showErrorBox(QString::fromStdString(loaded.result.message) + u". "_s + QString::fromUtf8(UnreadableDatabaseNote));
    }

    switch (BaseData.PanelStyle) {
    case 1: TSettingsForm::RadioButton1Click(); break;
    case 2: TSettingsForm::RadioButton2Click(); break;
    case 3: TSettingsForm::RadioButton3Click(); break;
    case 4: TSettingsForm::RadioButton4Click(); break;
    default: break;
    }

    if (BaseData.BackgroundMode > 0) {
        if (const Result loaded = MainForm->loadBackground(); !loaded) {
            // A picture that cannot be shown ends the start-up here; the program carries on
            // without it.
            showErrorBox(loaded);
            return;
        }
    }
    MainForm->applyBackgroundMode(BaseData.BackgroundMode);

    if (BaseData.Count == 0)
        MainForm->Hint = u"Для начала работы кликните мышью или нажмите Enter"_s;
}
