#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A folder of its own under the system's temporary folder, made with a unique name (tests of other
// builds run at the same moment) and removed with all it holds, whatever permissions a test took
// away from what is inside.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes bytes to the file name in the folder and gives its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The bytes of the file name in the folder, empty when there is none.
    std::string read(const std::string& name) const;
    // The names the folder holds, hidden ones included, in byte order.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// The bytes of a file, empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);
// Writes bytes as the whole file; false when it cannot be written.
bool writeFileBytes(const std::filesystem::path& path, const std::string& bytes);
