#pragma once

class QLineEdit;

// Makes a one-line text field take one line, as the one-line fields the windows were designed
// with do: text that arrives with line breaks (pasted, dropped or set) is cut at its first line
// break, and the rest of what arrived is dropped. Qt's own field keeps the breaks, and a name
// with one would split its record line in the database file.
void takeOneLine(QLineEdit* field);
