#include "store/DatabaseLoad.h"

#include "store/DatabaseFile.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string ExampleFile = "2 30 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\na.jpg\r\nb.mid\r\n"
                                "\xC0\xED\xED\xE0 3.76539002295949E+0004\r\n\xC8\xE2\xE0\xED 2.90990000000000E+0004 unknown\r\n";

class DatabaseLoad : public ::testing::Test {
protected:
    TemporaryFolder temporary;
    const fs::path folder = temporary.path();
};

}  // namespace

TEST_F(DatabaseLoad, readsTheFileOverTheDefaultsOrKeepsTheDefaultsWhenThereIsNone)
{
    DataTypeV2 data;
    const FileRead missing = loadDatabase((folder / "none.dat").string(), data);
    EXPECT_EQ(missing.state, FileState::Missing);
    EXPECT_EQ(data.FontSize, 20);
    EXPECT_EQ(data.PanelStyle, 4);
    EXPECT_TRUE(data.Names.empty());

    temporary.write("base.dat", ExampleFile);
    const FileRead loaded = loadDatabase((folder / "base.dat").string(), data);
    EXPECT_EQ(loaded.state, FileState::Read);
    EXPECT_TRUE(loaded.result.ok);
    EXPECT_EQ(data.FontSize, 30);
    ASSERT_EQ(data.Count, 2);
    EXPECT_EQ(data.Names[2], "\xC8\xE2\xE0\xED");
}

// Something that exists under the database's name but cannot be read is never taken for a missing
// file: the message names the file and says why, the defaults stand, and it is refused at once.
TEST_F(DatabaseLoad, refusesWhatExistsButCannotBeRead)
{
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the path
        std::string reason;
    };
    const Case cases[] = {
        {"a folder",
         [&] {
             fs::create_directory(folder / "base.dat");
             return (folder / "base.dat").string();
         },
         "это папка, а не файл"},
        {"a file nobody may read",
         [&] {
             temporary.write("base.dat", ExampleFile);
             fs::permissions(folder / "base.dat", fs::perms::none);
             return (folder / "base.dat").string();
         },
         "доступ запрещён"},
        // Opened without waiting: an ordinary open would wait for a writer for ever.
        {"a FIFO",
         [&] {
             EXPECT_EQ(mkfifo((folder / "base.dat").c_str(), 0600), 0);
             return (folder / "base.dat").string();
         },
         "это именованный канал, а не файл"},
        {"a device", [] { return std::string("/dev/zero"); }, "это устройство, а не файл"},
        {"an input-output error", [] { return std::string("/proc/self/mem"); }, "ошибка ввода-вывода"},
        // A sparse file takes no room on the disk but would take all the memory.
        {"a file above 256 MiB",
         [&] {
             temporary.write("base.dat", ExampleFile);
             fs::resize_file(folder / "base.dat", MaxDatabaseSize + 1);
             return (folder / "base.dat").string();
         },
         "файл слишком большой (268435457 байт, а можно не больше 268435456 байт, 256 МиБ)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / "base.dat");
        const std::string path = c.make();
        if (c.reason == "доступ запрещён" && geteuid() == 0)
            continue;  // the superuser reads every file

        DataTypeV2 data;
        alarm(10);  // a reader that waits fails here instead of hanging the suite
        const auto start = std::chrono::steady_clock::now();
        const FileRead loaded = loadDatabase(path, data);
        const auto took = std::chrono::steady_clock::now() - start;
        alarm(0);

        EXPECT_EQ(loaded.state, FileState::Unreadable);
        EXPECT_FALSE(loaded.result.ok);
        EXPECT_EQ(loaded.result.message, "Не удалось прочитать файл «" + path + "»: " + c.reason);
        EXPECT_EQ(data.FontSize, 20);
        EXPECT_EQ(data.Count, 0);
        EXPECT_LT(took, std::chrono::seconds(1));
    }
}
