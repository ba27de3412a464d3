#pragma once

#include <string>

// The start-up sequence, run once the reminder window is made and before it is first shown: the
// defaults and the database file over them, then the window colour, the panel style, the
// background picture and the hint of the reminder window. The database window, made later, shows
// the records it read.
void runStartUp();

// The database file the start-up reads: the one in the current folder, which is where the program
// started.
std::string databaseFilePath();

// What the user is told at start when the database file exists but cannot be read.
inline constexpr char UnreadableDatabaseNote[] =
    "Программа работает с настройками по умолчанию и до следующего запуска не будет записывать этот файл";
