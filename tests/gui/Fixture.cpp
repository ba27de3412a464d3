/*
 * Runs the whole program in a temporary folder for the window tests, and provides the helpers
 * those tests share: file reading and writing, building a database from UTF-8 records, and driving
 * focus and keys. ProgramRun writes the folder's files before making it the current directory and
 * starting the program, so start-up finds them there. It also installs global hooks for the clock,
 * the error box and the beep, and the destructor resets them so the next run does not inherit
 * them.
 */
#include "tests/gui/Fixture.h"

#include "app/Windows.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "store/Clock.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "windows/database/ConfirmUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

ProgramRun::ProgramRun(std::optional<std::string> databaseBytes, double now,
                       std::map<QString, QByteArray> extraFiles,
                       const std::function<void(const QString& dir)>& prepareFolder)
    : previousDir_(QDir::currentPath())
{
    // A folder that cannot be made ends the whole test program rather than one test.
    if (!folder_.isValid())
        qFatal("cannot make a temporary folder");
    dir = folder_.path();
    // With no bytes, no database file is written, so a run can start without one.
    if (databaseBytes)
        writeFile(path(QString::fromLatin1(DatabaseFileName)),
                  QByteArray(databaseBytes->data(), static_cast<qsizetype>(databaseBytes->size())));
    for (const auto& [name, bytes] : extraFiles)
        writeFile(path(name), bytes);
    // prepareFolder runs after the files are written, so it can add to them or put something else
    // in their place.
    if (prepareFolder)
        prepareFolder(dir);
    QDir::setCurrent(dir);

    setupApplication();
    setFixedNow(now);
    // Both handlers capture this, and the destructor clears them before the run goes away.
    setErrorBoxHandler([this](const QString& text) { errors << text; });
    setBeepHandler([this] { ++beeps; });

    // The reminder window is started from the database path the way the program's own start-up
    // does. If it is never exposed, the whole test program stops.
    showFirstWindow(startReading(databaseFilePath()));
    if (!QTest::qWaitForWindowExposed(MainForm))
        qFatal("the reminder window was never exposed");
    // The other windows follow the first paint; the last one made is the delete confirmation.
    if (!QTest::qWaitFor([] { return ConfirmForm.made() != nullptr; }))
        qFatal("the other windows were never made");
}

ProgramRun::~ProgramRun()
{
    // The windows are destroyed first, while the error and beep recorders are still in place. The
    // current directory then returns to its old value, so the temporary folder is no longer
    // current when folder_ removes it after this body.
    destroyWindows();
    QDir::setCurrent(previousDir_);
    setErrorBoxHandler({});
    setBeepHandler({});
    setFixedNow(std::nullopt);
}

QString ProgramRun::path(const QString& name) const
{
    return QDir(dir).filePath(name);
}

std::string ProgramRun::databaseOnDisk() const
{
    // A missing or unreadable file gives an empty string, through fileBytes.
    return fileBytes(path(QString::fromLatin1(DatabaseFileName))).toStdString();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that fails to open gives an empty array, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
}

DataTypeV2 testData(const std::vector<TestRecord>& records)
{
    DataTypeV2 data;
    setDefaults(data);
    data.BackgroundMode = 0;
    // Count is set before resizeRecords. Record i then goes to index i + 1, so two records fill
    // indexes 1 and 2.
    data.Count = static_cast<int32_t>(records.size());
    resizeRecords(data);
    for (size_t i = 0; i < records.size(); ++i) {
        const std::optional<std::string> name = utf8ToCp1251(records[i].name);
        // A name that Windows-1251 cannot hold ends the test program, so no test runs with a
        // mangled name.
        if (!name)
            qFatal("a test name outside Windows-1251: %s", records[i].name.c_str());
        data.Names.set(i + 1, *name);
        data.Dates[i + 1] = records[i].date;
        data.YearKnown[i + 1] = records[i].yearKnown ? 1 : 0;
    }
    return data;
}

std::string databaseBytes(const DataTypeV2& data)
{
    return formatDatabase(data);
}

bool showActive(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    // Activation is confirmed through waitActive, which is false if qWaitFor gives up.
    return waitActive(window);
}

bool waitActive(QWidget* window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

bool openDatabaseWindow()
{
    // This calls the button's click handler directly and waits for the database window to take the
    // keyboard.
    MainForm->SpeedButton1Click();
    return waitActive(BaseForm);
}

void press(int key)
{
    // The key goes to whichever widget has focus at the moment of the call.
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
}

void type(QWidget* widget, const QString& text)
{
    // Each character goes out as its own key event carrying Key_unknown and the character as its
    // text. This way Cyrillic or any other letter arrives as typed text without needing a key
    // code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
