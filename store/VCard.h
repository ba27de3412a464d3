#pragma once

#include "store/BaseData.h"
#include "store/Result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Contacts files in and out: vCard 2.1, 3.0 and 4.0 are read, vCard 3.0 is written.

// Why a card brings no record.
enum class SkipReason {
    NoName,            // neither FN nor N gives a name
    NoBirthday,        // no BDAY
    NotADate,          // a BDAY given as free text or as a day that does not exist
    UnknownCharset,    // the name is in a character set we do not read, or its bytes do not fit it
    NameNotCp1251,     // the name holds a character Windows-1251 cannot hold
    Duplicate,         // the same name and birthday are already in the database
};
inline constexpr size_t SkipReasonCount = 6;

// The record a card gives: the name in Windows-1251 bytes, the birth date as a day serial carrying
// the editor's time of day; a card without the year is dated in 2000, a leap year, so that 29
// February stays a valid date.
struct ContactBirthday {
    std::string name;
    double date = 0;
    bool yearKnown = true;
    friend bool operator==(const ContactBirthday&, const ContactBirthday&) = default;
};

// One card of a contacts file: the record it gives, or why it gives none.
struct ContactCard {
    std::optional<ContactBirthday> birthday;
    SkipReason skipped = SkipReason::NoName;
};

// Every card of the bytes of a contacts file, in order. Duplicates are not looked for here.
std::vector<ContactCard> readVCards(std::string_view bytes);

struct ImportTally {
    size_t cards = 0;
    size_t added = 0;
    std::array<size_t, SkipReasonCount> skipped{};
};

// Appends the records of the cards that are not yet in data (the same name, day and month, and
// the same year when both know it), in the order of the file.
ImportTally appendVCards(std::string_view bytes, DataTypeV2& data);

// A contacts file with a photo in every card runs to some megabytes; a larger one is refused
// rather than read into memory.
inline constexpr size_t MaxContactsFileSize = size_t{256} << 20;

// Reads the contacts file at path and appends its records. An error, with nothing appended, when
// the file cannot be read or holds no card at all.
Result importVCardFile(const std::string& path, DataTypeV2& data, ImportTally& tally);

// "Добавлено записей: 2. Пропущено карточек: 1, из них без даты рождения: 1." (UTF-8).
std::string importReport(const ImportTally& tally);

// One vCard 3.0 per record: FN, N, BDAY as YYYY-MM-DD, or --MMDD without the year; UTF-8, CR LF,
// lines folded at 75 octets.
std::string formatVCards(const DataTypeV2& data);
