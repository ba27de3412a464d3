/*
 * Tests reading contacts in vCard form into birthday records and writing records back out.
 * readVCards turns text into ContactCard values, each holding either a birthday (a name in the
 * cp1251 code page, a date serial and a year-known flag) or the SkipReason for the card.
 * VCardReader does the same over bytes handed over in pieces. readContactsFile, appendVCards and
 * importVCardFile add the found birthdays to a DataTypeV2 store, skip those already there and
 * tally every reason for importReport to print. formatVCards writes the records as vCard 3.0 text,
 * which the round-trip test feeds back through appendVCards to get equal arrays.
 */
#include "store/VCard.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

using namespace std::chrono;

namespace {

// What a card must give: a UTF-8 name and a birthday, or the reason it is skipped.
struct CardCase {
    // The label shows up through SCOPED_TRACE, so a failing case names itself.
    const char* label;
    std::string card;
    std::string name;
    // The expected calendar day; a card without a year is expected in year 2000.
    year_month_day date{};
    bool yearKnown = true;
    // When set, name, date and yearKnown are ignored, and the card must carry no birthday at all.
    std::optional<SkipReason> skipped;
    bool changed = false;  // letters Windows-1251 lacks were replaced
};

// Wraps property lines in BEGIN, VERSION 3.0 and END; the lines passed in must carry their own CR
// LF.
std::string card30(const std::string& lines)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

// The same wrapper for version 2.1, whose folding and charset rules differ from 3.0.
std::string card21(const std::string& lines)
{
    return "BEGIN:VCARD\r\nVERSION:2.1\r\n" + lines + "END:VCARD\r\n";
}

constexpr year_month_day March15{year{1980}, March, day{15}};
// Year 2000 is a leap year, so a 29 February without a year still makes a valid date, as the
// table's no-year case shows.
constexpr year_month_day March15NoYear{year{2000}, March, day{15}};

// An accepted card whose name needed no replacement of letters.
CardCase gives(const char* label, std::string card, std::string name, year_month_day date, bool yearKnown = true)
{
    return {label, std::move(card), std::move(name), date, yearKnown, std::nullopt};
}

// Name and date stay empty, because a skipped card yields no birthday to compare.
CardCase skips(const char* label, std::string card, SkipReason reason)
{
    return {label, std::move(card), "", {}, true, reason};
}

// An accepted card whose name had letters outside the code page replaced, so nameChanged must be
// set.
CardCase changes(const char* label, std::string card, std::string name, year_month_day date)
{
    return {label, std::move(card), std::move(name), date, true, std::nullopt, true};
}

// A line of a million parameters, a few megabytes long.
std::string manyParameters(const std::string& name)
{
    // One million copies of ";X=1" add about 4 MB to a single line. On an ignored NOTE line the
    // card still reads; on the FN line the card is skipped as LineTooLong.
    std::string line = name;
    for (int i = 0; i < 1'000'000; ++i)
        line += ";X=1";
    return line;
}

// The gives cases cover each form of date, each no-year form, property groups, lower case, LF
// ends, folds with a blank or a tab, escapes, quoted-printable and each charset. The changes cases
// cover names whose letters are replaced by plain ones. The skips cases give one card per
// SkipReason. The length limit cases use MaxContactLine, so a BDAY value of that many digits plus
// its prefix passes the limit, as does a name whose folded pieces are each shorter.
const std::vector<CardCase> Cards = {
    gives("extended date", card30("FN:Анна Петрова\r\nBDAY:1980-03-15\r\n"), "Анна Петрова", March15),
    gives("basic date", card30("FN:Анна\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("date with a time", card30("FN:Анна\r\nBDAY:1980-03-15T00:00:00Z\r\n"), "Анна", March15),
    gives("basic date with a time", card30("FN:Анна\r\nBDAY:19800315T120000+0300\r\n"), "Анна", March15),
    gives("no year, basic", card30("FN:Анна\r\nBDAY:--0315\r\n"), "Анна", March15NoYear, false),
    gives("no year, extended", card30("FN:Анна\r\nBDAY:--03-15\r\n"), "Анна", March15NoYear, false),
    gives("29 February without a year", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Анна\r\nBDAY;VALUE=date:--0229\r\nEND:VCARD\r\n",
          "Анна", year{2000} / February / 29, false),
    gives("VALUE=date", card30("FN:Анна\r\nBDAY;VALUE=date:1980-03-15\r\n"), "Анна", March15),
    gives("Apple's omitted year", card30("FN:Анна\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-03-15\r\n"), "Анна", March15NoYear, false),
    gives("Apple's mark with a real year", card30("FN:Анна\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1980-03-15\r\n"), "Анна", March15),
    gives("grouped property", card30("FN:Анна\r\nitem1.BDAY:1980-03-15\r\n"), "Анна", March15),
    gives("lower-case names", "begin:vcard\r\nversion:3.0\r\nfn:Анна\r\nbday:1980-03-15\r\nend:vcard\r\n", "Анна", March15),
    gives("N when there is no FN", card30("N:Петрова;Анна;Сергеевна;;\r\nBDAY:1980-03-15\r\n"), "Анна Петрова", March15),
    gives("N with the given name only", card30("N:;Анна;;;\r\nBDAY:1980-03-15\r\n"), "Анна", March15),
    gives("LF line ends", "BEGIN:VCARD\nVERSION:3.0\nFN:Анна\nBDAY:1980-03-15\nEND:VCARD\n", "Анна", March15),
    gives("folded line", card30("FN:Анна Пет\r\n ровна\r\nBDAY:1980-03-15\r\n"), "Анна Петровна", March15),
    gives("line folded with a tab", card30("FN:Анна Пет\r\n\tровна\r\nBDAY:1980-03-15\r\n"), "Анна Петровна", March15),
    gives("2.1 fold keeps its blank", card21("FN:Анна\r\n Петрова\r\nBDAY:19800315\r\n"), "Анна Петрова", March15),
    gives("escapes", card30("FN:Петров\\, Иван\\; мл.\\\\\\nстарший\r\nBDAY:1980-03-15\r\n"), "Петров, Иван; мл.\\ старший",
          March15),
    gives("quoted-printable UTF-8 with a soft line break",
          card21("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=90=D0=BD=D0=BD=D0=B0 =D0=9F=D0=B5=\r\n"
                 "=D1=82=D1=80=D0=BE=D0=B2=D0=B0\r\nBDAY:19800315\r\n"),
          "Анна Петрова", March15),
    gives("quoted-printable N, bare encoding word",
          card21("N;CHARSET=UTF-8;QUOTED-PRINTABLE:=D0=9F=D0=B5=D1=82=D1=80=D0=BE=D0=B2=D0=B0;=D0=90=D0=BD=D0=BD=D0=B0;;;\r\n"
                 "BDAY:1980-03-15\r\n"),
          "Анна Петрова", March15),
    gives("quoted-printable in lower-case hex",
          card21("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=d0=90=d0=bd=d0=bd=d0=b0\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("quoted-printable Windows-1251", card21("FN;CHARSET=WINDOWS-1251;ENCODING=QUOTED-PRINTABLE:=C0=ED=ED=E0\r\nBDAY:19800315\r\n"),
          "Анна", March15),
    gives("8-bit Windows-1251", card21("FN;CHARSET=windows-1251:\xC0\xED\xED\xE0\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("Windows-1251 without a CHARSET", card21("FN:\xC0\xED\xED\xE0\r\nBDAY:19800315\r\n"), "Анна", March15),
    // Every character set the reader names, in the bytes of that set.
    gives("UTF-8", card21("FN;CHARSET=UTF-8:Анна\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("UTF8", card21("FN;CHARSET=utf8:Анна\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("CP1251", card21("FN;CHARSET=CP1251:\xC0\xED\xED\xE0\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("ISO-8859-5", card21("FN;CHARSET=ISO-8859-5:\xB0\xDD\xDD\xD0\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("KOI8-R", card21("FN;CHARSET=KOI8-R:\xE1\xCE\xCE\xC1\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("KOI8-U", card21("FN;CHARSET=koi8-u:\xE1\xCE\xCE\xC1\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("CP866", card21("FN;CHARSET=CP866:\x80\xAD\xAD\xA0\r\nBDAY:19800315\r\n"), "Анна", March15),
    gives("IBM866", card21("FN;CHARSET=IBM866:\x80\xAD\xAD\xA0\r\nBDAY:19800315\r\n"), "Анна", March15),
    // The Latin sets cannot hold Cyrillic letters, but must still be read.
    gives("US-ASCII", card21("FN;CHARSET=US-ASCII:Anna\r\nBDAY:19800315\r\n"), "Anna", March15),
    gives("ASCII", card21("FN;CHARSET=ASCII:Anna\r\nBDAY:19800315\r\n"), "Anna", March15),
    gives("ISO-8859-1", card21("FN;CHARSET=ISO-8859-1:Anna \xA7\xB1\r\nBDAY:19800315\r\n"), "Anna §±", March15),
    gives("capital \\N is a line break too", card30("FN:Анна\\NПетрова\r\nBDAY:1980-03-15\r\n"), "Анна Петрова", March15),
    gives("an escaped semicolon stays inside its part of N",
          card30("N:Петрова\\;Сидорова;Анна;;;\r\nBDAY:1980-03-15\r\n"), "Анна Петрова;Сидорова", March15),
    gives("line breaks in a name become blanks", card30("FN:Анна\\nПетрова \r\nBDAY:1980-03-15\r\n"), "Анна Петрова", March15),
    gives("blank FN gives way to N", card30("FN: \r\nN:Петрова;Анна;;;\r\nBDAY:1980-03-15\r\n"), "Анна Петрова", March15),
    gives("date before 1900", card30("FN:Анна\r\nBDAY:1850-01-01\r\n"), "Анна", year{1850} / January / 1),
    gives("й written as и and a breve", card30("FN:Андреи\xCC\x86 Е\xCC\x88лкин\r\nBDAY:1980-03-15\r\n"), "Андрей Ёлкин",
          March15),
    gives("a zero-width space", card30("FN:Анна\xE2\x80\x8B Петрова\r\nBDAY:1980-03-15\r\n"), "Анна Петрова", March15),
    gives("a photo longer than any line kept", card30("PHOTO;ENCODING=b:" + std::string(3 << 20, 'A') + "\r\nFN:Анна\r\nBDAY:1980-03-15\r\n"),
          "Анна", March15),
    gives("many parameters on a line that does not matter", card30(manyParameters("NOTE") + ":x\r\nFN:Анна\r\nBDAY:1980-03-15\r\n"),
          "Анна", March15),

    changes("accented Latin", card30("FN:José García\r\nBDAY:1980-03-15\r\n"), "Jose Garcia", March15),
    changes("umlauts", card30("N:Müller;Jürgen;;;\r\nBDAY:1980-03-15\r\n"), "Jurgen Muller", March15),
    changes("letters with no accent to drop", card30("FN:Søren Łukasz Straße\r\nBDAY:1980-03-15\r\n"), "Soren Lukasz Strasse", March15),
    changes("Vietnamese", card30("FN:Nguyễn Thị Ánh\r\nBDAY:1980-03-15\r\n"), "Nguyen Thi Anh", March15),
    changes("an accent written apart", card30("FN:Jose\xCC\x81\r\nBDAY:1980-03-15\r\n"), "Jose", March15),
    changes("Kazakh letters", card30("FN:Әлия Нұрғалиқызы\r\nBDAY:1980-03-15\r\n"), "Алия Нургаликызы", March15),
    changes("quoted-printable Latin-1", card21("FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Ren=E9e\r\nBDAY:19800315\r\n"),
            "Renee", March15),

    skips("no birthday", card30("FN:Анна\r\nTEL:+7 900 000-00-00\r\n"), SkipReason::NoBirthday),
    skips("birthday as free text", card30("FN:Анна\r\nBDAY:весной 1980\r\n"), SkipReason::NotADate),
    skips("VALUE=text birthday", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Анна\r\nBDAY;VALUE=text:circa 1800\r\nEND:VCARD\r\n",
          SkipReason::NotADate),
    skips("a day that does not exist", card30("FN:Анна\r\nBDAY:1981-02-29\r\n"), SkipReason::NotADate),
    skips("a year without a day", card30("FN:Анна\r\nBDAY:1980\r\n"), SkipReason::NotADate),
    skips("year 0", card30("FN:Анна\r\nBDAY:0000-03-15\r\n"), SkipReason::NotADate),
    skips("no name", card30("BDAY:1980-03-15\r\n"), SkipReason::NoName),
    skips("an empty N", card30("N:;;;;\r\nBDAY:1980-03-15\r\n"), SkipReason::NoName),
    skips("unknown character set", card21("FN;CHARSET=X-MARTIAN:abc\r\nBDAY:19800315\r\n"), SkipReason::UnknownCharset),
    skips("bad UTF-8", card21("FN;CHARSET=UTF-8:\xC0\xED\r\nBDAY:19800315\r\n"), SkipReason::UnknownCharset),
    skips("a name Windows-1251 cannot hold", card30("FN:王小明\r\nBDAY:1980-03-15\r\n"), SkipReason::NameNotCp1251),
    skips("an emoji in the name", card30("FN:Анна 🎂\r\nBDAY:1980-03-15\r\n"), SkipReason::NameNotCp1251),
    skips("Greek", card30("FN:Γιώργος\r\nBDAY:1980-03-15\r\n"), SkipReason::NameNotCp1251),
    skips("a name of a million parameters", card30(manyParameters("FN") + ":Анна\r\nBDAY:1980-03-15\r\n"), SkipReason::LineTooLong),
    skips("a birthday longer than a line", card30("FN:Анна\r\nBDAY:" + std::string(MaxContactLine, '1') + "\r\n"),
          SkipReason::LineTooLong),
    skips("a name folded past the longest line", card30("FN:Анна\r\n" + std::string(40000, ' ') + "\r\n " + std::string(40000, 'a')
                                                        + "\r\nBDAY:1980-03-15\r\n"),
          SkipReason::LineTooLong),
};

}  // namespace

// Every card text must give exactly one ContactCard, a skipped one included, so that each case is
// judged on its own card.
TEST(VCardReader, readsEveryFormAndSaysWhyItSkips)
{
    for (const CardCase& c : Cards) {
        SCOPED_TRACE(c.label);
        const std::vector<ContactCard> cards = readVCards(c.card);
        ASSERT_EQ(cards.size(), 1u);
        if (c.skipped) {
            EXPECT_FALSE(cards[0].birthday);
            EXPECT_EQ(cards[0].skipped, *c.skipped);
            continue;
        }
        ASSERT_TRUE(cards[0].birthday);
        const ContactBirthday& b = *cards[0].birthday;
        // The stored name is in the code page; converting it back to UTF-8 lets the test compare
        // it with the readable expected text.
        EXPECT_EQ(cp1251ToUtf8(b.name), c.name);
        EXPECT_EQ(cards[0].nameChanged, c.changed);
        EXPECT_EQ(b.yearKnown, c.yearKnown);
        // The editor's time of day, exactly as the editor would store the same day.
        EXPECT_EQ(b.date, serialAtTimeOfDay(c.date, EditorDayFraction));
        // std::trunc rounds toward zero, so for a negative serial the part left over is negative
        // too, and the expected fraction takes the serial's sign.
        EXPECT_NEAR(b.date - std::trunc(b.date), b.date < 0 ? -0.9002295949 : 0.9002295949, 1e-9);
    }
}

TEST(VCardReader, takesEveryCardOfAFile)
{
    // The file opens with a UTF-8 byte-order mark, which must not spoil the first card.
    const std::string file = "\xEF\xBB\xBF" + card30("FN:Анна\r\nBDAY:1980-03-15\r\n")
                             // A 2.1 agent card inside a card belongs to the card around it.
                             + card21("FN:Иван\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Агент\r\nBDAY:19700101\r\nEND:VCARD\r\nBDAY:19790901\r\n")
                             + "garbage between cards\r\n" + card30("FN:Пётр\r\n")
                             // A file cut short still gives its last card.
                             + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ольга\r\nBDAY:--0101\r\n";
    // The nested agent card, the text between cards and the file's missing final END must neither
    // add nor lose cards, which gives four in all.
    const std::vector<ContactCard> cards = readVCards(file);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cp1251ToUtf8(cards[0].birthday->name), "Анна");
    EXPECT_EQ(cp1251ToUtf8(cards[1].birthday->name), "Иван");
    // The outer card's BDAY after the nested END wins over the agent's date.
    EXPECT_EQ(serialToDate(cards[1].birthday->date), year{1979} / September / 1);
    // A card without BDAY is still listed, with its reason.
    EXPECT_EQ(cards[2].skipped, SkipReason::NoBirthday);
    EXPECT_EQ(cp1251ToUtf8(cards[3].birthday->name), "Ольга");
    // Text that never opens a card gives no cards at all, not a skipped one.
    EXPECT_TRUE(readVCards("no cards here\r\nFN:Анна\r\n").empty());
}

namespace {

// Two cards, one of them folded and one in quoted-printable with a soft line break, as a phone
// writes them; the line ends and the encoding are changed by the cases below.
const std::string TwoCards = "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                             "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=9F=D0=B5=D1=82=D1=80=D0=BE=D0=B2=D0=B0;=D0=90=D0=BD=\r\n"
                             "=D0=BD=D0=B0;;;\r\nBDAY:19800315\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jürgen Mü\r\n ller\r\nNOTE:🎂\r\nBDAY:--0901\r\nEND:VCARD\r\n";

// Puts end in place of each CR LF. The texts passed in all end in CR LF, so every line, the last
// one included, gets end.
std::string withLineEnds(const std::string& text, const std::string& end)
{
    std::string out;
    for (size_t from = 0, to; from < text.size(); from = to + 2) {
        to = text.find("\r\n", from);
        out += text.substr(from, to - from) + end;
    }
    return out;
}

// UTF-8 to UTF-16 in either byte order.
std::string utf16(const std::string& text, bool little)
{
    std::string out;
    // Writes a unit as two bytes, low byte first for little-endian and high byte first otherwise.
    const auto put = [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += little ? std::string{low, high} : std::string{high, low};
    };
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
        // otherwise four.
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // 0x7F shifted right by the length keeps the lead byte's payload bits. For example, Ж is
        // D0 96: 0xD0 & 0x1F is 0x10, then (0x10 << 6) | (0x96 & 0x3F) gives 0x416.
        char32_t c = len == 1 ? b : b & (0x7Fu >> len);
        for (size_t k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        i += len;
        // Code points from 0x10000 up need a surrogate pair. For example, U+1F382 gives 0xF382
        // after the subtraction, and so the units D83C and DF82.
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return out;
}

// A card without a birthday shows as "-", so a skipped card keeps its place and a shift in the
// list shows up.
std::vector<std::string> names(const std::vector<ContactCard>& cards)
{
    std::vector<std::string> found;
    for (const ContactCard& card : cards)
        found.push_back(card.birthday ? cp1251ToUtf8(card.birthday->name) : "-");
    return found;
}

}  // namespace

TEST(VCardReader, readsEveryLineEndAndEncodingPhonesWrite)
{
    // The second name is folded in vCard 3.0, so unfolding drops the fold's blank before the ü and
    // its letters are replaced. The emoji sits in a NOTE, which is not read.
    const std::vector<std::string> expected = {"Анна Петрова", "Jurgen Muller"};
    const std::vector<std::pair<const char*, std::string>> files = {
        {"CR LF", TwoCards},
        {"LF", withLineEnds(TwoCards, "\n")},
        {"CR CR LF", withLineEnds(TwoCards, "\r\r\n")},
        {"CR alone", withLineEnds(TwoCards, "\r")},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + TwoCards},
        {"UTF-16 LE with a byte-order mark", "\xFF\xFE" + utf16(TwoCards, true)},
        {"UTF-16 BE with a byte-order mark", "\xFE\xFF" + utf16(TwoCards, false)},
        {"UTF-16 LE without one", utf16(TwoCards, true)},
        {"UTF-16 BE without one", utf16(TwoCards, false)},
        {"UTF-16 LE, CR alone", utf16(withLineEnds(TwoCards, "\r"), true)},
        {"UTF-16 BE, CR CR LF", "\xFE\xFF" + utf16(withLineEnds(TwoCards, "\r\r\n"), false)},
    };
    for (const auto& [label, file] : files) {
        SCOPED_TRACE(label);
        const std::vector<ContactCard> cards = readVCards(file);
        // Compared before the size assertion, so a mismatch prints the names it found.
        EXPECT_EQ(names(cards), expected);
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(serialToDate(cards[0].birthday->date), March15);
        // --0901 gives a birthday without a year.
        EXPECT_FALSE(cards[1].birthday->yearKnown);
    }
}

TEST(VCardReader, givesTheSameCardsHoweverTheBytesArriveInPieces)
{
    // Six cards in three line-end styles, so a piece boundary can fall inside CR LF, CR CR LF, a
    // fold or a quoted-printable soft break.
    const std::string file = TwoCards + withLineEnds(TwoCards, "\r\r\n") + withLineEnds(TwoCards, "\r");
    // A fixed seed makes the random piece sizes, and so any failure, repeat from run to run.
    std::mt19937 random(27);
    for (const std::string& bytes : {file, "\xFF\xFE" + utf16(file, true), utf16(file, false)}) {
        const std::vector<std::string> whole = names(readVCards(bytes));
        ASSERT_EQ(whole.size(), 6u);
        for (int round = 0; round < 50; ++round) {
            // As a file's reader hands them over: what was not taken comes again with the next piece.
            std::vector<ContactCard> cards;
            VCardReader reader([&](ContactCard&& card) { cards.push_back(std::move(card)); });
            std::string pending;
            size_t at = 0;
            while (at < bytes.size()) {
                // Pieces of 1 to 40 bytes can split a UTF-8 letter or a UTF-16 unit as well as a
                // line end.
                const size_t piece = std::uniform_int_distribution<size_t>(1, 40)(random);
                pending += bytes.substr(at, piece);
                at += piece;
                // read returns how many bytes it took; the rest stays in pending and is offered
                // again with the next piece. false tells it more bytes may follow.
                pending.erase(0, reader.read(pending, false));
            }
            // With true nothing more follows, so the reader must take all that is left, and the
            // cards must match one whole read.
            EXPECT_EQ(reader.read(pending, true), pending.size());
            EXPECT_EQ(names(cards), whole) << "round " << round;
        }
    }
}

// For each file that holds no cards, the message quotes the path in «» and says what the file
// holds instead. A byte-order mark alone counts as empty. A text with no BEGIN:VCARD quotes its
// first non-blank line, cut to 40 characters and "…", as the expected messages show.
TEST(VCardImport, aFileWithoutCardsSaysWhatItHoldsInstead)
{
    const TemporaryFolder folder;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"", "он пуст"},
        {"\r\n\r\n  \r\n", "в нём только пустые строки"},
        {"\xFF\xFE", "он пуст"},
        {"\x89PNG\r\n\x1A\n" + std::string(100, '\0'), "в нём рисунок PNG"},
        {"%PDF-1.4\n", "в нём документ PDF"},
        {std::string("SQLite format 3\0", 16) + std::string(200, '\x01'), "в нём база данных SQLite"},
        {std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20), "в нём двоичные данные, а не текст"},
        {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", "в нём календарь iCalendar, а не контакты"},
        {"\r\nFN:Ольга\r\nBDAY:--0229\r\n", "в нём текст без строки BEGIN:VCARD (первая строка: «FN:Ольга»)"},
        {"\xCF\xF0\xE8\xE2\xE5\xF2 " + std::string(100, 'x'),  // Windows-1251, a long line
         "в нём текст без строки BEGIN:VCARD (первая строка: «Привет " + std::string(33, 'x') + "…»)"},
        {utf16("Имя;Дата\r\nАнна;15.03.1980\r\n", true), "в нём текст без строки BEGIN:VCARD (первая строка: «Имя;Дата»)"},
    };
    // One store serves every file, since none of them may add a record.
    DataTypeV2 data;
    setDefaults(data);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].second);
        const std::string path = folder.write("file" + std::to_string(i) + ".vcf", files[i].first);
        ContactsImport import;
        const Result read = readContactsFile(path, data, import);
        EXPECT_EQ(read.message, "Файл «" + path + "» — это не файл контактов: " + files[i].second);
        EXPECT_TRUE(import.records.empty());
    }
}

// Two 200-character directories make the path long enough for inQuotes to shorten it.
TEST(VCardImport, namesALongPathAsEveryOtherMessageDoes)
{
    // The reader's own reasons and the contacts' reasons quote a path by one rule: its first
    // characters, then "…".
    const TemporaryFolder folder;
    const std::string deep = folder.path().string() + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    std::filesystem::create_directories(deep);
    const std::string empty = deep + "/contacts.vcf";
    // Creates the file with no bytes in it.
    std::ofstream(empty).flush();
    DataTypeV2 data;
    setDefaults(data);
    ContactsImport import;
    // The path is quoted through inQuotes here, while the short paths at 617 appear whole.
    EXPECT_EQ(readContactsFile(empty, data, import).message, "Файл " + inQuotes(empty) + " — это не файл контактов: он пуст");
    const std::string missing = deep + "/missing.vcf";
    const std::string reason = readContactsFile(missing, data, import).message;
    EXPECT_NE(reason.find(inQuotes(missing)), std::string::npos) << reason;
    // Confirms the shortened form was really used, so the check above compares shortened paths.
    EXPECT_NE(inQuotes(missing).find("…»"), std::string::npos);
}

// One card more than MaxContactCards must be refused before any card is taken: the records stay
// empty and tally.cards stays 0.
TEST(VCardImport, refusesAFileOfMoreCardsThanItReadsAtOnce)
{
    const TemporaryFolder folder;
    const std::string card = "BEGIN:VCARD\nEND:VCARD\n";
    std::string bytes;
    // The string is reserved once, because it grows by one small card a great many times.
    bytes.reserve(card.size() * (MaxContactCards + 1));
    for (size_t i = 0; i <= MaxContactCards; ++i)
        bytes += card;
    const std::string path = folder.write("many.vcf", bytes);
    DataTypeV2 data;
    setDefaults(data);
    ContactsImport import;
    const Result read = readContactsFile(path, data, import);
    EXPECT_EQ(read.message, "Из файла «" + path + "» ничего не добавлено: в нём больше 2\u00A0000\u00A0000 карточек, "
                            "столько программа за раз не читает");
    EXPECT_TRUE(import.records.empty());
    EXPECT_EQ(import.tally.cards, 0u);
}

namespace {

// Builds a store directly: Count is set, resizeRecords sizes the arrays to Count + 1, and slots
// from 1 are filled. The dates use the same time of day as the reader, so Dates compare exactly.
DataTypeV2 withRecords(const std::vector<std::tuple<std::string, year_month_day, bool>>& records)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = static_cast<int32_t>(records.size());
    resizeRecords(data);
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& [name, date, known] = records[i];
        // Dereferences the conversion, so every name passed here must fit the code page.
        data.Names.set(i + 1, *utf8ToCp1251(name));
        data.Dates[i + 1] = serialAtTimeOfDay(date, EditorDayFraction);
        data.YearKnown[i + 1] = known ? 1 : 0;
    }
    return data;
}

}  // namespace

// Among the seven cards, the first three match the stored records, the 1981 Анна and the first
// Ольга are new, the second Ольга repeats one just added, and Пётр has no birthday. That makes 2
// added, 4 duplicates and 1 without a date.
TEST(VCardImport, appendsNewBirthdaysAndSkipsThoseAlreadyThere)
{
    // Иван's record has no year, stored in the year the editor showed.
    DataTypeV2 data = withRecords({{"Анна", March15, true}, {"Иван", year{2003} / September / 1, false}});
    const std::string file = card30("FN:Анна\r\nBDAY:1980-03-15\r\n")     // the same record
                             + card30("FN:Анна\r\nBDAY:--0315\r\n")       // the same day, no year
                             + card30("FN:Иван\r\nBDAY:1979-09-01\r\n")   // a year for a record without one
                             + card30("FN:Анна\r\nBDAY:1981-03-15\r\n")   // another year: another Анна
                             + card30("FN:Ольга\r\nBDAY:--0229\r\n")
                             + card30("FN:Ольга\r\nBDAY:--02-29\r\n")     // twice in the file
                             + card30("FN:Пётр\r\n");
    // Cards that repeat a record are tallied as Duplicate, whether the record was stored before or
    // added earlier from the same file.
    const ImportTally tally = appendVCards(file, data);

    EXPECT_EQ(tally.cards, 7u);
    EXPECT_EQ(tally.added, 2u);
    EXPECT_EQ(tally.skipped[static_cast<size_t>(SkipReason::Duplicate)], 4u);
    EXPECT_EQ(tally.skipped[static_cast<size_t>(SkipReason::NoBirthday)], 1u);
    // New records follow the stored ones in file order; Ольга's year-less 29 February is stored in
    // year 2000.
    const DataTypeV2 expected = withRecords({{"Анна", March15, true},
                                             {"Иван", year{2003} / September / 1, false},
                                             {"Анна", year{1981} / March / 15, true},
                                             {"Ольга", year{2000} / February / 29, false}});
    EXPECT_EQ(data.Count, 4);
    EXPECT_EQ(data.Names, expected.Names);
    EXPECT_EQ(data.Dates, expected.Dates);
    EXPECT_EQ(data.YearKnown, expected.YearKnown);

    // After the counts, each skipped card is listed by its position among all the cards of the
    // file.
    EXPECT_EQ(importReport(tally), "Добавлено записей: 2\nПропущено карточек: 5\n"
                                   "  без даты рождения: 1\n  уже есть в базе данных: 4\n"
                                   "Пропущены:\n"
                                   "  1. Анна — уже есть в базе данных\n"
                                   "  2. Анна — уже есть в базе данных\n"
                                   "  3. Иван — уже есть в базе данных\n"
                                   "  6. Ольга — уже есть в базе данных\n"
                                   "  7. Пётр — без даты рождения\n");
}

TEST(VCardImport, intoAStoreWithoutAFileAddsTheFirstRecord)
{
    DataTypeV2 data;
    setDefaults(data);  // no file read: the arrays are still empty
    const ImportTally tally = appendVCards(card30("FN:Анна\r\nBDAY:1980-03-15\r\n"), data);
    EXPECT_EQ(tally.added, 1u);
    ASSERT_EQ(data.Count, 1);
    ASSERT_EQ(data.Names.size(), 2u);
    EXPECT_EQ(cp1251ToUtf8(data.Names[1]), "Анна");
    // With nothing skipped, the report has only the added line.
    EXPECT_EQ(importReport(tally), "Добавлено записей: 1\n");
}

// A text without cards and a missing file must each fail with the quoted path in the message and
// leave the store as it was.
TEST(VCardImport, aFileThatCannotBeReadOrHoldsNoCardAddsNothing)
{
    const TemporaryFolder folder;
    const std::string notContacts = folder.write("notes.txt", "FN:Анна\r\nBDAY:1980-03-15\r\n");
    const std::string missing = (folder / "missing.vcf").string();

    DataTypeV2 data = withRecords({{"Анна", March15, true}});
    // A copy, so that Count and Names can be compared after each failed import.
    const DataTypeV2 before = data;
    for (const std::string& path : {notContacts, missing}) {
        ImportTally tally;
        const Result result = importVCardFile(path, data, tally);
        EXPECT_FALSE(result);
        EXPECT_NE(result.message.find("«" + path + "»"), std::string::npos) << result.message;
        EXPECT_EQ(data.Count, before.Count);
        EXPECT_EQ(data.Names, before.Names);
    }
}

// Each record becomes FN, N with the name in its second field, and BDAY as a full date, or --MMDD
// when the year is unknown; every line ends in CR LF.
TEST(VCardWriter, writesOneVCard30PerRecord)
{
    const DataTypeV2 data = withRecords({{"Анна Петрова", March15, true}, {"Иван", year{2003} / September / 1, false}});
    EXPECT_EQ(formatVCards(data), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна Петрова\r\nN:;Анна Петрова;;;\r\nBDAY:1980-03-15\r\n"
                                  "END:VCARD\r\n"
                                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Иван\r\nN:;Иван;;;\r\nBDAY:--0901\r\nEND:VCARD\r\n");
}

// The text as a strict reader elsewhere meets it, not only as our own lenient reader takes it.
TEST(VCardWriter, escapesAndFoldsTheNameForAStrictReader)
{
    std::string zhe = "a";  // one octet, then 60 × Ж: a fold at 75 octets falls inside a letter
    for (int i = 0; i < 60; ++i)
        zhe += "Ж";
    const std::string latin(200, 'a');
    // Each case pairs a stored name with its expected escaped value.
    const struct {
        std::string name;   // UTF-8, as stored
        std::string value;  // as written, before folding
    } cases[] = {
        {"Петров, Иван", "Петров\\, Иван"},
        {"Петров; мл.\\", "Петров\\; мл.\\\\"},
        {latin, latin},
        {zhe, zhe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = formatVCards(withRecords({{c.name, March15, true}}));
        size_t start = 0;
        while (start < written.size()) {
            const size_t end = written.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = written.substr(start, end - start);
            // The length counts octets, so a Cyrillic letter counts as two.
            EXPECT_LE(line.size(), 75u) << line;
            // Every character of these names is in the code page: a line that does not convert
            // back on its own is not valid UTF-8, a letter cut by the fold.
            EXPECT_TRUE(utf8ToCp1251(line)) << line;
            start = end + 2;
        }
        // A fold is CR LF and one blank, which a reader takes out again.
        std::string unfolded = written;
        // The search restarts at the same place, because removing the fold moves the following
        // text there.
        for (size_t fold = unfolded.find("\r\n "); fold != std::string::npos; fold = unfolded.find("\r\n ", fold))
            unfolded.erase(fold, 3);
        EXPECT_EQ(unfolded, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + c.value + "\r\nN:;" + c.value
                                + ";;;\r\nBDAY:1980-03-15\r\nEND:VCARD\r\n");
    }
}

// Records with and without a year, a 29 February, a date before 1900, escapable characters and a
// name folded twice must all come back in arrays equal to the originals.
TEST(VCardWriter, whatItWritesReadsBackAsTheSameRecords)
{
    const std::string longName(60, '\xC6');  // 60 × Ж: 120 octets in UTF-8, folded twice
    // Иван is stored with the year 2000 that a year-less birthday reads back as, so the Dates
    // arrays can be compared exactly.
    DataTypeV2 data = withRecords({{"Анна Петрова", March15, true},
                                   {"Иван", year{2000} / September / 1, false},
                                   {"Ольга", year{1984} / February / 29, true},
                                   {"Пётр", year{2000} / February / 29, false},
                                   {"Петров, Иван; \\мл.", year{1850} / January / 1, true},
                                   {cp1251ToUtf8(longName), year{1999} / December / 31, true}});
    const std::string written = formatVCards(data);

    size_t start = 0;
    while (start < written.size()) {
        const size_t end = written.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // Measured in octets, the same limit as the strict-reader test.
        EXPECT_LE(end - start, 75u) << written.substr(start, end - start);
        start = end + 2;
    }

    // An empty store, so the written records are the only ones read back.
    DataTypeV2 back;
    setDefaults(back);
    const ImportTally tally = appendVCards(written, back);
    EXPECT_EQ(tally.added, 6u);
    EXPECT_EQ(back.Names, data.Names);
    EXPECT_EQ(back.Dates, data.Dates);
    EXPECT_EQ(back.YearKnown, data.YearKnown);
}

// The file holds a duplicate, a card without a name, an unknown charset, a name the code page
// cannot hold, a long name with ë, and 12 pairs of a Пётр without a date and a José with one. That
// gives 13 added, 13 names changed and 16 cards skipped.
TEST(VCardImport, theReportNamesTheSkippedCardsAndTheChangedNames)
{
    DataTypeV2 data = withRecords({{"Анна", March15, true}});
    std::string file = card30("FN:Анна\r\nBDAY:1980-03-15\r\n") + card30("BDAY:1980-03-15\r\n")
                       + card21("FN;CHARSET=X-MARTIAN:abc\r\nBDAY:19800315\r\n") + card30("FN:王小明\r\nBDAY:1980-03-15\r\n")
                       + card30("FN:Zoë " + std::string(70, 'z') + "\r\nBDAY:1980-03-15\r\n");
    // Card positions alternate, so Пётр i is card 4 + 2i and José i is card 5 + 2i, which are the
    // numbers the report lists.
    for (int i = 1; i <= 12; ++i)
        file += card30("FN:Пётр " + std::to_string(i) + "\r\n") + card30("FN:José " + std::to_string(i) + "\r\nBDAY:--0101\r\n");
    const ImportTally tally = appendVCards(file, data);
    EXPECT_EQ(tally.added, 13u);
    EXPECT_EQ(tally.namesChanged, 13u);
    // Zoë is the first card added after the stored Анна, so it lands in slot 2 and José 1 lands in
    // slot 3.
    EXPECT_EQ(cp1251ToUtf8(data.Names[2]), "Zoe " + std::string(70, 'z'));
    EXPECT_EQ(cp1251ToUtf8(data.Names[3]), "Jose 1");
    // The report lists the first ten skipped cards and then "и ещё 6" (16 − 10). It shows the
    // first ten changed names and then "и ещё 3" (13 − 10), with the long name cut to 60
    // characters and "…".
    EXPECT_EQ(importReport(tally),
              "Добавлено записей: 13\n"
              "Пропущено карточек: 16\n"
              "  без имени: 1\n  без даты рождения: 12\n  имя в неизвестной кодировке: 1\n"
              "  в имени есть знаки, которых нет в кодировке Windows-1251: 1\n  уже есть в базе данных: 1\n"
              "Пропущены:\n"
              "  1. Анна — уже есть в базе данных\n"
              "  2. без имени\n"
              "  3. имя в неизвестной кодировке\n"
              "  4. 王小明 — в имени есть знаки, которых нет в кодировке Windows-1251\n"
              "  6. Пётр 1 — без даты рождения\n"
              "  8. Пётр 2 — без даты рождения\n"
              "  10. Пётр 3 — без даты рождения\n"
              "  12. Пётр 4 — без даты рождения\n"
              "  14. Пётр 5 — без даты рождения\n"
              "  16. Пётр 6 — без даты рождения\n"
              "  и ещё 6\n"
              "Имён с буквами, которых нет в кодировке Windows-1251, записано с заменой этих букв: 13\n"
              "  Zoë " + std::string(56, 'z') + "… → Zoe " + std::string(56, 'z') + "…\n"
              "  José 1 → Jose 1\n  José 2 → Jose 2\n  José 3 → Jose 3\n  José 4 → Jose 4\n  José 5 → Jose 5\n"
              "  José 6 → Jose 6\n  José 7 → Jose 7\n  José 8 → Jose 8\n  José 9 → Jose 9\n"
              "  и ещё 3\n");
}
