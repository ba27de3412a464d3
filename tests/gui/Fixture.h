#pragma once

#include "store/BaseData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// 15.03.2025 10:00, the "now" of every window test unless a test names its own.
inline constexpr double TestNow = 45731.0 + 10.0 / 24.0;

// One run of the program as main() starts it, inside a folder of its own.
//
// The constructor makes a temporary folder and writes into it "Kalvena Database v2.dat" holding
// databaseBytes (Windows-1251 bytes, as the file stands on disk; nullopt writes no database file)
// and each of extraFiles (name in the folder -> bytes), then lets prepareFolder make whatever else
// the folder needs (a folder or FIFO in the database's place, say). It makes that folder the current
// directory, sets up the application as main() does, pins the clock to now, replaces the error box
// and the beep with recorders, shows the reminder window as main() does (its start-up reads the
// file) and waits until it is exposed and the other seven windows, made after its first paint,
// exist.
//
// The destructor destroys the windows, returns to the previous current directory and restores the
// clock, the error box and the beep. One ProgramRun at a time.
struct ProgramRun {
    explicit ProgramRun(std::optional<std::string> databaseBytes, double now = TestNow,
                        std::map<QString, QByteArray> extraFiles = {},
                        const std::function<void(const QString& dir)>& prepareFolder = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The full path of a file in the run's folder.
    QString path(const QString& name) const;
    // The bytes of the database file as it now stands on disk (empty when there is none).
    std::string databaseOnDisk() const;

    QString dir;
    QStringList errors;  // every error box shown, in the text it showed
    int beeps = 0;

private:
    QTemporaryDir folder_;
    QString previousDir_;
};

// The bytes of a file, empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes bytes as the whole file; a file that cannot be written ends the test program.
void writeFile(const QString& path, const QByteArray& bytes);

// A record for a test database; the name is UTF-8 and must fit Windows-1251.
struct TestRecord {
    std::string name;
    double date = 0;
    bool yearKnown = true;
};

// The default settings with the given records and no background picture (BackgroundMode 0), so a
// run needs no picture file.
DataTypeV2 testData(const std::vector<TestRecord>& records);

// The database file of data, byte for byte.
std::string databaseBytes(const DataTypeV2& data);

// Shows the window, raises it and waits until it is the active window; false on timeout.
bool showActive(QWidget* window);

// Waits until the window itself has the keyboard. Qt counts a window as active while the window it
// stays above (its transient parent) is, so QTest::qWaitForWindowActive returns too early for a
// window just opened from the active one.
bool waitActive(QWidget* window);

// Opens the database window the way the reminder window's Enter does; false unless it takes the keyboard.
bool openDatabaseWindow();

// A key pressed in the widget that has the keyboard.
void press(int key);

// Typing as the keyboard does, one character at a time, whatever the alphabet.
void type(QWidget* widget, const QString& text);
