/*
 * Gives each test a private folder made by mkdtemp and deletes it with everything inside in the
 * destructor, along with helpers to write, read and list files there. Removal passes an error_code
 * to every filesystem call, so a failure is swallowed and the destructor never throws.
 */
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kalvena-test-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place with a unique suffix and creates the folder with
    // owner-only rights, so pattern then holds the real path.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // A test may have left a file or folder nobody may read or enter; give the owner back every
    // right first, or the removal would stop there.
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // Links are skipped because setting permissions through one would follow it and could
        // change something outside the folder.
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string TemporaryFolder::write(const std::string& name, const std::string& bytes) const
{
    const fs::path file = path_ / name;
    if (!writeFileBytes(file, bytes))
        throw std::runtime_error("cannot write the test file " + file.string());
    return file.string();
}

std::string TemporaryFolder::read(const std::string& name) const
{
    return fileBytes(path_ / name);
}

std::vector<std::string> TemporaryFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no defined order, so the names are sorted to make the list
    // comparable with an expected vector.
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    // close flushes what is still buffered, so a failure that only shows on that flush still sets
    // the fail bit checked here.
    return !out.fail();
}
