#include "app/StartUp.h"

#include "engine/RowMetrics.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "platform/NameText.h"
#include "platform/PictureLoader.h"
#include "store/BaseData.h"
#include "store/Clock.h"
#include "store/DatabaseLoad.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"

#include <QDir>

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

StartData readStartData(const std::string& path)
{
    StartData start;
    start.outcome = loadDatabase(path, start.data);
    if (start.outcome.read()) {
        start.tableDay = todaySerial();
        // The first paint shows only the top page; the whole table is built when it is needed.
        buildFirstRows(start.data, start.tableDay, static_cast<size_t>(computeRowMetrics(start.data.FontSize).PageRows),
                       start.table);
    }
    // The picture of the records read, or of the defaults when the file could not be read, as the
    // start-up shows it.
    if (start.data.BackgroundMode > 0) {
        const QString picture = fromCp1251(start.data.BackgroundFile);
        if (pictureReadableAhead(picture))
            start.background = loadPicture(picture);
    }
    return start;
}

std::future<StartData> startReading(std::string path)
{
    // The thread is joined when the next one starts or the program ends; the font configuration
    // it reads last takes nothing of the program's but the library's own state.
    static std::jthread reader;
    try {
        std::promise<StartData> promise;
        std::future<StartData> data = promise.get_future();
        reader = std::jthread([path, promise = std::move(promise)]() mutable {
            try {
                promise.set_value(readStartData(path));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            loadFontConfiguration();
        });
        return data;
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
        const Result loaded =
            start.background ? MainForm->showBackground(std::move(*start.background)) : MainForm->loadBackground();
        if (!loaded) {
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
