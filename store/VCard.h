#pragma once

#include "store/BaseData.h"
#include "store/Result.h"
#include "store/WorkProgress.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Contacts files in and out: vCard 2.1, 3.0 and 4.0 are read, vCard 3.0 is written. A file is
// read in UTF-8, in an 8-bit character set or in UTF-16 (either byte order, with or without a
// byte-order mark), with its lines ending in CR LF, LF, CR alone or CR CR LF.

// Why a card brings no record.
enum class SkipReason {
    NoName,          // neither FN nor N gives a name
    NoBirthday,      // no BDAY
    NotADate,        // a BDAY given as free text or as a day that does not exist
    UnknownCharset,  // the name is in a character set we do not read, or its bytes do not fit it
    NameNotCp1251,   // the name holds a character with no near form in Windows-1251 (Chinese, an emoji)
    LineTooLong,     // its FN, N or BDAY line is longer than MaxContactLine
    Duplicate,       // the same name and birthday are already in the database
};
inline constexpr size_t SkipReasonCount = 7;

// What a contacts file may be, so that reading one takes memory for what it keeps, not for its
// size: a larger file, or one with more cards, is refused with a message; a longer line of a
// name or a birthday skips its card, and any other longer line (a photo) is passed over.
inline constexpr size_t MaxContactsFileSize = size_t{1} << 30;
inline constexpr size_t MaxContactCards = 2'000'000;
inline constexpr size_t MaxContactLine = size_t{64} << 10;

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
    // The record's name has letters that Windows-1251 lacks replaced by their nearest forms.
    bool nameChanged = false;
    // The name as the card writes it (UTF-8, cut to ReportNameLength characters), for a report
    // that names the card: set when the card is skipped or its name changed, empty when the card
    // has no name that reads.
    std::string written;
};

// Names in a report are cut to this many characters, an ellipsis after them.
inline constexpr size_t ReportNameLength = 60;

// Reads the cards of a contacts file as its bytes come, handing each card on as soon as it ends;
// the file is never held whole.
class VCardReader {
public:
    explicit VCardReader(std::function<void(ContactCard&&)> takeCard);
    ~VCardReader();
    VCardReader(const VCardReader&) = delete;
    VCardReader& operator=(const VCardReader&) = delete;

    // bytes are every byte not yet read, the earlier first; atEnd when no more will come. Returns
    // how many were read: the rest (half a UTF-16 character) must come again at the front.
    size_t read(std::string_view bytes, bool atEnd);

    size_t cards() const;
    // The file holds more than MaxContactCards cards: reading stopped there.
    bool tooManyCards() const;
    // What the bytes look like when they held no card (UTF-8): "он пуст", "в нём рисунок PNG",
    // "в нём текст без строки BEGIN:VCARD (первая строка: «…»)".
    std::string whatItHolds() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Every card of the bytes of a contacts file, in order. Duplicates are not looked for here.
std::vector<ContactCard> readVCards(std::string_view bytes);

// A skipped card as the report names it: its place in the file (from 1) and its name in UTF-8.
struct SkippedCard {
    size_t number = 0;
    std::string name;
    SkipReason reason = SkipReason::NoName;
    friend bool operator==(const SkippedCard&, const SkippedCard&) = default;
};

// A name as the card wrote it and as it is kept (both UTF-8).
struct ChangedName {
    std::string written;
    std::string kept;
    friend bool operator==(const ChangedName&, const ChangedName&) = default;
};

// A report names this many skipped cards and changed names, and counts the rest.
inline constexpr size_t ReportedCards = 10;

struct ImportTally {
    size_t cards = 0;
    size_t added = 0;
    std::array<size_t, SkipReasonCount> skipped{};
    std::vector<SkippedCard> skippedCards;  // the first ReportedCards skipped, in file order
    size_t namesChanged = 0;
    std::vector<ChangedName> changedNames;  // the first ReportedCards of them
};

// The records a contacts file adds to a database, found without changing it: they go in all at
// once, later, through appendImport.
struct ContactsImport {
    std::vector<ContactBirthday> records;
    ImportTally tally;
};

// The cards of bytes that are not yet in data (the same name, day and month, and the same year
// when both know it), in the order of the file.
ContactsImport planImport(std::string_view bytes, const DataTypeV2& data);

// Reads the contacts file at path and finds the records it adds to data, as planImport does. An
// error, and no records, when the file cannot be read, holds no card at all, has more than
// MaxContactCards cards, would make the database larger than the program reads, or progress was
// cancelled. data is only read, and may be a copy taken for a reader on another thread.
Result readContactsFile(const std::string& path, const DataTypeV2& data, ContactsImport& import,
                        WorkProgress* progress = nullptr);

// Appends the records found, in their order.
void appendImport(const ContactsImport& import, DataTypeV2& data);

// Puts the records of imported in place of data's, at once: imported is a copy of data with an
// import appended, made on a reader's thread so that appending a million records costs the
// window's thread nothing. False, nothing changed, when data no longer has the countBefore
// records the copy was made from.
bool takeImportedRecords(DataTypeV2& data, DataTypeV2&& imported, int countBefore);

// planImport and appendImport at once.
ImportTally appendVCards(std::string_view bytes, DataTypeV2& data);

// readContactsFile and appendImport at once: nothing is appended on an error.
Result importVCardFile(const std::string& path, DataTypeV2& data, ImportTally& tally);

// "Добавлено записей: 2\nПропущено карточек: 1\n  без даты рождения: 1\n", then the skipped cards
// and the changed names by name (UTF-8).
std::string importReport(const ImportTally& tally);

// One vCard 3.0 per record: FN, N, BDAY as YYYY-MM-DD, or --MMDD without the year; UTF-8, CR LF,
// lines folded at 75 octets.
std::string formatVCards(const DataTypeV2& data);
// The same into out, reserving room first; false, out unfinished, when progress was cancelled.
bool formatVCards(const DataTypeV2& data, std::string& out, WorkProgress* progress);
