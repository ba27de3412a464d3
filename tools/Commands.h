#pragma once

#include "store/BaseData.h"

#include <optional>
#include <string>
#include <vector>

// `kalvena-db list [--today DD.MM.YYYY] [FILE]`: args are the words after "list".
// Returns the exit code; prints the table to stdout and errors to stderr.
int runList(const std::vector<std::string>& args);

// Fills data as the program does at start-up: the defaults, then the file over them. A missing file
// leaves the defaults; the message of a file that exists but cannot be read.
std::optional<std::string> loadOrDefaults(const std::string& path, DataTypeV2& data);

// The contacts and calendar commands (import-vcard, export-vcard, export-ics) by name; null for
// any other. Each takes the words after its name and returns the exit code.
using CommandRunner = int (*)(const std::vector<std::string>& args);
CommandRunner exchangeCommand(const std::string& name);
