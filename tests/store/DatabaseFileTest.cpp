#include "store/DatabaseFile.h"

#include "store/Calendar.h"
#include "store/DatabaseLoad.h"
#include "store/RecordStore.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Windows-1251 bytes of the names used below.
const std::string Anna = "\xC0\xED\xED\xE0";                               // Анна
const std::string AnnaPetrova = "\xC0\xED\xED\xE0 \xCF\xE5\xF2\xF0\xEE\xE2\xE0";  // Анна Петрова
const std::string Ivan = "\xC8\xE2\xE0\xED";                               // Иван

const std::string Settings = "2 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\n"
                             "\xD4\xEE\xED.jpg\r\n\xCC\xF3\xE7\xFB\xEA\xE0.mid\r\n";

// The file of the format's own example: default settings, two records, the second without a year.
const std::string ExampleFile = Settings + AnnaPetrova + " 3.76539002295949E+0004\r\n" + Ivan
                                + " 2.90990000000000E+0004 unknown\r\n";

DataTypeV2 read(const std::string& bytes)
{
    DataTypeV2 data;
    BaseRead(bytes, data);
    return data;
}

// The files of the save tests, each in a folder of its own.
class SaveToDisk : public ::testing::Test {
protected:
    std::vector<std::string> folderEntries() const { return temporary.entries(); }

    TemporaryFolder temporary;
    const fs::path folder = temporary.path();
};

}  // namespace

TEST(DateField, isRoundedToFifteenDigitsWithFourDigitExponent)
{
    const std::pair<double, const char*> cases[] = {
        {37653.9002295949, " 3.76539002295949E+0004"},
        {29099, " 2.90990000000000E+0004"},
        {0.5, " 5.00000000000000E-0001"},
        {-363, "-3.63000000000000E+0002"},
        {0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {std::nextafter(10.0, 0.0), " 1.00000000000000E+0001"},  // the rounding carries into a new digit
        {2958465, " 2.95846500000000E+0006"},
        {1e-5, " 1.00000000000000E-0005"},
        {1.7976931348623157e308, " 1.79769313486232E+0308"},
        {5e-324, " 4.94065645841247E-0324"},
        // A first-version file may hold any eight bytes as a date: a value that is no number is
        // written as day zero, so that the field stays a date and not part of the name.
        {std::nan(""), " 0.00000000000000E+0000"},
        {HUGE_VAL, " 0.00000000000000E+0000"},
        {-HUGE_VAL, " 0.00000000000000E+0000"},
    };
    for (const auto& [value, field] : cases)
        EXPECT_EQ(formatDateField(value), field) << value;
}

TEST(DateField, roundsAnExactHalfUpOnTheBinaryValue)
{
    // 37653 + 2^-11 is exactly 37653.00048828125: its sixteenth digit is a 5 with nothing after
    // it, which rounds up; its neighbours either side are decided by their exact values.
    const double tie = 37653.0 + std::ldexp(1.0, -11);
    EXPECT_EQ(formatDateField(tie), " 3.76530004882813E+0004");
    EXPECT_EQ(formatDateField(-tie), "-3.76530004882813E+0004");
    EXPECT_EQ(formatDateField(std::nextafter(tie, 0.0)), " 3.76530004882812E+0004");
    EXPECT_EQ(formatDateField(std::nextafter(tie, 1e9)), " 3.76530004882813E+0004");
    EXPECT_EQ(formatDateField(1234567890123445.0), " 1.23456789012345E+0015");
    EXPECT_EQ(formatDateField(std::ldexp(1.0, -22)), " 2.38418579101563E-0007");  // 2.384185791015625e-7
    EXPECT_EQ(formatDateField(0.000030517578125), " 3.05175781250000E-0005");  // 2^-15, exact in 14 digits
}

// The field against a reference built from the exact decimal expansion of the double (every
// date serial has fewer than 100 significant digits), rounded half up by hand.
TEST(DateField, matchesTheExactValueRoundedHalfUp)
{
    const auto reference = [](double value) {
        char exact[160];
        *std::to_chars(exact, exact + sizeof exact - 1, std::fabs(value), std::chars_format::scientific, 100).ptr = '\0';
        std::string digits = std::string(1, exact[0]) + std::string(exact + 2, exact + 16);
        int exponent = std::atoi(exact + 103);
        EXPECT_EQ(exact[102], 'e');
        if (exact[16] >= '5') {
            int i = 14;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i < 0) {
                digits = "1" + digits.substr(0, 14);
                ++exponent;
            } else {
                ++digits[static_cast<size_t>(i)];
            }
        }
        char field[32];
        std::snprintf(field, sizeof field, "%c%c.%sE%c%04d", value < 0 ? '-' : ' ', digits[0], digits.substr(1).c_str(),
                      exponent < 0 ? '-' : '+', std::abs(exponent));
        return std::string(field);
    };

    std::mt19937_64 random(1899);
    std::uniform_real_distribution<double> serial(-693593, 2958465);
    std::uniform_int_distribution<int> day(-693593, 2958465);
    std::uniform_int_distribution<int> seconds(0, 86399);
    for (int i = 0; i < 20000; ++i) {
        // Arbitrary serials, and whole seconds of a day as the date pickers give them.
        const double values[] = {serial(random), day(random) + seconds(random) / 86400.0,
                                 std::ldexp(static_cast<double>(random() >> 11), -60)};
        for (double value : values)
            ASSERT_EQ(formatDateField(value), reference(value)) << std::hexfloat << value;
    }
}

TEST(DatabaseFile, writesTheExampleFileByteForByte)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = 2;
    resizeRecords(data);
    data.Names.set(1, AnnaPetrova);
    data.Dates[1] = 37653.9002295949;
    data.YearKnown[1] = 1;
    data.Names.set(2, Ivan);
    data.Dates[2] = 29099;
    data.YearKnown[2] = 0;
    EXPECT_EQ(formatDatabase(data), ExampleFile);

    const DataTypeV2 back = read(ExampleFile);
    EXPECT_EQ(back.Count, 2);
    EXPECT_EQ(back.FontSize, 20);
    EXPECT_EQ(back.PanelStyle, 4);
    EXPECT_EQ(back.BackgroundMode, 1);
    EXPECT_EQ(back.Colors[5], ColorDesktop);
    EXPECT_EQ(back.BackgroundFile, DefaultBackgroundFile);
    EXPECT_EQ(back.MusicFile, DefaultMusicFile);
    EXPECT_EQ(back.Names, data.Names);
    EXPECT_EQ(back.Dates, data.Dates);
    EXPECT_EQ(back.YearKnown, data.YearKnown);
}

TEST(DatabaseFile, readsAndWritesEveryWellFormedRecordLineBackUnchanged)
{
    const std::string lines[] = {
        AnnaPetrova + " 3.76539002295949E+0004",
        Anna + "  2.90990000000000E+0004",                 // a name with a trailing blank
        " " + Anna + " 2.90990000000000E+0004 unknown",    // a leading blank, no year
        " 0.00000000000000E+0000",                         // the empty name on day zero
        Ivan + " -3.63000000000000E+0002",                 // before 30.12.1899
        Ivan + "  -3.63000000000000E+0002 unknown",        // both at once
        "unknown 5.00000000000000E-0001",                  // a name that is the marker word
        "a b c 2.95846500000000E+0006",
    };
    // Every setting has a value of its own, so a writer that swaps two of them is caught.
    std::string file = std::to_string(std::size(lines)) + " 30 1 2 3 17 29\r\n1 2 3 4 5\r\nC:\\a b\\pic.jpg \r\n\r\n";
    for (const std::string& line : lines)
        file += line + "\r\n";

    const DataTypeV2 data = read(file);
    ASSERT_EQ(data.Count, static_cast<int>(std::size(lines)));
    EXPECT_EQ(data.Names[2], Anna + " ");
    EXPECT_EQ(data.Names[3], " " + Anna);
    EXPECT_FALSE(data.YearKnown[3]);
    EXPECT_EQ(data.Names[4], "");
    EXPECT_EQ(data.Dates[5], -363);
    EXPECT_EQ(data.Names[6], Ivan + " ");
    EXPECT_EQ(data.Names[7], "unknown");
    EXPECT_TRUE(data.YearKnown[7]);
    EXPECT_EQ(data.BackgroundFile, "C:\\a b\\pic.jpg ");
    EXPECT_EQ(data.MusicFile, "");
    EXPECT_EQ(formatDatabase(data), file);
}

TEST(DatabaseFile, withNoRecordsHasExactlyFourLines)
{
    DataTypeV2 data;
    setDefaults(data);
    EXPECT_EQ(formatDatabase(data), "0 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\n"
                                    "\xD4\xEE\xED.jpg\r\n\xCC\xF3\xE7\xFB\xEA\xE0.mid\r\n");
}

TEST(NumberRule, readsSignsHexadecimalAndNumbersOnLaterLines)
{
    struct Case {
        std::string text;
        std::array<int32_t, 7> first;
        std::array<int32_t, 5> colors;
    };
    const Case cases[] = {
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12\r\n", {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12}},
        {"+1 -2 $1f x10 X1A 0x20 0XfF\r\n-$10 $FF000001 $ffffffff -0x1 0\r\n",
         {1, -2, 31, 16, 26, 32, 255}, {-16, ColorDesktop, -1, -1, 0}},
        // Blanks, tabs and control bytes all separate; numbers may stand on later lines.
        {"  1\t2\r\n3\x01 4\n\n5 6\r\n7\r\n8 9 10 11 12", {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12}},
        // An eighth number on line 1 is skipped with the rest of the line.
        {"1 2 3 4 5 6 7 8\r\n9 10 11 12 13\r\n", {1, 2, 3, 4, 5, 6, 7}, {9, 10, 11, 12, 13}},
        // Six numbers: the seventh comes from line 2, whose rest is skipped.
        {"1 2 3 4 5 6\r\n7 8\r\n9 10 11 12 13\r\n", {1, 2, 3, 4, 5, 6, 7}, {9, 10, 11, 12, 13}},
        // Bad characters end a number with the digits before them; 32 bits saturate.
        {"0 12ab - +x 0x 99999999999 -99999999999\r\n$1FFFFFFFF -$1FFFFFFFF 2147483647 -2147483648 2147483648\r\n",
         {0, 12, 0, 0, 0, INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}},
        // A token is at most 32 bytes; the rest is the next number.
        {std::string(32, '1') + "12345 0 0 0 0 0\r\n1 2 3 4 5\r\n",
         {INT32_MAX, 12345, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}},
        // At the end of the file every missing number is 0.
        {"7 8", {7, 8, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DataTypeV2 data = read(c.text);
        // No record lines follow, so Count itself ends as 0; its reading is checked with the
        // damaged files.
        const std::array<int32_t, 6> rest = {data.FontSize, data.PanelStyle, data.LineStyle,
                                             data.BackgroundMode, data.FadeSeconds, data.MusicDays};
        EXPECT_EQ(rest, (std::array<int32_t, 6>{c.first[1], c.first[2], c.first[3], c.first[4], c.first[5],
                                                c.first[6]}))
            << c.text;
        const std::array<int32_t, 5> colors = {data.Colors[1], data.Colors[2], data.Colors[3], data.Colors[4],
                                               data.Colors[5]};
        EXPECT_EQ(colors, c.colors) << c.text;
    }
}

TEST(LineRule, endsLinesAtLfOrCrLfAndDropsLoneCr)
{
    struct Case {
        std::string text;
        std::string background;
        std::string music;
        std::vector<std::string> names;
    };
    const std::string numbers = "2 20 4 0 1 0 0\n1 2 3 4 5\n";
    const Case cases[] = {
        {numbers + "a.jpg\nb.mid\nX 1\nY 2\n", "a.jpg", "b.mid", {"X", "Y"}},
        {numbers + "a.jpg\r\nb.mid\nX 1\r\nY 2", "a.jpg", "b.mid", {"X", "Y"}},
        {numbers + "a\r.jpg\rb.mid\r\r\nX\r 1\r\r\nY 2\n", "a.jpgb.mid", "X 1", {"Y"}},
        // The same stray CRs in a record line: the name and the date are read without them.
        {numbers + "a.jpg\nb.mid\nX\r 1\r\r\nY 2\n", "a.jpg", "b.mid", {"X", "Y"}},
        // The same behind a date field as the writer makes it.
        {numbers + "a.jpg\nb.mid\nX\r 1.00000000000000E+0000\r\nY 2\n", "a.jpg", "b.mid", {"X", "Y"}},
        // A Ctrl-Z is the end of the file wherever it stands.
        {numbers + "a.jpg\r\nb.m\x1Aid\r\nX 1\r\nY 2\r\n", "a.jpg", "b.m", {}},
        {numbers + "a.jpg\r\nb.mid\r\nX 1\r\nY\x1A 2\r\n", "a.jpg", "b.mid", {"X", "Y"}},
        // Missing path lines read as empty.
        {numbers + "a.jpg", "a.jpg", "", {}},
    };
    for (const Case& c : cases) {
        const DataTypeV2 data = read(c.text);
        EXPECT_EQ(data.BackgroundFile, c.background) << c.text;
        EXPECT_EQ(data.MusicFile, c.music) << c.text;
        EXPECT_EQ(data.Count, static_cast<int>(c.names.size())) << c.text;
        EXPECT_EQ(std::vector<std::string>(data.Names.begin() + 1, data.Names.end()), c.names) << c.text;
    }
}

TEST(DatabaseFile, ignoresLinesAfterTheLastRecordAndDropsThemOnSave)
{
    const std::string file = "1 20 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n" + Ivan
                             + " 2.90990000000000E+0004\r\nextra 1\r\n\r\nmore\r\n";
    const DataTypeV2 data = read(file);
    ASSERT_EQ(data.Count, 1);
    EXPECT_EQ(data.Names[1], Ivan);
    EXPECT_EQ(formatDatabase(data), "1 20 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n" + Ivan + " 2.90990000000000E+0004\r\n");
}

TEST(DamagedFile, readsWhatItCanWithoutSizingByCount)
{
    struct Case {
        std::string count;
        std::string recordLines;
        int expectedCount;
    };
    const Case cases[] = {
        {"-5", "X 1\r\nY 2\r\n", 2},  // no count at all: the lines there are read, never dropped
        {"2147483647", "X 1\r\nY 2\r\n", 2},
        {"99999999999999", "X 1", 1},
        {"3", "", 0},
        {"3", "\r\n\r\n", 2},  // empty lines are records present
    };
    for (const Case& c : cases) {
        const DataTypeV2 data = read(c.count + " 20 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n" + c.recordLines);
        EXPECT_EQ(data.Count, c.expectedCount) << c.count;
        EXPECT_EQ(data.Names.size(), static_cast<size_t>(c.expectedCount) + 1) << c.count;
        EXPECT_EQ(data.Dates.size(), data.Names.size());
        EXPECT_EQ(data.YearKnown.size(), data.Names.size());
    }
}

TEST(DamagedFile, keepsAnUnreadableRecordLineAsTheName)
{
    struct Case {
        std::string line;
        std::string name;
        double date;
        bool yearKnown;
    };
    const Case cases[] = {
        {Ivan, Ivan, 0, true},                                        // no blank
        {"", "", 0, true},
        {Ivan + " unknown", Ivan, 0, false},                          // no date, no year
        {"unknown", "", 0, false},
        {AnnaPetrova, AnnaPetrova, 0, true},                          // the last word is no number
        {Anna + " ", Anna + " ", 0, true},                            // an empty date text
        {Anna + " 1.5E", Anna + " 1.5E", 0, true},
        {Anna + " .5", Anna + " .5", 0, true},
        {Anna + " 0x10", Anna + " 0x10", 0, true},
        {Anna + " 1e5 x", Anna + " 1e5 x", 0, true},
        {Anna + " inf", Anna + " inf", 0, true},
        {Anna + " 3.2948000000000:E+0004", Anna + " 3.2948000000000:E+0004", 0, true},  // a damaged digit
        {Anna + " 2.9E+0004unknown", Anna, 2.9, false},               // eight characters go, whatever they are
        // The real-number syntax in all its forms.
        {Anna + " +29099", Anna, 29099, true},
        {Anna + " 29099.", Anna, 29099, true},
        {Anna + " 2.9099e4", Anna, 29099, true},
        {Anna + " -0.5E+0", Anna, -0.5, true},
        // Days outside 01.01.0001..31.12.9999 read as 0, the name stays; the first and the last
        // day keep any time of day.
        {Anna + " -693593", Anna, -693593, true},
        {Anna + " -693593.9002295949", Anna, -693593.9002295949, true},
        {Anna + " -693594", Anna, 0, true},
        {Anna + " 2958465", Anna, 2958465, true},
        {Anna + " 2958465.9002295949", Anna, 2958465.9002295949, true},
        {Anna + " 2958466", Anna, 0, true},
        {Anna + " 1E+0400", Anna, 0, true},
        {Anna + " 1E-0400 unknown", Anna, 0, false},
    };
    for (const Case& c : cases) {
        const DataTypeV2 data = read("1 20 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n" + c.line + "\r\n");
        ASSERT_EQ(data.Count, 1) << c.line;
        EXPECT_EQ(data.Names[1], c.name) << c.line;
        EXPECT_EQ(data.Dates[1], c.date) << c.line;
        EXPECT_EQ(data.YearKnown[1] != 0, c.yearKnown) << c.line;
    }
}

// Fields of the writer's form (and near misses) read as from_chars reads their text: the nearest
// double, whatever route the reader takes to it.
TEST(DateField, readsAsTheNearestDoubleOfItsText)
{
    const auto expectedDate = [](const std::string& field) {
        std::string_view text(field);
        if (text.front() == '+')
            text.remove_prefix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Beyond the range of a double is beyond the calendar too.
        if (error != std::errc() || end != text.data() + text.size())
            return 0.0;
        // Any time of day of 01.01.0001 (-693593 and beyond, toward -693594) to 31.12.9999.
        return value > -693594.0 && value < 2958466.0 ? value : 0.0;
    };
    const auto expectRead = [&](const std::string& field) {
        const DataTypeV2 data = read("1 20 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n" + Anna + " " + field + "\r\n");
        ASSERT_EQ(data.Count, 1) << field;
        EXPECT_EQ(data.Names[1], Anna) << field;
        const double expected = expectedDate(field);
        EXPECT_EQ(std::bit_cast<uint64_t>(data.Dates[1]), std::bit_cast<uint64_t>(expected)) << field;
    };

    for (const std::string field : {
             "9.99999999999999E+0006",  // largest mantissa, out of range
             "2.95846500000000E+0006", "2.95846500000001E+0006", "-6.93593000000000E+0005",
             "-6.93593000000001E+0005", "2.95846600000000E+0006", "-6.93594000000000E+0005",
             "2.95846599999999E+0006", "-6.93593999999999E+0005",
             "-0.00000000000000E+0000",  // keeps its sign, as from_chars gives it
             "+3.76539002295949E+0004", "3.76539002295949e+0004",
             "1.23456789012345E-0008",  // the smallest and largest exact powers, and one past each
             "1.23456789012345E-0009", "1.23456789012345E+0036", "1.23456789012345E+0037",
             "5.00000000000000E-0324", "1.00000000000000E+0400",
         })
        expectRead(field);

    std::mt19937_64 random(1899);
    std::uniform_int_distribution<uint64_t> digits(0, 999'999'999'999'999);
    std::uniform_int_distribution<int> exponent(-30, 50);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t d = digits(random);
        const int e = i % 2 == 0 ? exponent(random) : 4;
        char field[40];
        std::snprintf(field, sizeof field, "%s%c.%014lluE%c%04d", i % 3 == 0 ? "-" : i % 3 == 1 ? "" : "+",
                      static_cast<char>('0' + d / 100'000'000'000'000),
                      static_cast<unsigned long long>(d % 100'000'000'000'000), e < 0 ? '-' : '+', std::abs(e));
        expectRead(field);
    }

    // A field whose sign has no blank before it is no date: the whole line is the name.
    for (const std::string& line : {Anna + "--1.00000000000000E+0004", Anna + "x-1.00000000000000E+0004",
                                   std::string("1.00000000000000E+0004"), std::string("-1.00000000000000E+0004")}) {
        const DataTypeV2 data = read("1 20 4 0 1 0 0\r\n1 2 3 4 5\r\na\r\nb\r\n" + line + "\r\n");
        EXPECT_EQ(data.Names[1], line);
        EXPECT_EQ(data.Dates[1], 0);
    }
}

TEST(DamagedFile, readsOverEveryFieldOfWhatWasThere)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = 3;
    resizeRecords(data);
    data.LineStyle = 2;
    BaseRead(std::string_view(), data);
    EXPECT_EQ(data.Count, 0);
    EXPECT_EQ(data.FontSize, 0);
    EXPECT_EQ(data.LineStyle, 0);
    EXPECT_EQ(data.Colors[5], 0);
    EXPECT_EQ(data.BackgroundFile, "");
    EXPECT_EQ(data.Names.size(), 1u);
}

TEST_F(SaveToDisk, writeReplacesTheFileAndKeepsItsPermissions)
{
    const fs::path file = folder / "base.dat";
    writeFileBytes(file, "old contents");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const DataTypeV2 data = read(ExampleFile);
    const Result result = BaseWrite(file.string(), data);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(fileBytes(file), ExampleFile);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"base.dat"});
}

TEST_F(SaveToDisk, failedWriteReportsTheFileAndLeavesNothingBehind)
{
    const std::string missing = (folder / "no such folder" / "base.dat").string();
    Result result = BaseWrite(missing, read(ExampleFile));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("Не удалось записать файл «" + missing + "»"), std::string::npos) << result.message;

    // A folder in the way of the file: the rename fails after the data went to the temporary file.
    fs::create_directory(folder / "base.dat");
    writeFileBytes(folder / "base.dat" / "inside", "kept");
    result = BaseWrite((folder / "base.dat").string(), read(ExampleFile));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("base.dat"), std::string::npos);
    EXPECT_EQ(fileBytes(folder / "base.dat" / "inside"), "kept");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"base.dat"});
}

TEST_F(SaveToDisk, writeThatFailsPartWayLeavesThePreviousFileWhole)
{
    const fs::path file = folder / "base.dat";
    writeFileBytes(file, ExampleFile);
    DataTypeV2 big = read(ExampleFile);
    big.Count = 1000;
    resizeRecords(big);

    // A file-size limit makes the write itself fail once the temporary file holds 1000 bytes.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result result = BaseWrite(file.string(), big);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(file.string()), std::string::npos) << result.message;
    EXPECT_EQ(fileBytes(file), ExampleFile);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"base.dat"});
}

TEST_F(SaveToDisk, saveThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    // Each case: where the link chain starts, and the links to make (link -> target text).
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;
        std::string target;  // the file that must receive the data, relative to the folder
    };
    const Case cases[] = {
        {"beside the link", {{"base.dat", "real.dat"}}, "real.dat"},
        {"in another folder", {{"base.dat", "synced/real.dat"}}, "synced/real.dat"},
        {"up and across", {{"here/base.dat", "../synced/real.dat"}}, "synced/real.dat"},
        {"by an absolute path", {{"base.dat", "@synced/real.dat"}}, "synced/real.dat"},
        {"through a chain", {{"base.dat", "hop.dat"}, {"hop.dat", "synced/real.dat"}}, "synced/real.dat"},
        {"to a file not made yet", {{"base.dat", "synced/new.dat"}}, "synced/new.dat"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder / "synced");
        fs::create_directories(folder / "here");
        if (c.target.find("new") == std::string::npos)
            writeFileBytes(folder / c.target, "old contents");
        for (const auto& [link, target] : c.links) {
            const std::string text = target[0] == '@' ? (folder / target.substr(1)).string() : target;
            fs::create_symlink(text, folder / link);
        }
        const fs::path start = folder / c.links.front().first;

        const Result saved = BaseWrite(start.string(), read(ExampleFile));
        ASSERT_TRUE(saved.ok) << c.what << ": " << saved.message;
        EXPECT_EQ(fileBytes(folder / c.target), ExampleFile) << c.what;
        for (const auto& [link, target] : c.links)
            EXPECT_TRUE(fs::is_symlink(folder / link)) << c.what << ": " << link;
        // The temporary file was made beside the target and renamed: nothing is left anywhere.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << c.what << ": " << entry.path();
    }

    // A loop of links is no file to write: the save fails and the links stay as they were.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_symlink("b.dat", folder / "a.dat");
    fs::create_symlink("a.dat", folder / "b.dat");
    const Result looped = BaseWrite((folder / "a.dat").string(), read(ExampleFile));
    EXPECT_FALSE(looped.ok);
    EXPECT_NE(looped.message.find("a.dat"), std::string::npos) << looped.message;
    EXPECT_TRUE(fs::is_symlink(folder / "a.dat"));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST_F(SaveToDisk, savesOnlyWhatReadsBackTheSameAndLeavesTheOldFileOtherwise)
{
    struct Case {
        const char* what;
        std::function<void(DataTypeV2&)> change;
        std::string reason;
    };
    const Case cases[] = {
        {"a Ctrl-Z in the picture's name", [](DataTypeV2& d) { d.BackgroundFile = "a\x1A.jpg"; }, "имя файла фона"},
        {"a line break in the tune's name", [](DataTypeV2& d) { d.MusicFile = "a\r\nb.mid"; }, "имя музыкального файла"},
        {"a line break in a name", [](DataTypeV2& d) { d.Names.set(1, "a\nb"); }, "запись 1"},
        {"a Ctrl-Z in a name", [](DataTypeV2& d) { d.Names.set(2, "a\x1A"); }, "запись 2"},
        {"a day past the calendar", [](DataTypeV2& d) { d.Dates[2] = 2958466; }, "запись 2"},
    };
    const fs::path file = folder / "base.dat";
    for (const Case& c : cases) {
        writeFileBytes(file, ExampleFile);
        DataTypeV2 data = read(ExampleFile);
        c.change(data);
        const Result result = BaseWrite(file.string(), data);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.message.find(file.string()), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << c.what << ": " << result.message;
        EXPECT_EQ(fileBytes(file), ExampleFile) << c.what;
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"base.dat"}) << c.what;
    }
}

TEST_F(SaveToDisk, keepsTheFirstAndLastDayOfTheCalendarWithTheirTimeOfDay)
{
    using namespace std::chrono;
    DataTypeV2 data;
    setDefaults(data);
    for (const auto day : {1y / January / 1, 9999y / December / 31, 1899y / December / 30})
        appendRecord(data, Anna, serialAtTimeOfDay(day, EditorDayFraction), true);
    // What cannot be a day of the calendar is stored as 0 from the start, as it would read back.
    appendRecord(data, Ivan, std::nan(""), true);
    appendRecord(data, Ivan, -693594.5, false);
    ASSERT_EQ(data.Dates[4], 0);
    ASSERT_EQ(data.Dates[5], 0);

    const fs::path file = folder / "base.dat";
    ASSERT_TRUE(BaseWrite(file.string(), data).ok);
    DataTypeV2 back;
    ASSERT_TRUE(loadDatabase(file.string(), back).read());
    ASSERT_EQ(back.Count, data.Count);
    for (int i = 1; i <= data.Count; ++i)
        EXPECT_EQ(formatDateText(back.Dates[i], true), formatDateText(data.Dates[i], true)) << i;
    EXPECT_EQ(formatDateText(back.Dates[1], true), "01.01.0001");
    EXPECT_EQ(formatDateText(back.Dates[2], true), "31.12.9999");
}

TEST_F(SaveToDisk, refusesAFileLargerThanTheProgramReads)
{
    const fs::path file = folder / "base.dat";
    writeFileBytes(file, ExampleFile);
    DataTypeV2 data = read(ExampleFile);
    data.Names.set(1, std::string(MaxDatabaseSize, 'a'));
    const Result result = BaseWrite(file.string(), data);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("256 МБ"), std::string::npos) << result.message.substr(0, 300);
    EXPECT_EQ(fileBytes(file), ExampleFile);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"base.dat"});
}

TEST_F(SaveToDisk, takesAwayTheTemporaryFilesOfSavesThatDiedButNoneInUse)
{
    // A killed save leaves its temporary file under a name a later save of a process with the same
    // id would try first: the next save takes a free name and then clears away every leftover of
    // its file, its own process's and those of processes that are gone.
    const fs::path file = folder / "base.dat";
    const std::string mine = ".base.dat." + std::to_string(getpid()) + "-";
    for (int serial = 1; serial <= 50; ++serial)
        writeFileBytes(folder / (mine + std::to_string(serial) + ".tmp"), "left over");
    // Process ids above the kernel's limit belong to no process.
    writeFileBytes(folder / ".base.dat.99999999-1.tmp", "left over");
    // Kept: a save in progress (its file locked, even under this process's id), a leftover of a
    // process that still runs, the leftovers of another file, names of the user's.
    const fs::path inUse = folder / (mine + "77.tmp");
    writeFileBytes(inUse, "being written");
    const int held = ::open(inUse.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::vector<std::string> kept = {inUse.filename().string(), ".base.dat." + std::to_string(getppid()) + "-1.tmp",
                                           mine + "x.tmp", ".other.dat." + std::to_string(getpid()) + "-1.tmp", "base.dat.tmp"};
    for (const std::string& name : kept)
        if (name != inUse.filename().string())
            writeFileBytes(folder / name, "the user's");

    const Result result = BaseWrite(file.string(), read(ExampleFile));
    ::close(held);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(fileBytes(file), ExampleFile);
    std::vector<std::string> expected = kept;
    expected.push_back("base.dat");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(), expected);
}

TEST(QuotedText, isCutAtThreeHundredCharactersAsTheWindowsCountThem)
{
    std::string cyrillic;
    for (int i = 0; i < 400; ++i)
        cyrillic += "ж";
    std::string cyrillicCut;
    for (int i = 0; i < 300; ++i)
        cyrillicCut += "ж";
    const std::pair<std::string, std::string> cases[] = {
        {"a.dat", "«a.dat»"},
        {std::string(300, 'a'), "«" + std::string(300, 'a') + "»"},
        {std::string(301, 'a'), "«" + std::string(300, 'a') + "…»"},
        {cyrillic, "«" + cyrillicCut + "…»"},
        // A character beyond 16 bits counts two and is never split.
        {std::string(299, 'a') + "\xF0\x9F\x98\x80", "«" + std::string(299, 'a') + "…»"},
        {std::string(298, 'a') + "\xF0\x9F\x98\x80", "«" + std::string(298, 'a') + "\xF0\x9F\x98\x80»"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(inQuotes(text), shown) << text.size();
}
