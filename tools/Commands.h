#pragma once

#include <string>
#include <string_view>
#include <vector>

// `kalvena-db list [--today DD.MM.YYYY] [FILE]`: args are the words after "list".
// Returns the exit code; prints the table to stdout and errors to stderr.
int runList(const std::vector<std::string>& args);

// The contacts and calendar commands (import-vcard, export-vcard, export-ics) by name; null for
// any other. Each takes the words after its name and returns the exit code.
using CommandRunner = int (*)(const std::vector<std::string>& args);
CommandRunner exchangeCommand(const std::string& name);

// What every command prints. An error goes to standard error as "who: message" and returns the
// exit code; a wrong use adds where the help is and returns 2.
int fail(const std::string& who, const std::string& message, int code = 1);
int usageError(const std::string& who, const std::string& message);
// Writes text to standard output; false when it could not all be written.
bool writeOut(std::string_view text);
