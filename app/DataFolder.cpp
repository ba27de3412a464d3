#include "app/DataFolder.h"

#include "store/FileIo.h"
#include "store/Result.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files a first start copies from share/kalvena/defaults into the data folder.
constexpr const char* DefaultFiles[] = {"Фон.jpg", "Музыка.mid"};

bool isFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Anything of that name, a dangling link included: a user's own file or link is never replaced.
bool isPresent(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// The path without its last part: "" for a path right under the root, as the shell's ${path%/*}.
std::string_view withoutLast(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return path.substr(0, slash == std::string_view::npos ? 0 : slash);
}

// The folder of the program's own file with every link resolved, as the kernel names it, so that
// share/ is found beside bin/ when the program is reached through a linked folder (/bin on a merged
// /usr) or through a link to itself. Empty, errno set, when it cannot be read.
std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length < 0)
        return {};
    if (static_cast<size_t>(length) >= sizeof path || path[0] != '/') {
        errno = ENAMETOOLONG;
        return {};
    }
    const std::string_view folder = withoutLast(std::string_view(path, static_cast<size_t>(length)));
    return folder.empty() ? std::string("/") : std::string(folder);
}

[[noreturn]] void failStart(const std::string& what, int error)
{
    std::fprintf(stderr, "kalvena: %s: %s\n", what.c_str(), systemErrorText(error).c_str());
    std::exit(1);
}

}  // namespace

std::optional<std::string> readyDataFolder(const char* home, const char* dataHome, const std::string& programFolder)
{
    if (!home || !*home)
        return std::nullopt;
    // A base folder that is not absolute is ignored, as every reader of XDG_DATA_HOME must.
    const std::string base = dataHome && dataHome[0] == '/' ? std::string(dataHome) : std::string(home) + "/.local/share";
    std::string folder = base + "/kalvena-data";
    if (!isFolder(folder))
        return std::nullopt;
    // The installed defaults lie in share/ beside bin/, the program's folder.
    const std::string prefix(withoutLast(programFolder));
    for (const char* name : DefaultFiles) {
        if (isFile(prefix + "/share/kalvena/defaults/" + name) && !isPresent(folder + '/' + name))
            return std::nullopt;
    }
    return folder;
}

std::string launcherPath(const std::string& programFolder)
{
    return (programFolder == "/" ? std::string() : programFolder) + "/kalvena-start";
}

bool takeOption(int& argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) != 0)
            continue;
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return true;
    }
    return false;
}

void enterDataFolder(int& argc, char** argv)
{
    if (!takeOption(argc, argv, InDataFolderOption))
        return;
    const std::string programFolder = ownFolder();
    if (programFolder.empty())
        failStart("не удалось найти себя", errno);
    if (const std::optional<std::string> folder =
            readyDataFolder(std::getenv("HOME"), std::getenv("XDG_DATA_HOME"), programFolder);
        folder && ::chdir(folder->c_str()) == 0)
        return;
    // The launcher makes what is missing, or says why it cannot, and starts the program in the folder
    // it prepared; the same environment goes with it.
    const std::string launcher = launcherPath(programFolder);
    char* const launcherArgs[] = {const_cast<char*>(launcher.c_str()), nullptr};
    ::execv(launcher.c_str(), launcherArgs);
    const int error = errno;
    failStart("не удалось запустить " + inQuotes(launcher), error);
}
