#pragma once

// Resets the run-wide state, creates the reminder window, hidden, and runs the start-up over it:
// the database file, the window colour, the panel style, the background picture. All that the
// reminder window's first paint needs.
void createFirstWindow();

// Creates the seven other windows, hidden, in the order the program depends on: the database
// window (whose grid shows the records read at start), the record editor, the About box, the
// settings dialog, the first-access prompt, the search dialog and the delete confirmation. Each
// window's global pointer is set as its creation begins.
void createOtherWindows();

// All eight windows at once: the first window and its start-up, then the others.
void createWindows();

// The program's start: the first window made, centred and shown. The other windows are made as
// soon as it has been painted, or at once when the user reaches for the program before that.
void showFirstWindow();

// Deletes the windows that were made and clears their global pointers.
void destroyWindows();
