#pragma once

#include "store/NameList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The one record of all settings and all records. Record i (1..Count) is element i of Names,
// Dates and YearKnown; element 0 holds no record. Names and paths are the Windows-1251 bytes
// of the database file, so a file reads and writes back byte for byte.
struct DataTypeV2 {
    int32_t PanelStyle = 0;
    int32_t FontSize = 0;
    int32_t Count = 0;
    int32_t LineStyle = 0;
    int32_t BackgroundMode = 0;
    int32_t FadeSeconds = 0;
    int32_t MusicDays = 0;
    int32_t Colors[6] = {};  // 1 name, 2 date, 3 age, 4 time left, 5 background; 0 unused
    std::string BackgroundFile;
    std::string MusicFile;
    NameList Names;
    std::vector<double> Dates;
    std::vector<uint8_t> YearKnown;  // one byte per flag, not vector<bool>
    // Counts the changes of the records (added, changed, removed, reordered) made through the
    // functions of RecordStore.h; not saved. What was worked out from the records, such as a
    // list of record indexes, holds only while it stays the same.
    uint64_t RecordChanges = 0;
};

// Colour values are 0x00BBGGRR; a high byte of 0xFF marks a system colour.
inline constexpr int32_t ColorDesktop = static_cast<int32_t>(0xFF000001u);
inline constexpr int32_t DefaultColors[6] = {0, 65535, 255, 65280, 16776960, ColorDesktop};

// "Фон.jpg" and "Музыка.mid" in Windows-1251.
inline constexpr char DefaultBackgroundFile[] = "\xD4\xEE\xED.jpg";
inline constexpr char DefaultMusicFile[] = "\xCC\xF3\xE7\xFB\xEA\xE0.mid";

inline constexpr char DatabaseFileName[] = "Kalvena Database v2.dat";

// The settings a start without a database file has. LineStyle, Count and the arrays keep
// whatever they hold (zero and empty in a fresh record).
void setDefaults(DataTypeV2& data);

// The number of records that may be read: Count, but never past the end of any of the three arrays
// (Count + 1 elements each whenever the store is sound).
size_t recordCount(const DataTypeV2& data);

// Resizes the three record arrays to Count + 1 together.
void resizeRecords(DataTypeV2& data);

extern DataTypeV2 BaseData;

// Run-wide state of the program; none of it is saved.
extern bool FirstAccess;  // no database file was found and the import prompt was not yet offered
extern bool BaseOpened;   // the data is to be saved at exit: see markForSaving

extern std::string StartDir;  // the folder the database file was looked for in (UTF-8 path)

// Everything that may change the records or the settings calls this: the exit then writes the
// database file. Opening the database window counts, whether or not anything is changed there.
void markForSaving();
