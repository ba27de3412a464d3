#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// `kalvena-db list [--today DD.MM.YYYY] [FILE]`: args are the words after "list".
// Returns the exit code; prints the table to stdout and errors to stderr.
int runList(const std::vector<std::string>& args);

// The contacts and calendar commands (import-vcard, export-vcard, export-ics) by name; null for
// any other. Each takes the words after its name and returns the exit code.
using CommandRunner = int (*)(const std::vector<std::string>& args);
CommandRunner exchangeCommand(const std::string& name);
// The address book commands (account, sync) by name; null for any other.
CommandRunner davCommand(const std::string& name);

// What every command prints. A line for the user beside the output goes to standard error as
// "kalvena-db: message"; an error is such a line and returns the exit code; a wrong use adds where
// the help is and returns 2.
void note(std::string_view message);
int fail(const std::string& message, int code = 1);
int usageError(const std::string& message);
// Writes text to standard output; false when it could not all be written.
bool writeOut(std::string_view text);

// The words after a command, as every command takes them: its options (each with a value), then
// its required words, then at most one more, the database file, which defaults to the one of the
// current folder.
struct CommandWords {
    std::vector<std::string> words;  // the required ones, then the database file
    const std::string& file() const { return words.back(); }
};
using CommandOption = std::pair<std::string_view, std::optional<std::string>*>;
// The Russian reason of a wrong use, or nothing. missing says what the first absent required word is.
std::optional<std::string> parseCommandWords(const std::vector<std::string>& args, size_t required,
                                             const std::vector<CommandOption>& options, std::string_view missing,
                                             CommandWords& out);

// The one-copy lock of the program in the folder of a database file, taken by a command that saves
// it: while the program runs on that folder it would write its own copy at exit over the command's.
// Empty when taken (and then held until the holder goes); otherwise why not.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    std::optional<std::string> take(const std::string& databaseFile);

private:
    std::string path_;
    int fd_ = -1;
};

// The database file of a command that reads it: a missing file is an error, as for a file that
// cannot be read. Returns the exit code to end with, or nothing when data holds the file.
struct DataTypeV2;
std::optional<int> loadExisting(const std::string& file, DataTypeV2& data);

// The database file of a command that saves it: a missing file starts a new database with the
// start-up defaults (created is then true), a file that cannot be read is an error. Returns the
// exit code to end with, or nothing when data holds the file or the defaults.
std::optional<int> loadOrStartNew(const std::string& file, DataTypeV2& data, bool& created);
// The line a command prints once it has written a database that was not there before.
std::string newDatabaseNote(const std::string& file);
