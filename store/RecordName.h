#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A name is one line of the database file: a CR or LF would split its record line, and a byte
// 26 ends the file for the reader. Every way a name enters the store from outside (the first
// version's file, any other importer) passes it through here: each of those bytes becomes a
// blank. The name is Windows-1251 bytes, so no other character is touched.
void blankOutLineBreaks(std::string& name);

// Names are shown (drawn in the reminder, put in the hint and the grid) up to this many
// characters: laying out a name of megabytes at every paint would freeze the window. The stored
// name keeps every byte.
inline constexpr size_t ShownNameLength = 1000;

// The shown part of a stored name; one Windows-1251 byte is one character.
inline std::string_view shownName(std::string_view name)
{
    return name.substr(0, ShownNameLength);
}
