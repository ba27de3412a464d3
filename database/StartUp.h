#pragma once

class TBaseForm;

// The start-up sequence that the database window's creation runs: the defaults and the database
// file over them, the grid, then the panel style, the background picture and the hint of the
// reminder window.
void runStartUp(TBaseForm& form);

// What the user is told at start when the database file exists but cannot be read.
inline constexpr char UnreadableDatabaseNote[] =
    "Программа работает с настройками по умолчанию и до следующего запуска не будет записывать этот файл";
