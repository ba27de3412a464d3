#pragma once

// Resets the run-wide state and creates the program's eight windows, hidden, in their fixed order.
void createWindows();
// Destroys them all.
void destroyWindows();
