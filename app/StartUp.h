#pragma once

#include "engine/BirthTable.h"
#include "store/BaseData.h"
#include "platform/PictureLoader.h"
#include "store/FileRead.h"

#include <future>
#include <optional>
#include <string>
#include <vector>

// What the start-up takes from the database file: the records over the defaults, how the read
// went, the top page of the table of coming birthdays the first paint shows, made from those
// records for the day tableDay (a whole day serial), and the background picture the records name
// when it was read ahead. The table is empty when the file could not be read; the picture is there only when the
// window shows one and the program's own decoder reads it (pictureReadableAhead).
struct StartData {
    DataTypeV2 data;
    FileRead outcome;
    std::vector<BirthEntry> table;
    double tableDay = 0;
    std::optional<LoadedPicture> background;
};

// The database file at path read, its first page of the table made and its background picture
// read, on the calling thread.
StartData readStartData(const std::string& path);

// readStartData on a thread of its own, started at once: main() starts it before Qt, so that the
// file is read, the first page made and the picture decoded on the other core while the
// application and the first window are made. Once the data is handed over, the same thread reads
// the desktop's font configuration (loadFontConfiguration), which the first window's fonts need
// next. Without a thread to be had, the read waits for get(). What the read throws, get() throws.
std::future<StartData> startReading(std::string path);

// The start-up sequence, run once the reminder window is made and before it is first shown: the
// records read over the defaults, then the window colour, the panel style, the background picture
// and the hint of the reminder window; the first page of the table goes to the reminder window's
// first paint. The database window, made later, shows the records read.
void runStartUp(StartData start);

// The database file the start-up reads: the one in the current folder, which is where the program
// started.
std::string databaseFilePath();

// What the user is told at start when the database file exists but cannot be read.
inline constexpr char UnreadableDatabaseNote[] =
    "Программа работает с настройками по умолчанию и до следующего запуска не будет записывать этот файл";
