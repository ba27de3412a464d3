#pragma once

#include <functional>
#include <string>
#include <string_view>

// The companion's listing of a database file: the table of coming birthdays in its order, one
// line per entry, five fields separated by a tab, in UTF-8: the name, the date text, the age
// text, the time-left text and the hint sentence. today is a whole day serial.
//
// The text is handed to write in blocks of some tens of kilobytes, never a line cut in two;
// false from write stops the listing and is returned. The bytes are taken over and used as
// room for the names.
bool writeListing(std::string databaseBytes, double today, const std::function<bool(std::string_view)>& write);
