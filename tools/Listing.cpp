#include "tools/Listing.h"

#include "engine/BirthTable.h"
#include "engine/RowTexts.h"
#include "store/BaseData.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "tools/RowBuffer.h"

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

// Windows-1251 needs at most three UTF-8 bytes a character (the euro sign, U+FFFD).
constexpr size_t MaxBytesPerChar = sizeof(Cp1251Char::Utf8);

// Writes the name at out, which has room for MaxBytesPerChar bytes a character and one more;
// returns the end. A listing converts every name: a lookup per byte keeps that from costing
// more than the rest of the row.
char* putUtf8Name(const std::array<Cp1251Char, 256>& chars, std::string_view name, char* out)
{
    for (char c : name) {
        const Cp1251Char& u = chars[static_cast<unsigned char>(c)];
        // All four bytes at once: the one past the character is overwritten by the next.
        std::memcpy(out, &u, sizeof u);
        out += u.Size;
    }
    return out;
}

// A row text of at most Room bytes kept for the rows that share it, in a block it can be
// copied from 16 bytes at a time.
template <size_t Room>
class KeptText {
public:
    static constexpr size_t Wide = Room + 16;

    template <class Make>
    void make(Make make)
    {
        std::string text;
        make(text);
        assert(text.size() <= Room);
        length_ = std::min(text.size(), Room);
        std::memcpy(bytes_, text.data(), length_);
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
        const year_month_day born{year{r.Year}, month{r.Month}, day{r.Day}};

        out.reserve(2 * MaxBytesPerChar * r.NameSize + RowRoom);
        const size_t nameStart = out.size();
        out.commit(putUtf8Name(chars_, Record::nameAt(place), out.room()));
        const size_t nameLength = out.size() - nameStart;
        out.put('\t');
        out.commit(putDateText(out.room(), born, r.YearKnown));
        out.put('\t');

        const AgeTexts& age = ageTexts(r.YearKnown, r.Age);
        age.Column.put(out);

        const int32_t rest = r.MonthsLeft != 0 ? restOfDays(born, todayDay_) : 0;
        const int32_t key = nearnessKey(r.MonthsLeft, r.DaysLeft);
        if (nearnessKey_ != key || rest_ != rest) {
            nearnessKey_ = key;
            rest_ = rest;
            nearness_.make([&](std::string& text) {
                text += '\t';
                writeTimeLeftText(text, r.MonthsLeft, r.DaysLeft);
                text += '\t';
                writeHintLead(text, r.MonthsLeft, r.DaysLeft, rest);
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
    const AgeTexts& ageTexts(bool yearKnown, int32_t age)
    {
        const bool kept = age >= 0 && static_cast<size_t>(age) < known_.size();
        AgeTexts& texts = !yearKnown ? unknown_ : kept ? known_[static_cast<size_t>(age)] : spare_;
        if (!texts.Made) {
            texts.Column.make([&](std::string& text) { writeAgeText(text, yearKnown, age); });
            texts.Before.make([&](std::string& text) { writeHintSubjectBefore(text, yearKnown); });
            texts.After.make([&](std::string& text) { writeHintSubjectAfter(text, yearKnown, age); });
            texts.Made = &texts != &spare_;
        }
        return texts;
    }

    unsigned todayDay_;
    const std::array<Cp1251Char, 256>& chars_ = cp1251Chars();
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
    NearnessOrder order;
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
            const BirthEntry c = finder.find(0, line.Date, born);
            const Record r{line.NameSize, static_cast<int16_t>(c.Age), static_cast<uint16_t>(c.DaysLeft),
                           static_cast<uint16_t>(static_cast<int>(born.year())),
                           static_cast<uint16_t>(static_cast<unsigned>(born.month())),
                           static_cast<uint16_t>(static_cast<unsigned>(born.day())),
                           static_cast<uint16_t>(c.MonthsLeft), line.YearKnown != 0};
            std::memcpy(line.Place, &r, sizeof r);
            order.count(nearnessKey(c));
        }
        count += lineCount;
    }

    // Equal keys keep file order.
    order.startPlacing();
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
        table[order.place(nearnessKey(r.MonthsLeft, r.DaysLeft))] = place;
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
