#include "reminder/Listing.h"

#include "reminder/BirthTable.h"
#include "reminder/RowTexts.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

// cp1251ToUtf8 taken byte by byte once: a listing converts every name, and a table lookup per
// byte keeps that from costing more than the rest of the row.
class NameConverter {
public:
    // Windows-1251 needs at most three UTF-8 bytes a character (the euro sign, U+FFFD).
    static constexpr size_t MaxBytesPerChar = 3;

    NameConverter()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const std::string utf8 = cp1251ToUtf8(std::string_view(&c, 1));
            Utf8& u = utf8_[static_cast<size_t>(byte)];
            u.size = static_cast<uint8_t>(std::min(utf8.size(), sizeof u.bytes));
            std::copy_n(utf8.data(), u.size, u.bytes);
        }
    }

    // Writes the name at out, which has room for MaxBytesPerChar bytes a character and one more;
    // returns the end.
    char* put(std::string_view name, char* out) const
    {
        for (char c : name) {
            const Utf8& u = utf8_[static_cast<unsigned char>(c)];
            // All four bytes at once: the one past the character is overwritten by the next.
            std::memcpy(out, &u, sizeof u);
            out += u.size;
        }
        return out;
    }

private:
    struct Utf8 {
        char bytes[MaxBytesPerChar] = {};
        uint8_t size = 0;
    };
    static_assert(sizeof(Utf8) == MaxBytesPerChar + 1);
    std::array<Utf8, 256> utf8_;
};

// A row text of at most Room bytes kept for the rows that share it, in a block it can be
// copied from 16 bytes at a time.
template <size_t Room>
class KeptText {
public:
    static constexpr size_t Wide = Room + 16;

    template <class Make>
    void make(Make make)
    {
        RowBuffer text;
        text.reserve(Room);
        make(text);
        assert(text.size() <= Room);
        length_ = std::min(text.size(), Room);
        std::memcpy(bytes_, text.text().data(), length_);
    }

    void put(RowBuffer& out) const { out.putWide(bytes_, length_); }

private:
    char bytes_[Wide] = {};
    size_t length_ = 0;
};

// A record as its row needs it, kept in the file's own bytes just in front of its name: the
// lines read are done with, and the line the writer makes has room for both. It lies at any
// address, so it is read and written with memcpy.
struct Record {
    uint64_t NameSize;  // Windows-1251 bytes after the record
    int16_t Age;        // within the calendar's years -9998..10000
    uint16_t DaysLeft;
    uint16_t Year;
    uint16_t Month : 4, Day : 5, MonthsLeft : 4, YearKnown : 1;

    static Record at(const char* place)
    {
        Record r;
        std::memcpy(&r, place, sizeof r);
        return r;
    }
    static std::string_view nameAt(const char* place)
    {
        return {place + sizeof(Record), at(place).NameSize};
    }
};
static_assert(sizeof(Record) == 16);

// The rows are made of the UTF-8 name, the date, and texts that many rows share, each made
// once by the row texts' own writers: the age column and the hint's words after the name for
// each age, and the time-left column with the hint's lead, which the table's order of time left
// gives to runs of rows one after the other.
class RowWriter {
public:
    explicit RowWriter(double today)
        : todayDay_(static_cast<unsigned>(serialToDate(today).day()))
    {
    }

    void put(RowBuffer& out, const char* place)
    {
        const Record r = Record::at(place);
        BirthEntry entry;
        entry.YearKnown = r.YearKnown;
        entry.Age = r.Age;
        entry.MonthsLeft = r.MonthsLeft;
        entry.DaysLeft = r.DaysLeft;
        const year_month_day born{year{r.Year}, month{r.Month}, day{r.Day}};

        out.reserve(2 * NameConverter::MaxBytesPerChar * r.NameSize + RowRoom);
        const size_t nameStart = out.size();
        out.commit(converter_.put(Record::nameAt(place), out.room()));
        const size_t nameLength = out.size() - nameStart;
        out.put('\t');
        out.commit(putDateText(out.room(), born, entry.YearKnown));
        out.put('\t');

        const AgeTexts& age = ageTexts(entry);
        age.Column.put(out);

        const int32_t rest = entry.MonthsLeft != 0 ? restOfDays(born, todayDay_) : 0;
        if (nearnessKey_ != r.MonthsLeft * 100 + r.DaysLeft || rest_ != rest) {
            nearnessKey_ = r.MonthsLeft * 100 + r.DaysLeft;
            rest_ = rest;
            nearness_.make([&](RowBuffer& text) {
                text.put('\t');
                writeTimeLeftText(text, entry);
                text.put('\t');
                writeHintLead(text, entry.MonthsLeft, entry.DaysLeft, rest);
            });
        }
        nearness_.put(out);

        age.Before.put(out);
        out.putWide(out.text().data() + nameStart, nameLength);
        age.After.put(out);
        out.put('\n');
    }

private:
    using AgeText = KeptText<MaxRowTextBytes>;
    // The time-left column and the lead: two texts and two tabs.
    using NearnessText = KeptText<2 * MaxRowTextBytes + 2>;
    struct AgeTexts {
        AgeText Column;
        AgeText Before;
        AgeText After;
        bool Made = false;
    };
    // Besides the name's two copies: the kept texts as they are copied, the date, the tabs,
    // the newline, and the 16 bytes past the name that its copies may write over.
    static constexpr size_t RowRoom = 3 * AgeText::Wide + NearnessText::Wide + MaxDateTextSize + 3 + 16;

    // The ages people have are kept; any other is made anew in a spare.
    const AgeTexts& ageTexts(const BirthEntry& entry)
    {
        const bool kept = entry.Age >= 0 && static_cast<size_t>(entry.Age) < known_.size();
        AgeTexts& texts = !entry.YearKnown ? unknown_ : kept ? known_[static_cast<size_t>(entry.Age)] : spare_;
        if (!texts.Made) {
            texts.Column.make([&](RowBuffer& text) { writeAgeText(text, entry); });
            texts.Before.make([&](RowBuffer& text) { writeHintSubjectBefore(text, entry); });
            texts.After.make([&](RowBuffer& text) { writeHintSubjectAfter(text, entry); });
            texts.Made = &texts != &spare_;
        }
        return texts;
    }

    unsigned todayDay_;
    const NameConverter converter_;
    std::array<AgeTexts, 150> known_;
    AgeTexts unknown_;
    AgeTexts spare_;
    int32_t nearnessKey_ = -1;
    int32_t rest_ = 0;
    NearnessText nearness_;
};

}  // namespace

bool writeListing(std::string databaseBytes, double today, const std::function<bool(std::string_view)>& write)
{
    // Every record with its coming birthday, and how many fall on each nearness.
    DataTypeV2 settings;
    RecordLines lines(databaseBytes, settings);
    // The records are laid down one after the other from the front of the bytes. A line too
    // short to hold its record, which only a damaged file has, gets a place of its own.
    char* packed = databaseBytes.data();
    struct OwnPlace {
        size_t Record;
        std::string Bytes;
    };
    std::deque<OwnPlace> ownPlaces;
    size_t count = 0;
    std::array<uint32_t, MaxNearnessKey + 2> before{};
    const ComingBirthdayFinder finder(today);
    // Read in batches, and the coming birthdays of a batch found in a loop of their own: each
    // is a long chain of dependent steps, and a short loop lets the processor run several at once.
    struct Line {
        char* Place = nullptr;
        uint64_t NameSize = 0;
        double Date = 0;
        uint8_t YearKnown = 0;
    };
    std::array<Line, 256> batch;
    for (size_t lineCount = batch.size(); lineCount == batch.size();) {
        lineCount = 0;
        std::string_view name;
        for (; lineCount < batch.size(); ++lineCount) {
            Line& line = batch[lineCount];
            if (!lines.next(name, line.Date, line.YearKnown))
                break;
            const size_t size = sizeof(Record) + name.size();
            if (size <= static_cast<size_t>(lines.position() - packed)) {
                line.Place = packed;
                packed += size;
            } else {
                line.Place = ownPlaces.emplace_back(OwnPlace{count + lineCount, std::string(size, '\0')}).Bytes.data();
            }
            std::memmove(line.Place + sizeof(Record), name.data(), name.size());
            line.NameSize = name.size();
        }
        for (size_t i = 0; i < lineCount; ++i) {
            const Line& line = batch[i];
            const year_month_day born = serialToDate(line.Date);
            const ComingBirthday c = finder.find(0, line.Date, born);
            const Record r{line.NameSize, static_cast<int16_t>(c.Age), static_cast<uint16_t>(c.DaysLeft),
                           static_cast<uint16_t>(static_cast<int>(born.year())),
                           static_cast<uint16_t>(static_cast<unsigned>(born.month())),
                           static_cast<uint16_t>(static_cast<unsigned>(born.day())),
                           static_cast<uint16_t>(c.MonthsLeft), line.YearKnown != 0};
            std::memcpy(line.Place, &r, sizeof r);
            ++before[static_cast<size_t>(nearnessKey(c)) + 1];
        }
        count += lineCount;
    }

    // The table's order by counting: equal keys keep file order.
    for (size_t k = 1; k < before.size(); ++k)
        before[k] += before[k - 1];
    // The records in file order: the laid-down ones one after the other, the others between.
    std::vector<const char*> table(count);
    const char* laidDown = databaseBytes.data();
    auto own = ownPlaces.begin();
    for (size_t i = 0; i < count; ++i) {
        const char* place = laidDown;
        if (own != ownPlaces.end() && own->Record == i)
            place = (own++)->Bytes.data();
        const Record r = Record::at(place);
        if (place == laidDown)
            laidDown += sizeof(Record) + r.NameSize;
        table[before[static_cast<size_t>(r.MonthsLeft * 100 + r.DaysLeft)]++] = place;
    }

    // Handed on in blocks: a hundred thousand rows would otherwise sit in memory whole.
    constexpr size_t BlockSize = 1 << 16;
    const auto rows = std::make_unique<RowWriter>(today);
    RowBuffer out;
    for (size_t k = 0; k < table.size(); ++k) {
        // The table's order visits the records at random; fetching them well ahead keeps the
        // rows from waiting on memory for each.
        if (k + 64 < table.size()) {
            __builtin_prefetch(table[k + 64]);
            __builtin_prefetch(table[k + 64] + 63);
        }
        rows->put(out, table[k]);
        if (out.size() >= BlockSize) {
            if (!write(out.text()))
                return false;
            out.clear();
        }
    }
    return out.size() == 0 || write(out.text());
}
