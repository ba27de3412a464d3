/*
 * Runs the built kalvena-db program with the list command against Windows-1251 database files made
 * in a temporary folder, and checks its exit code, standard output and standard error. The
 * fixture's writeDatabase builds each file from UTF-8 lines, and list prepends "list" to the
 * arguments and runs the program in that folder. Fixing the day with --today makes the expected
 * table exact. The tests cover the sorted table, the default database name, usage and read errors,
 * an empty store and a missing file.
 */
#include "store/Cp1251.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a new fixture, so every test starts with an empty temporary folder.
class ListCommand : public ::testing::Test {
protected:
    TemporaryFolder folder;

    // A database file from UTF-8 lines, stored as the program stores it: Windows-1251, CR LF.
    std::string writeDatabase(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        const auto bytes = utf8ToCp1251(text);
        // A line with a character Windows-1251 cannot hold makes the conversion fail; the test
        // then records a failure and goes on with an empty file.
        EXPECT_TRUE(bytes.has_value());
        return folder.write(name, bytes.value_or(""));
    }

    ProgramOutput list(const std::vector<std::string>& args)
    {
        std::vector<std::string> words{"list"};
        words.insert(words.end(), args.begin(), args.end());
        // The program runs with the temporary folder as its working folder, which the default-file
        // tests rely on to find "Kalvena Database v2.dat" there.
        return runProgram(KALVENA_DB, words, {folder.path(), {}});
    }
};

TEST_F(ListCommand, printsTheTableInOrderOneTabSeparatedLinePerPerson)
{
    // The first number of the first line is the record count (4 here, 1 and 0 in the later tests).
    // The two lines after the colour line are left empty in the other tests. Each record is a
    // name, then a date serial in the writer's exponent form, with an optional trailing "unknown".
    writeDatabase("people.dat", {
        "4 20 4 0 1 0 0",
        "65535 255 65280 16776960 -16777215",
        "Фон.jpg",
        "Музыка.mid",
        "Анна Петрова 3.11570000000000E+0004",
        "Иван 3.29480000000000E+0004 unknown",
        "Пётр 3.66009000000000E+0004",
        "Ольга 3.04530000000000E+0004",
    });

    const ProgramOutput run = list({"--today", "15.03.2025", "people.dat"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Rows are sorted by days left until the birthday: Пётр today, Иван tomorrow (1), Анна in 36
    // days, Ольга in 63. Иван's record carries "unknown", so his row shows only the day and month
    // and no age. The same serial 32948 shows as 16.03.1990 in the next test.
    EXPECT_EQ(run.out,
              "Пётр\t15.03.2000\t25 лет\tсегодня\tсегодня Пётр исполнится 25 лет\n"
              "Иван\t16.03\t\tзавтра\tзавтра у Иван будет день рождения\n"
              "Анна Петрова\t20.04.1985\t40 лет\tост. 1 мес\tспустя 1 месяц и 5 дней (36 дней) Анна Петрова исполнится 40 лет\n"
              "Ольга\t17.05.1983\t42 года\tост. 2 мес\tспустя 2 месяца и 2 дня (63 дня) Ольга исполнится 42 года\n");
}

TEST_F(ListCommand, readsTheDatabaseOfTheCurrentFolderByDefault)
{
    writeDatabase("Kalvena Database v2.dat", {"1 20 4 0 1 0 0", "0 0 0 0 0", "", "", "Иван 3.29480000000000E+0004"});

    const ProgramOutput run = list({"--today", "16.03.2025"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // No file argument is given, so the program reads the default name in the working folder.
    EXPECT_EQ(run.out, "Иван\t16.03.1990\t35 лет\tсегодня\tсегодня Иван исполнится 35 лет\n");
}

TEST_F(ListCommand, badArgumentsAndUnreadableFilesPrintNothingButAMessage)
{
    fs::create_directory(folder / "folder");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--today", "15.03.2025", "folder"}, 1, "kalvena-db: Не удалось прочитать файл «folder»"},
        {{"--today", "31.02.2025", "people.dat"}, 2, "kalvena-db: Неверная дата «31.02.2025»"},
        {{"--today", "2025-03-15", "people.dat"}, 2, "Неверная дата «2025-03-15»"},
        {{"--today", "01.01.0000", "people.dat"}, 2, "Неверная дата «01.01.0000»"},  // the year before the first
        {{"--today", "1.3.202512", "people.dat"}, 2, "Неверная дата «1.3.202512»"},  // ten characters, not the form
        {{"people.dat", "--today"}, 2, "После --today нужно значение"},
        {{"--all", "people.dat"}, 2, "Неизвестный параметр «--all»"},
        {{"people.dat", "other.dat"}, 2, "Лишний аргумент «other.dat»"},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = list(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.args);
        EXPECT_EQ(run.out, "") << testing::PrintToString(c.args);
        // Only part of the message is matched, so the prefix and any help text after it are not
        // checked.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << testing::PrintToString(c.args) << ": " << run.err;
    }
}

TEST_F(ListCommand, anEmptyStoreListsNobodyAndAMissingFileIsAnError)
{
    writeDatabase("empty.dat", {"0 20 4 0 1 0 0", "0 0 0 0 0", "", ""});
    const ProgramOutput empty = list({"--today", "15.03.2025", "empty.dat"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "");
    // A mistyped name must not look like a store with nobody in it.
    for (const std::string file : {"missing.dat", ""}) {
        std::vector<std::string> args{"--today", "15.03.2025"};
        if (!file.empty())
            args.push_back(file);
        const ProgramOutput run = list(args);
        EXPECT_EQ(run.exitCode, 1) << file;
        EXPECT_EQ(run.out, "") << file;
        // The whole of standard error is compared here, including the "kalvena-db: " prefix and
        // the final newline.
        EXPECT_EQ(run.err, "kalvena-db: Файл «" + (file.empty() ? std::string("Kalvena Database v2.dat") : file) + "» не найден\n") << file;
    }
}

}  // namespace
