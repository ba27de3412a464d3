#pragma once

#include <string>
#include <vector>

// `kalvena-db list [--today DD.MM.YYYY] [FILE]`: args are the words after "list".
// Returns the exit code; prints the table to stdout and errors to stderr.
int runList(const std::vector<std::string>& args);

// The contacts and calendar commands (import-vcard, export-vcard, export-ics) by name; null for
// any other. Each takes the words after its name and returns the exit code.
using CommandRunner = int (*)(const std::vector<std::string>& args);
CommandRunner exchangeCommand(const std::string& name);
