/*
 * Runs the built companion against real files in a fresh temporary folder and checks its exit
 * code, standard output, standard error and the files it leaves behind. Each test writes fixture
 * bytes, runs one or more commands through runProgram with the folder as working directory, and
 * compares the results. The tests expect exit code 2 for wrong use, 1 for a file that cannot be
 * read, saved or found, and 0 for success. Every error they check fits on one line, and commands
 * that fail must leave the database bytes unchanged.
 */
#include "store/OldBase.h"
#include "tests/support/OldBaseFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A well-formed settings header in the exact form the companion writes back. Its first number is
// the record count, 2 for the two record lines below, and every line ends in CRLF. The two file
// names hold bytes above 0x7F, which show prints converted to UTF-8.
const std::string Settings = "2 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\n"
                             "\xD4\xEE\xED.jpg\r\n\xCC\xF3\xE7\xFB\xEA\xE0.mid\r\n";
const std::string AnnaLine = "\xC0\xED\xED\xE0 \xCF\xE5\xF2\xF0\xEE\xE2\xE0 3.76539002295949E+0004\r\n";  // Анна Петрова
// A record line that ends in unknown; show prints such a date as day and month only.
const std::string IvanLine = "\xC8\xE2\xE0\xED 2.90990000000000E+0004 unknown\r\n";                    // Иван
// The records are already in name order, so sort name turns this file back into the same bytes.
const std::string ExampleFile = Settings + AnnaLine + IvanLine;

// Each test gets its own TemporaryFolder, removed when the test ends. folder is initialised from
// it because temporary is declared first and is therefore already built.
class KalvenaDb : public ::testing::Test {
protected:
    // Runs the companion in the test's folder.
    ProgramOutput run(const std::vector<std::string>& args, std::optional<rlim_t> fileSizeLimit = {}) const
    {
        // The third argument makes the test folder the working directory, so the default file name
        // and relative names resolve inside it.
        return runProgram(KALVENA_DB, args, {folder, fileSizeLimit});
    }

    void write(const std::string& name, const std::string& bytes) const { temporary.write(name, bytes); }
    std::string read(const std::string& name) const { return temporary.read(name); }

    TemporaryFolder temporary;
    const fs::path folder = temporary.path();
};

// True only for text that holds exactly one newline, at its end: "a\n" passes, while "a", "" and
// "a\nb\n" fail.
bool isOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

}  // namespace

// The default file name and an explicit file argument must both round-trip well-formed bytes
// exactly.
TEST_F(KalvenaDb, resaveRewritesAWellFormedFileByteForByte)
{
    write("Kalvena Database v2.dat", ExampleFile);
    write("other.dat", ExampleFile);
    const ProgramOutput byDefault = run({"resave"});
    EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err;
    EXPECT_EQ(read("Kalvena Database v2.dat"), ExampleFile);
    EXPECT_EQ(run({"resave", "other.dat"}).exitCode, 0);
    EXPECT_EQ(read("other.dat"), ExampleFile);
}

TEST_F(KalvenaDb, resaveBringsADamagedFileIntoForm)
{
    // Damaged in several ways: a count of 5 for two records, an eighth settings number, bare LF
    // line ends, a date not in exponent form and a record with no date. Resave must set the count
    // to 2, drop the extra number, use CRLF, and write every date in the fixed E+0000 form, with
    // the missing date written as zero.
    write("base.dat", "5 20 4 0 1 0 0 99\n65535 255 65280 16776960 -16777215\nbg.jpg\nm.mid\nX 1\nY\n");
    ASSERT_EQ(run({"resave", "base.dat"}).exitCode, 0);
    EXPECT_EQ(read("base.dat"), "2 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\nbg.jpg\r\nm.mid\r\n"
                                "X 1.00000000000000E+0000\r\nY 0.00000000000000E+0000\r\n");
}

TEST_F(KalvenaDb, resaveWithoutAFileWritesTheStartUpDefaults)
{
    // With no database in the folder, resave must create one that holds zero records and the
    // start-up settings.
    const ProgramOutput result = run({"resave"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(read("Kalvena Database v2.dat"), "0 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\n"
                                               "\xD4\xEE\xED.jpg\r\n\xCC\xF3\xE7\xFB\xEA\xE0.mid\r\n");
}

TEST_F(KalvenaDb, showPrintsSettingsAndRecordsInUtf8)
{
    write("Kalvena Database v2.dat", ExampleFile);
    const ProgramOutput result = run({"show"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Records are numbered from 1. A date with a known year shows day, month and year; one without
    // a year shows only day and month.
    EXPECT_EQ(result.out, "Записей: 2\nРазмер шрифта: 20\nВид панели: 4\nЛинии: 0\nРазмещение фона: 1\n"
                          "Затухание, секунд: 0\nМузыка за дней: 0\nЦвета: 65535 255 65280 16776960 -16777215\n"
                          "Файл фона: Фон.jpg\nМузыкальный файл: Музыка.mid\n"
                          "1\tАнна Петрова\t01.02.2003\n2\tИван\t01.09\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read("Kalvena Database v2.dat"), ExampleFile);  // show never writes
}

TEST_F(KalvenaDb, sortReordersTheRecordLines)
{
    write("base.dat", ExampleFile);
    ASSERT_EQ(run({"sort", "date", "base.dat"}).exitCode, 0);
    EXPECT_EQ(read("base.dat"), Settings + IvanLine + AnnaLine);
    ASSERT_EQ(run({"sort", "name", "base.dat"}).exitCode, 0);
    EXPECT_EQ(read("base.dat"), ExampleFile);
}

TEST_F(KalvenaDb, importOldAppendsAndSaves)
{
    // The second name holds a zero byte inside it, and the expected result keeps only its other
    // bytes, ab.
    write("Kalvena.dat", oldBaseFile({{"\xCF\xE5\xF2\xFF", 29099}, {std::string("a\0b", 3), 0}}));  // Петя, ab
    write("Kalvena Database v2.dat", ExampleFile);

    const ProgramOutput result = run({"import-old", "Kalvena.dat"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The count goes from 2 to 4, and the imported records follow the existing ones in the order
    // of the old file.
    EXPECT_EQ(read("Kalvena Database v2.dat"), "4" + ExampleFile.substr(1) + "\xCF\xE5\xF2\xFF 2.90990000000000E+0004\r\n"
                                                   "ab 0.00000000000000E+0000\r\n");
}

TEST_F(KalvenaDb, failedImportSavesNothingAndSaysWhy)
{
    // One byte short of the fixed first-version size, so the file must be refused; missing.dat is
    // not there at all.
    write("Kalvena.dat", std::string(OldBaseSize - 1, '\1'));
    write("Kalvena Database v2.dat", ExampleFile);
    for (const std::string& oldFile : {std::string("Kalvena.dat"), std::string("missing.dat")}) {
        const ProgramOutput result = run({"import-old", oldFile});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        // The message must name the file it could not import, between « and ».
        EXPECT_NE(result.err.find("«" + oldFile + "»"), std::string::npos) << result.err;
        EXPECT_EQ(read("Kalvena Database v2.dat"), ExampleFile);
    }
}

TEST_F(KalvenaDb, refusesWrongUseWithOneRussianLine)
{
    write("Kalvena Database v2.dat", ExampleFile);
    // Unknown commands, missing or extra arguments, unknown options, --alarm-days without a value,
    // out of the range 0 to 365 or not a whole number, and a date that does not exist.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"frobnicate"}, {"sort"}, {"sort", "age"}, {"import-old"}, {"show", "a.dat", "b.dat"}, {"resave", "--force"},
        {"import-vcard"}, {"import-vcard", "a.vcf", "b.dat", "c.dat"}, {"export-vcard", "--all"},
        {"export-ics", "--alarm-days"}, {"export-ics", "--alarm-days", "-1"}, {"export-ics", "--alarm-days", "366"},
        {"export-ics", "--alarm-days", "7x"}, {"export-ics", "a.dat", "b.dat"}, {"list", "--today"},
        {"list", "--today", "31.02.2024"}, {"list", "a.dat", "b.dat"}, {"list", "--all"},
    };
    for (const auto& args : wrong) {
        const ProgramOutput result = run(args);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(args);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        // An rfind at position 0 checks that the text starts with the program's name prefix.
        EXPECT_EQ(result.err.rfind("kalvena-db: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("kalvena-db --help"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Wrong use must never touch the database.
    EXPECT_EQ(read("Kalvena Database v2.dat"), ExampleFile);
}

TEST_F(KalvenaDb, reportsFilesItCannotReadOrWrite)
{
    // What the program refuses at start the companion refuses too, at once, whatever the command,
    // and leaves it as it was.
    fs::create_directory(folder / "a folder");
    // Opening a fifo for reading waits for a writer, so the companion must turn it down by its
    // type instead of opening it.
    ASSERT_EQ(mkfifo((folder / "a fifo").c_str(), 0600), 0);
    write("too big.dat", ExampleFile);
    // resize_file pads the file with zero bytes up to 300000000, and the expected reason must
    // quote that size in bytes.
    fs::resize_file(folder / "too big.dat", 300'000'000);
    const std::pair<std::string, std::string> refused[] = {
        {"a folder", "это папка, а не файл"},
        {"a fifo", "это именованный канал, а не файл"},
        {"too big.dat", "файл слишком большой (300000000 байт"},
    };
    for (const auto& [file, reason] : refused) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"show", file},
                                                     {"resave", file},
                                                     {"sort", "name", file},
                                                     {"list", file}}) {
            const ProgramOutput unreadable = run(args);
            EXPECT_EQ(unreadable.exitCode, 1) << testing::PrintToString(args);
            EXPECT_TRUE(isOneLine(unreadable.err)) << unreadable.err;
            EXPECT_NE(unreadable.err.find("Не удалось прочитать файл «" + file + "»: " + reason), std::string::npos)
                << unreadable.err;
            EXPECT_EQ(unreadable.out, "");
        }
    }
    // None of the refused commands may replace, remove or truncate what it refused.
    EXPECT_TRUE(fs::is_directory(folder / "a folder"));
    EXPECT_TRUE(fs::is_fifo(folder / "a fifo"));
    EXPECT_EQ(fs::file_size(folder / "too big.dat"), 300'000'000u);

    // The parent folder does not exist, so the save fails before any byte can be written.
    const ProgramOutput unwritable = run({"resave", "no such folder/base.dat"});
    EXPECT_NE(unwritable.exitCode, 0);
    EXPECT_TRUE(isOneLine(unwritable.err)) << unwritable.err;
    EXPECT_NE(unwritable.err.find("Не удалось записать файл «no such folder/base.dat»"), std::string::npos)
        << unwritable.err;
}

TEST_F(KalvenaDb, helpListsEveryCommand)
{
    const ProgramOutput result = run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // Each command must appear with its own argument synopsis.
    for (const char* command : {"resave [FILE]", "import-old OLDFILE [FILE]", "sort name|date [FILE]", "show [FILE]",
                                "list [--today DD.MM.YYYY] [FILE]", "import-vcard VCF [FILE]", "export-vcard [FILE]",
                                "export-ics [--alarm-days N] [FILE]"})
        EXPECT_NE(result.out.find(command), std::string::npos) << command;
}

TEST_F(KalvenaDb, saveBeyondTheFileSizeLimitFailsAndKeepsTheFile)
{
    // Replacing the leading count 2 with 100, to match the 100 lines added below, keeps the file
    // well-formed, so a successful resave writes identical bytes.
    std::string big = "100" + Settings.substr(1);
    for (int i = 0; i < 100; ++i)
        big += "Person " + std::to_string(i) + " 2.90990000000000E+0004\r\n";
    write("base.dat", big);

    // The limit's signal ends a process by default; the companion must not inherit this test's
    // handling of it.
    std::signal(SIGXFSZ, SIG_DFL);
    // Far less than the file.
    const ProgramOutput limited = run({"resave", "base.dat"}, 1024);
    // The limit must show up as an ordinary save failure with code 1, not as the child being
    // killed, which runProgram would report as -1.
    EXPECT_EQ(limited.exitCode, 1) << limited.err;
    EXPECT_TRUE(isOneLine(limited.err)) << limited.err;
    EXPECT_NE(limited.err.find("Не удалось записать файл «base.dat»: файл превышает допустимый размер"),
              std::string::npos)
        << limited.err;
    // The failed save must leave the old bytes in place.
    EXPECT_EQ(read("base.dat"), big);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"base.dat"});  // no temporary file stays behind

    // Without the limit the same resave succeeds and, since the file is well-formed, leaves
    // identical bytes.
    const ProgramOutput retried = run({"resave", "base.dat"});
    EXPECT_EQ(retried.exitCode, 0) << retried.err;
    EXPECT_EQ(read("base.dat"), big);
}

TEST_F(KalvenaDb, importVcardAddsBirthdaysSavesAndReports)
{
    write("Kalvena Database v2.dat", ExampleFile);
    // Three cards: a new one without a birth year, one whose name and date already exist in the
    // database, and one with no BDAY line.
    write("contacts.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ольга\r\nBDAY:--0229\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна Петрова\r\nBDAY:2003-02-01\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Пётр\r\nEND:VCARD\r\n");
    const ProgramOutput result = run({"import-vcard", "contacts.vcf"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Skipped cards are numbered by their position in the vCard file, counting from 1.
    EXPECT_EQ(result.out, "Добавлено записей: 1\nПропущено карточек: 2\n"
                          "  без даты рождения: 1\n  уже есть в базе данных: 1\n"
                          "Пропущены:\n  2. Анна Петрова — уже есть в базе данных\n  3. Пётр — без даты рождения\n");
    // 29.02.2000 at the editor's time of day, without its year.
    EXPECT_EQ(read("Kalvena Database v2.dat"), "3" + ExampleFile.substr(1) + "\xCE\xEB\xFC\xE3\xE0 3.65859002295949E+0004 unknown\r\n");
}

TEST_F(KalvenaDb, failedVcardImportWritesNothingAndNamesTheFile)
{
    write("Kalvena Database v2.dat", ExampleFile);
    // Card fields with no BEGIN or END line; this file, a missing file and a folder must each fail
    // with code 1 and name the file.
    write("notes.txt", "FN:Ольга\r\nBDAY:--0229\r\n");
    fs::create_directory(folder / "a folder");
    const std::vector<std::vector<std::string>> failing = {
        {"import-vcard", "missing.vcf"}, {"import-vcard", "notes.txt"}, {"import-vcard", "a folder"}};
    for (const auto& args : failing) {
        const ProgramOutput result = run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find("«" + args[1] + "»"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    write("contacts.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ольга\r\nBDAY:--0229\r\nEND:VCARD\r\n");
    // The cards can be read but the target cannot be saved, and the default database must stay as
    // it was.
    const ProgramOutput unwritable = run({"import-vcard", "contacts.vcf", "no such folder/base.dat"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("«no such folder/base.dat»"), std::string::npos) << unwritable.err;
    EXPECT_EQ(read("Kalvena Database v2.dat"), ExampleFile);
}

TEST_F(KalvenaDb, exportsPrintContactsAndCalendar)
{
    write("Kalvena Database v2.dat", ExampleFile);
    const ProgramOutput vcard = run({"export-vcard"});
    EXPECT_EQ(vcard.exitCode, 0) << vcard.err;
    // A record with a known year exports BDAY as YYYY-MM-DD, one without a year in the --MMDD
    // form.
    EXPECT_EQ(vcard.out, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна Петрова\r\nN:;Анна Петрова;;;\r\nBDAY:2003-02-01\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Иван\r\nN:;Иван;;;\r\nBDAY:--0901\r\nEND:VCARD\r\n");

    // What export-vcard wrote, imported into a new database, gives the records back.
    write("contacts.vcf", vcard.out);
    ASSERT_EQ(run({"import-vcard", "contacts.vcf", "copy.dat"}).exitCode, 0);
    const std::string shown = run({"show", "copy.dat"}).out;
    // Only the record lines are compared, taken from the first line that starts with 1 and a tab.
    EXPECT_EQ(shown.substr(shown.find("\n1\t")), "\n1\tАнна Петрова\t01.02.2003\n2\tИван\t01.09\n");

    // A week, and both ends of the days allowed.
    for (const auto& [days, trigger] : {std::pair<std::string, std::string>{"7", "-P7D"}, {"0", "PT0S"}, {"365", "-P365D"}}) {
        const ProgramOutput ics = run({"export-ics", "--alarm-days", days});
        EXPECT_EQ(ics.exitCode, 0) << days << ": " << ics.err;
        for (const std::string& line : std::vector<std::string>{"BEGIN:VCALENDAR\r\n", "\r\nSUMMARY:День рождения: Анна Петрова\r\n",
                                       "\r\nDTSTART;VALUE=DATE:20030201\r\n", "\r\nDTSTART;VALUE=DATE:20000901\r\n",
                                       "\r\nTRIGGER:" + trigger + "\r\n", "END:VCALENDAR\r\n"})
            EXPECT_NE(ics.out.find(line), std::string::npos) << days << ": " << line;
    }
    // Exports only print; the database must not change.
    EXPECT_EQ(read("Kalvena Database v2.dat"), ExampleFile);
}

TEST_F(KalvenaDb, aMissingDatabaseIsAnErrorWhereItIsReadAndANewOneWhereItIsMade)
{
    // An export or a listing of a mistyped file must not look done.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"show"}, {"list"}, {"export-vcard"}, {"export-ics"},
                                                 {"sort", "name"}, {"export-vcard", "nonexist.dat"}}) {
        // The last case names its file; every other case reads the default database.
        const std::string file = args.back() == "nonexist.dat" ? "nonexist.dat" : "Kalvena Database v2.dat";
        const ProgramOutput result = run(args);
        EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(args);
        EXPECT_EQ(result.err, "kalvena-db: Файл «" + file + "» не найден\n") << testing::PrintToString(args);
        EXPECT_EQ(result.out, "");
        // A command that reads must not create the file it failed to find.
        EXPECT_FALSE(fs::exists(folder / file));
    }
    // Importing into a new file and resaving one that is not there make it, and say so.
    write("contacts.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ольга\r\nBDAY:--0229\r\nEND:VCARD\r\n");
    write("Kalvena.dat", oldBaseFile({{"\xCF\xE5\xF2\xFF", 29099}}));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"import-vcard", "contacts.vcf", "a.dat"},
                                                 {"import-old", "Kalvena.dat", "b.dat"}, {"resave", "c.dat"}}) {
        const ProgramOutput result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The notice must be the first thing on standard output, so an rfind at position 0 is
        // used.
        EXPECT_EQ(result.out.rfind("Файла «" + args.back() + "» не было: записана новая база данных\n", 0), 0u) << result.out;
        EXPECT_TRUE(fs::exists(folder / args.back()));
    }
}

TEST_F(KalvenaDb, commandsThatSaveRefuseWhileTheProgramHoldsTheFolder)
{
    write("Kalvena Database v2.dat", ExampleFile);
    write("contacts.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ольга\r\nBDAY:--0229\r\nEND:VCARD\r\n");
    // The program's one-copy lock as it writes it: its process id, its program, the machine. This
    // test process stands in for a running program.
    char host[256] = {};
    // Passing one byte less than the buffer leaves the last byte zero, so host stays terminated
    // even when the name is cut short.
    gethostname(host, sizeof host - 1);
    // /proc/self/exe is this test binary, so the lock names a program that really runs under this
    // process id.
    const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
    write(".Kalvena.lock", std::to_string(getpid()) + "\n" + self + "\n" + host + "\n");
    const std::vector<std::vector<std::string>> saving = {
        {"resave"}, {"sort", "date"}, {"import-vcard", "contacts.vcf"}, {"import-old", "Kalvena.dat"}};
    for (const auto& args : saving) {
        const ProgramOutput result = run(args);
        EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(args);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        // The message names the folder by its canonical path, which can differ from folder when
        // the temporary path goes through a link.
        EXPECT_NE(result.err.find("В папке «" + fs::canonical(folder).string() + "» запущена программа Kalvena (процесс "
                                  + std::to_string(getpid()) + ")"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(read("Kalvena Database v2.dat"), ExampleFile);
    // The refusing commands must leave another process's lock where it is.
    EXPECT_TRUE(fs::exists(folder / ".Kalvena.lock"));
    // Reading is allowed meanwhile.
    EXPECT_EQ(run({"show"}).exitCode, 0);

    // A lock left by a copy that is gone (a process id no process has, or one taken by another
    // program) is taken over, and the command's own lock goes with it.
    for (const std::string& left : {std::string("99999999\nkalvena\n") + host + "\n", std::to_string(getpid()) + "\nkalvena\n" + host + "\n"}) {
        write(".Kalvena.lock", left);
        const ProgramOutput result = run({"import-vcard", "contacts.vcf"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The command's own lock is gone once it ends, and so is the stale one it took over.
        EXPECT_FALSE(fs::exists(folder / ".Kalvena.lock"));
    }
}

TEST_F(KalvenaDb, exportIcsLeavesOutWhatNoCalendarReadsAndSaysSo)
{
    // Анна, a NUL, Петрова on 15.03.1980; Иван on 01.01.3001.
    write("Kalvena Database v2.dat", Settings + std::string("\xC0\xED\xED\xE0\0\xCF\xE5\xF2\xF0\xEE\xE2\xE0", 12)
                                         + " 2.92950000000000E+0004\r\n\xC8\xE2\xE0\xED 4.02134000000000E+0005\r\n");
    const ProgramOutput ics = run({"export-ics"});
    EXPECT_EQ(ics.exitCode, 0) << ics.err;
    EXPECT_NE(ics.out.find("\r\nSUMMARY:День рождения: Анна Петрова\r\n"), std::string::npos) << ics.out;
    // Every NUL is gone from the calendar, and the year-3001 record leaves neither an event nor a
    // zero year.
    EXPECT_EQ(ics.out.find('\0'), std::string::npos);
    EXPECT_EQ(ics.out.find("DTSTART:0000"), std::string::npos);
    EXPECT_EQ(ics.out.find("Иван"), std::string::npos);
    // The calendar must still end with a closed event and a closed calendar, so a left-out record
    // leaves nothing half written.
    EXPECT_TRUE(ics.out.ends_with("END:VEVENT\r\nEND:VCALENDAR\r\n"));
    // Each kind of problem is reported once on standard error with its count, while standard
    // output keeps only the calendar.
    EXPECT_EQ(ics.err, "kalvena-db: Не записано в календарь: 1 — год рождения позже 3000, такую дату календари не принимают.\n"
                       "kalvena-db: Имён с управляющими знаками: 1 — в календаре эти знаки заменены пробелами.\n");
}
