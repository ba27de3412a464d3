#pragma once

#include "app/StartUp.h"

#include <future>

// Resets the run-wide state, creates the reminder window, hidden, and runs the start-up over it
// with what ahead gives: the database file, the window colour, the panel style, the background
// picture. All that the reminder window's first paint needs. Without ahead the file is read here.
void createFirstWindow(std::future<StartData> ahead);
void createFirstWindow();

// Creates those of the seven other windows that are not made yet, hidden, in the order the
// program depends on: the database window (whose grid shows the records read at start), the record
// editor, the About box, the settings dialog, the first-access prompt, the search dialog and the
// delete confirmation. Any of them is also made the first time code reaches for it.
void createOtherWindows();

// All eight windows at once: the first window and its start-up, then the others.
void createWindows();

// The program's start, with what main() started reading: the first window made, centred and shown.
// The other windows are made once it has been painted, so that the user sees it without waiting
// for windows he has not asked for yet.
void showFirstWindow(std::future<StartData> ahead);

// Deletes the windows that were made.
void destroyWindows();
