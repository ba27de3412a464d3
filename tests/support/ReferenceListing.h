#pragma once

#include <string>

// What the companion's listing of a database file must say: the window's own table and texts,
// one entry after the other, as the reminder window reads the same bytes. Slow and plain on
// purpose, so the listing's fast path has something independent to be measured against.
std::string listedByTheTable(const std::string& bytes, double today);
