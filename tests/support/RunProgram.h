#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

// What a finished program left: its exit code (-1 when a signal ended it) and all it wrote.
struct ProgramOutput {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct ProgramStart {
    std::filesystem::path workingDir;          // where it starts; this process's own folder when empty
    std::optional<rlim_t> fileSizeLimit;       // bytes any one file it writes may reach
};

// Runs program with args (no shell: every argument reaches it as it stands), its standard input
// empty, and waits until it ends.
ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramStart& start = {});
