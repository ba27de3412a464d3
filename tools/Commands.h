#pragma once

#include <string>
#include <vector>

// `kalvena-db list [--today DD.MM.YYYY] [FILE]`: args are the words after "list".
// Returns the exit code; prints the table to stdout and errors to stderr.
int runList(const std::vector<std::string>& args);
