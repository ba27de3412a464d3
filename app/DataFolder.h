#pragma once

#include <optional>
#include <string>

// Starting in the user's data folder without the launcher's shell. The menu entry runs
// `kalvena --in-data-folder`; on every start but the first the data folder is ready as it is, and
// the program changes into it itself. Whatever needs doing first (making the folder, copying the
// default picture and tune, carrying the earlier folder over) stays the launcher kalvena-start's
// work, and the program hands over to it then.

// The option of the menu entry.
inline constexpr char InDataFolderOption[] = "--in-data-folder";

// The user's data folder when the program can start in it as it is, or nothing when the launcher
// must run first. home and dataHome are the values of HOME and XDG_DATA_HOME (null when unset);
// programFolder is the folder the program's file lies in, every link resolved, whose parent holds
// the installed share/kalvena/defaults. Ready means: HOME is set and not empty, the folder
// (XDG_DATA_HOME/kalvena-data, or ~/.local/share/kalvena-data when XDG_DATA_HOME is unset, empty or
// relative) is a folder, links followed, and each installed default file already has a file or a
// link of its name there. Only looks: nothing is made or changed.
std::optional<std::string> readyDataFolder(const char* home, const char* dataHome, const std::string& programFolder);

// The launcher that lies beside the program.
std::string launcherPath(const std::string& programFolder);

// Takes the first argument equal to option out of argv (argc lessened, argv[argc] null again);
// false when there is none.
bool takeOption(int& argc, char** argv, const char* option);

// The first thing main() does. With --in-data-folder among the arguments, takes it out and changes
// into the ready data folder, or else replaces the program with the launcher beside it (without
// arguments), which prepares the folder and starts the program in it. When even that cannot be
// done, prints why and ends the process with 1. Without the option, does nothing.
void enterDataFolder(int& argc, char** argv);
