#pragma once

// Resets the run-wide state and creates the eight windows, hidden, in the order the program
// depends on: the reminder window, the database window (whose creation reads the database file),
// the record editor, the About box, the settings dialog, the first-access prompt, the search
// dialog and the delete confirmation. Each window's global pointer is set as its creation begins.
void createWindows();

// Deletes all eight windows and clears their global pointers.
void destroyWindows();
