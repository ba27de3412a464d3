#pragma once

#include "reminder/BirthTable.h"

#include <cassert>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Russian texts of a reminder row and of its hint, in UTF-8.

// " год", " года" or " лет" for an age (the word of its absolute value for a negative one).
std::string ageWord(int32_t n);
// " день", " дня" or " дней" after a number of days in the time-left column.
std::string dayWord(int32_t n);

// "35 лет"; empty when the year of birth is not known.
std::string ageText(const BirthEntry& entry);
// "сегодня", "завтра", "послезавтра", "ост. 5 дней", "ост. 3 мес".
std::string timeLeftText(const BirthEntry& entry);
// The hint sentence: "спустя 1 месяц и 5 дней (36 дней) Иван исполнится 40 лет". today is a whole day serial.
std::string hintSentence(const BirthEntry& entry, double today);

// The words of the hint carry no leading space.
// "месяц", "месяца" or "месяцев".
std::string monthWord(int32_t n);
// The word after the total of days: 110 to 119 take "дней" as 10 to 19 do.
std::string totalDaysWord(int32_t n);
// The word after the rest of days past the whole months; empty for a negative number.
std::string restDaysWord(int32_t n);

// The days past the whole months in the hint: the birth day of month minus today's, borrowing
// the length of the month before the birth month in the year of birth. Negative only for a
// birthday early in March seen late in a month longer than that February.
int32_t restOfDays(double birthDate, double today);
// The same from the birth date and today's day of the month.
int32_t restOfDays(std::chrono::year_month_day born, unsigned todayDay);

// The hint text over table entry row (from rowUnderY): nullopt leaves the current hint as it is
// (an empty table, or a row above the first), an empty text below the last entry. The name in
// it is cut as the rows show it (shownName).
std::optional<std::string> hoverHint(const std::vector<BirthEntry>& table, int32_t row, double today);

// Text written piece by piece with room made once per row instead of a check per piece: the
// companion's listing writes a hundred thousand rows of some twenty pieces each.
class RowBuffer {
public:
    // Room for at least bytes more; what is written stays.
    void reserve(size_t bytes)
    {
        if (buf_.size() - size_ < bytes)
            buf_.resize(size_ + bytes);
    }

    // Only within the room reserved.
    void put(std::string_view text)
    {
        assert(buf_.size() - size_ >= text.size());
        std::memcpy(buf_.data() + size_, text.data(), text.size());
        size_ += text.size();
    }
    void put(char c)
    {
        assert(buf_.size() > size_);
        buf_[size_++] = c;
    }
    // length bytes from a block readable up to the next multiple of 16 past them, copied 16 at
    // a time into room that holds as much; the bytes past length are written over by what
    // follows. A text copied from earlier in this buffer must start 16 bytes or more back.
    void putWide(const char* from, size_t length)
    {
        const size_t wide = (length + 15) & ~size_t{15};
        assert(buf_.size() - size_ >= wide);
        char* to = buf_.data() + size_;
        assert(from >= to + wide || from + 16 <= to);
        for (size_t i = 0; i < wide; i += 16)
            std::memcpy(to + i, from + i, 16);
        size_ += length;
    }
    void putNumber(int32_t n)
    {
        assert(buf_.size() - size_ >= MaxNumberBytes);
        size_ = static_cast<size_t>(std::to_chars(buf_.data() + size_, buf_.data() + buf_.size(), n).ptr - buf_.data());
    }

    // The reserved room for a writer of its own, which then says where it stopped.
    char* room() { return buf_.data() + size_; }
    void commit(char* end)
    {
        assert(end >= room() && end <= buf_.data() + buf_.size());
        size_ = static_cast<size_t>(end - buf_.data());
    }

    std::string_view text() const { return {buf_.data(), size_}; }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }

    static constexpr size_t MaxNumberBytes = 11;

private:
    std::string buf_;
    size_t size_ = 0;
};

// The room the texts below need at most, besides the name the hint carries.
inline constexpr size_t MaxRowTextBytes = 256;

// The same texts written into a buffer with that room reserved; the hint takes the name already
// in UTF-8, as the listing converts each name once for two fields.
void writeAgeText(RowBuffer& out, const BirthEntry& entry);
void writeTimeLeftText(RowBuffer& out, const BirthEntry& entry);
void writeHintSentence(RowBuffer& out, const BirthEntry& entry, std::string_view utf8Name, double today);

// The hint sentence is its lead, which says when ("спустя 1 месяц и 5 дней (36 дней) "), then
// its subject, which says who and what ("Анна исполнится 40 лет"). rest is the entry's
// restOfDays; only a lead with whole months uses it. The listing keeps a lead for the many rows
// that share it.
void writeHintLead(RowBuffer& out, int32_t monthsLeft, int32_t daysLeft, int32_t rest);
void writeHintSubject(RowBuffer& out, const BirthEntry& entry, std::string_view utf8Name);
// The subject is its words before the name ("у " when the year is not known), the name, and its
// words after it (" исполнится 40 лет").
void writeHintSubjectBefore(RowBuffer& out, const BirthEntry& entry);
void writeHintSubjectAfter(RowBuffer& out, const BirthEntry& entry);
