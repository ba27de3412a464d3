/*
 * Tests how the program picks its data folder and strips its start option, using a temporary tree
 * that stands in for an installed prefix and a home. Installed builds that tree fresh for each
 * case, with both defaults in the defaults folder and in the data folder. The table test changes
 * the tree, then calls readyDataFolder with HOME, XDG_DATA_HOME and the bin path, and expects
 * either a folder or nullopt. The option test checks that argc and argv are compacted. The last
 * test changes the real environment and working folder, which Environment puts back when the test
 * ends.
 */
#include "app/DataFolder.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An installed program (prefix/bin, prefix/share/kalvena/defaults with both defaults) and a home
// whose data folder an earlier start has filled.
struct Installed {
    // Both defaults are written into defaults and into data with different contents, so the data
    // folder starts out ready and a case only has to remove what it tests.
    Installed()
    {
        fs::create_directories(bin);
        fs::create_directories(defaults);
        fs::create_directories(data);
        for (const char* name : {"Фон.jpg", "Музыка.mid"}) {
            writeFileBytes(defaults / name, "default");
            writeFileBytes(data / name, "the user's");
        }
    }

    // Declared first because members are initialized in declaration order, and every path below is
    // built from it.
    TemporaryFolder temporary;
    const fs::path bin = temporary / "prefix/bin";
    const fs::path defaults = temporary / "prefix/share/kalvena/defaults";
    const fs::path home = temporary / "home";
    // The data folder lies under home/.local/share, where the cases expect it when XDG_DATA_HOME
    // is unset, empty or relative.
    const fs::path data = home / ".local/share/kalvena-data";
};

// Sets an environment variable for one test and puts the old value back, as the working folder.
class Environment {
public:
    Environment() : cwd_(fs::current_path()) {}
    ~Environment()
    {
        // Latest first, so that a variable set twice gets its first value back.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            const auto& [name, value] = *it;
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        // Restores the working folder as well, since enterDataFolder changes it and later tests
        // must not run inside a removed folder.
        fs::current_path(cwd_);
    }
    void set(const std::string& name, const char* value)
    {
        // The old value is copied into a string before setenv runs, because setenv may change the
        // storage that getenv's pointer refers to.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    fs::path cwd_;
    // Each pair holds a variable's name and its earlier value; nullopt means the variable was
    // unset and is unset again.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// Each row changes the prepared folders and sets HOME and XDG_DATA_HOME (a value starting with
// "T/" lies in the temporary folder); the program then either starts in the folder expected (a path
// in the temporary folder) or leaves the start to the launcher (nothing expected).
TEST(DataFolder, startsInTheFolderOnlyWhenNothingIsLeftForTheLauncher)
{
    // Unset passes a null pointer for HOME, while Empty passes an empty string; both are built
    // from the same empty home string.
    enum class Home { Set, Unset, Empty };
    struct Case {
        const char* what;
        std::function<void(const Installed&)> change;
        Home home;
        // A null dataHome passes a null pointer, "" passes an empty string, and "T/" is replaced
        // by the temporary folder.
        const char* dataHome;
        const char* expected;
    };
    // Expected paths are relative to the temporary folder and are joined to it only when compared.
    const char* const usual = "home/.local/share/kalvena-data";
    const Case cases[] = {
        {"the folder with both defaults", [](auto&) {}, Home::Set, nullptr, usual},
        {"no data folder yet", [](auto& i) { fs::remove_all(i.data); }, Home::Set, nullptr, nullptr},
        {"the picture not yet copied", [](auto& i) { fs::remove(i.data / "Фон.jpg"); }, Home::Set, nullptr, nullptr},
        {"the tune not yet copied", [](auto& i) { fs::remove(i.data / "Музыка.mid"); }, Home::Set, nullptr, nullptr},
        {"a default missing that is not installed",
         [](auto& i) {
             // Removing the default from both places means nothing is left for the launcher to
             // copy, so the folder still counts as ready.
             fs::remove(i.data / "Музыка.mid");
             fs::remove(i.defaults / "Музыка.mid");
         },
         Home::Set, nullptr, usual},
        {"a default missing whose installed name is a folder",
         [](auto& i) {
             fs::remove(i.data / "Фон.jpg");
             fs::remove(i.defaults / "Фон.jpg");
             // An installed folder under a default's name does not count as an installed default,
             // so the case still expects the usual folder.
             fs::create_directory(i.defaults / "Фон.jpg");
         },
         Home::Set, nullptr, usual},
        {"a default missing whose installed one is reached through a link",
         [](auto& i) {
             fs::remove(i.data / "Фон.jpg");
             fs::rename(i.defaults / "Фон.jpg", i.temporary / "picture.jpg");
             // A default reached through a link counts as installed, so its missing copy leaves
             // the start to the launcher.
             fs::create_symlink(i.temporary / "picture.jpg", i.defaults / "Фон.jpg");
         },
         Home::Set, nullptr, nullptr},
        {"a dangling link of the user's as a default",
         [](auto& i) {
             fs::remove(i.data / "Фон.jpg");
             fs::create_symlink(i.temporary / "nowhere.jpg", i.data / "Фон.jpg");
         },
         Home::Set, nullptr, usual},
        {"the data folder a link to a folder",
         [](auto& i) {
             fs::rename(i.data, i.temporary / "elsewhere");
             fs::create_directory_symlink(i.temporary / "elsewhere", i.data);
         },
         Home::Set, nullptr, usual},
        {"the data folder a dangling link",
         [](auto& i) {
             fs::remove_all(i.data);
             fs::create_directory_symlink(i.temporary / "nowhere", i.data);
         },
         Home::Set, nullptr, nullptr},
        {"the data folder a file",
         [](auto& i) {
             fs::remove_all(i.data);
             writeFileBytes(i.data, "not a folder");
         },
         Home::Set, nullptr, nullptr},
        {"an absolute XDG_DATA_HOME", [](auto& i) { fs::rename(i.data.parent_path(), i.temporary / "other"); },
         Home::Set, "T/other", "other/kalvena-data"},
        {"an absolute XDG_DATA_HOME without the folder, beside a ready one in the home", [](auto&) {}, Home::Set,
         "T/other", nullptr},
        {"a relative XDG_DATA_HOME", [](auto&) {}, Home::Set, "home/.local/share", usual},
        {"an empty XDG_DATA_HOME", [](auto&) {}, Home::Set, "", usual},
        {"no HOME", [](auto&) {}, Home::Unset, nullptr, nullptr},
        {"an empty HOME", [](auto&) {}, Home::Empty, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own tree, because change alters it; the tree is removed when the
        // iteration ends.
        const Installed installed;
        c.change(installed);
        const std::string home = c.home == Home::Set ? installed.home.string() : std::string();
        std::string dataHome = c.dataHome ? c.dataHome : "";
        // "T/other" becomes temporary/other: substr(2) drops the marker and the rest is joined to
        // the temporary folder.
        if (dataHome.starts_with("T/"))
            dataHome = (installed.temporary / dataHome.substr(2)).string();
        const std::optional<std::string> folder = readyDataFolder(c.home == Home::Unset ? nullptr : home.c_str(),
                                                                  c.dataHome ? dataHome.c_str() : nullptr,
                                                                  installed.bin.string());
        if (c.expected)
            EXPECT_EQ(folder, (installed.temporary / c.expected).string());
        else
            EXPECT_EQ(folder, std::nullopt);
    }
}

TEST(DataFolder, takesTheOptionOutAndLeavesTheOtherArguments)
{
    struct Case {
        std::vector<std::string> given;
        bool taken;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{"kalvena", "--in-data-folder"}, true, {"kalvena"}},
        {{"kalvena", "-platform", "offscreen", "--in-data-folder", "-style", "fusion"},
         true,
         {"kalvena", "-platform", "offscreen", "-style", "fusion"}},
        {{"kalvena"}, false, {"kalvena"}},
        {{"kalvena", "--in-data-folder=x", "-in-data-folder"}, false, {"kalvena", "--in-data-folder=x", "-in-data-folder"}},
    };
    for (const Case& c : cases) {
        // argv needs mutable char pointers, so the strings are copied, and takeOption may move the
        // pointers.
        std::vector<std::string> storage = c.given;
        std::vector<char*> argv;
        for (std::string& argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // argc counts only the arguments and not the null, so "--in-data-folder=x" and
        // "-in-data-folder" show that only an exact match is taken.
        int argc = static_cast<int>(c.given.size());
        EXPECT_EQ(takeOption(argc, argv.data(), InDataFolderOption), c.taken);
        ASSERT_EQ(argc, static_cast<int>(c.left.size()));
        EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), c.left);
        EXPECT_EQ(argv[argc], nullptr);
    }
}

// This test program lies in no prefix with installed defaults and has no launcher beside it: a
// folder that exists is ready, and a start that needs the launcher fails with the reason.
TEST(DataFolder, changesIntoTheReadyFolderOrSaysWhyTheLauncherCouldNotRun)
{
    const TemporaryFolder home;
    const fs::path data = home / ".local/share/kalvena-data";
    fs::create_directories(data);
    Environment environment;
    environment.set("HOME", home.path().c_str());
    // XDG_DATA_HOME is unset so that the folder comes from HOME alone.
    environment.set("XDG_DATA_HOME", nullptr);

    std::string program = "kalvena", option = InDataFolderOption;
    char* argv[] = {program.data(), nullptr};
    int argc = 1;
    enterDataFolder(argc, argv);
    EXPECT_NE(fs::current_path(), data) << "changed folder without the option";

    char* withOption[] = {program.data(), option.data(), nullptr};
    argc = 2;
    enterDataFolder(argc, withOption);
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(withOption[1], nullptr);
    EXPECT_EQ(fs::current_path(), data);

    // The test leaves the data folder before removing it, so that the working folder still exists
    // when the next step runs.
    fs::current_path(home.path());
    fs::remove_all(data);
    argc = 2;
    char* again[] = {program.data(), option.data(), nullptr};
    // EXPECT_EXIT runs the call in a child process and expects exit code 1 with this exact
    // message, anchored at both ends, naming the launcher beside the test program.
    EXPECT_EXIT(enterDataFolder(argc, again), ::testing::ExitedWithCode(1),
                "^kalvena: не удалось запустить «.*/tests/app/kalvena-start»: нет такого файла или папки\n$");
}
