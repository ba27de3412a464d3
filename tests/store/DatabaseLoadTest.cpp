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

// The limit is the largest file read, not the first one refused.
TEST_F(DatabaseLoad, readsAFileOfExactlyTheSizeLimit)
{
    // A sparse file takes no room on the disk, and what follows the Ctrl-Z is passed over unread.
    const std::string path = temporary.write("base.dat", ExampleFile + '\x1A');
    fs::resize_file(path, MaxDatabaseSize);
    DataTypeV2 data;
    const FileRead loaded = loadDatabase(path, data);
    EXPECT_TRUE(loaded.read()) << loaded.result.message;
    EXPECT_EQ(data.Count, 2);

    // The listing's reader holds the whole file in memory: it and the loader's reader are
    // checked again at a small limit, which fills no memory.
    const std::string small = temporary.write("small.dat", ExampleFile);
    const size_t size = ExampleFile.size();
    std::string bytes;
    EXPECT_TRUE(readWholeFile(small, size, bytes).read());
    EXPECT_EQ(bytes, ExampleFile);
    EXPECT_FALSE(readWholeFile(small, size - 1, bytes).read());
    BaseReadInPieces pieces(data);
    EXPECT_TRUE(readFileInPieces(small, size, 64, pieces).read());
    EXPECT_FALSE(readFileInPieces(small, size - 1, 64, pieces).read());
}

// The file is read in pieces with no copy of it kept: wherever the pieces are cut, the data are
// those of the whole file.
TEST_F(DatabaseLoad, readsInPiecesWhatTheWholeFileHolds)
{
    std::string many = "40 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\nf.jpg\r\nm.mid\r\n";
    for (int i = 0; i < 40; ++i)
        many += "\xC8\xEC\xFF " + std::to_string(i) + (i % 3 ? " 2.90990000000000E+0004" : " 1.5 unknown") + "\r\n";
    const std::string longName(3000, '\xE0');
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"a file as the program writes it", ExampleFile},
        {"many records", many},
        {"more records than stated", "1 30 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\nX 1.0\r\nY 2.0\r\n"},
        {"more stated than there are", "9000000 30 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\nX 1.0\r\nY 2.0\r\n"},
        {"a Ctrl-Z in a record", many.substr(0, 300) + '\x1A' + many.substr(300)},
        {"a Ctrl-Z in the settings", "2 30\x1A 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\nX 1.0\r\n"},
        {"no line end at the end", "2 30 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\nX 1.0\r\nY 2.0"},
        {"stray CRs and bare LFs", "2 30 4 0 1 0 0\n1 2 3 4 5\na\rb\r\nb\n\rX\r 1\r\r\nY 2.0\n"},
        {"settings spread over many blanks", "2" + std::string(700, ' ') + "30 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\nX 1.0\r\n"},
        {"a name longer than a piece", "1 30 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n" + longName + " 3.0\r\n"},
        {"settings only", "0 30 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n"},
        {"an empty file", ""},
    };
    for (const auto& file : files) {
        temporary.write("base.dat", file.bytes);
        DataTypeV2 whole;
        BaseRead(file.bytes, whole);
        for (size_t pieceSize : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{1000}, DatabasePieceSize}) {
            SCOPED_TRACE(std::string(file.what) + ", pieces of " + std::to_string(pieceSize));
            DataTypeV2 data;
            ASSERT_TRUE(loadDatabase((folder / "base.dat").string(), data, pieceSize).read());
            EXPECT_EQ(data.Count, whole.Count);
            EXPECT_EQ(data.Names, whole.Names);
            EXPECT_EQ(data.Dates, whole.Dates);
            EXPECT_EQ(data.YearKnown, whole.YearKnown);
            EXPECT_EQ(formatDatabase(data), formatDatabase(whole));
        }
    }
}
