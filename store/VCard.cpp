#include "store/VCard.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/FileRead.h"
#include "store/RecordName.h"
#include "store/RecordStore.h"

#include <algorithm>
#include <cstdio>
#include <iconv.h>
#include <set>

using namespace std::chrono;

namespace {

// A birthday without its year is kept in a leap year, so that 29 February stays a valid date.
constexpr int UnknownYear = 2000;

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One content line taken apart: "group.NAME;PARAM=value;BARE:value".
struct Property {
    std::string name;  // upper case, without its group
    std::vector<std::pair<std::string, std::string>> params;  // upper-case names; a bare word has an empty name
    std::string_view value;

    std::optional<std::string_view> param(std::string_view key) const
    {
        for (const auto& [k, v] : params)
            if (k == key)
                return std::string_view(v);
        return std::nullopt;
    }
    bool hasBare(std::string_view word) const
    {
        return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first.empty() && sameWord(p.second, word); });
    }
    bool quotedPrintable() const
    {
        const auto encoding = param("ENCODING");
        return (encoding && sameWord(*encoding, "QUOTED-PRINTABLE")) || hasBare("QUOTED-PRINTABLE");
    }
};

// Where the name and parameters end: the first colon outside a quoted parameter value.
size_t headEnd(std::string_view line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

std::optional<Property> parseProperty(std::string_view line)
{
    const size_t colon = headEnd(line);
    if (colon == std::string_view::npos)
        return std::nullopt;
    Property p;
    p.value = line.substr(colon + 1);
    const std::string_view head = line.substr(0, colon);
    size_t start = 0;
    bool first = true;
    bool quoted = false;
    for (size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"')
            quoted = !quoted;
        if (i < head.size() && (head[i] != ';' || quoted))
            continue;
        std::string_view part = head.substr(start, i - start);
        start = i + 1;
        if (first) {
            if (const size_t dot = part.find('.'); dot != std::string_view::npos)
                part.remove_prefix(dot + 1);
            for (char c : part)
                p.name += upper(c);
            first = false;
            continue;
        }
        const size_t eq = part.find('=');
        std::string key;
        std::string_view value = part;
        if (eq != std::string_view::npos) {
            for (char c : trimmed(part.substr(0, eq)))
                key += upper(c);
            value = part.substr(eq + 1);
        }
        value = trimmed(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        p.params.emplace_back(std::move(key), std::string(value));
    }
    return p;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char u = upper(c);
    return u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
}

std::string decodeQuotedPrintable(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '=') {
            out += s[i];
            continue;
        }
        if (i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else if (i + 1 < s.size()) {
            out += '=';  // not an escape: kept as written
        }
        // A "=" at the very end is a soft line break with nothing after it.
    }
    return out;
}

bool validUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b >> 5) == 0x6) {
            len = 2;
            cp = b & 0x1Fu;
        } else if ((b >> 4) == 0xE) {
            len = 3;
            cp = b & 0x0Fu;
        } else if ((b >> 3) == 0x1E) {
            len = 4;
            cp = b & 0x07u;
        } else {
            return false;
        }
        if (i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        constexpr uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < Least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::optional<std::string> convertWithIconv(std::string_view bytes, const char* charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// The text of a value in UTF-8. Without a CHARSET the text is UTF-8 when it reads as UTF-8, and
// Windows-1251 otherwise, as address books on Russian Windows write it.
std::optional<std::string> toUtf8(std::string_view bytes, std::optional<std::string_view> charset)
{
    if (!charset || charset->empty())
        return validUtf8(bytes) ? std::string(bytes) : cp1251ToUtf8(bytes);
    if (sameWord(*charset, "UTF-8") || sameWord(*charset, "UTF8"))
        return validUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    if (sameWord(*charset, "WINDOWS-1251") || sameWord(*charset, "CP1251"))
        return cp1251ToUtf8(bytes);
    if (sameWord(*charset, "US-ASCII") || sameWord(*charset, "ASCII"))
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })
                   ? std::optional<std::string>(bytes)
                   : std::nullopt;
    // The other character sets that Cyrillic contacts come in; a name from the file never reaches
    // iconv_open unchecked.
    for (const char* known : {"ISO-8859-1", "ISO-8859-5", "KOI8-R", "KOI8-U", "CP866", "IBM866"})
        if (sameWord(*charset, known))
            return convertWithIconv(bytes, known);
    return std::nullopt;
}

// Undoes the escapes of a text value: \\ \, \; \: and \n (a line break).
std::string unescaped(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char next = s[++i];
        if (next == 'n' || next == 'N')
            out += '\n';
        else if (next == '\\' || next == ',' || next == ';' || next == ':')
            out += next;
        else
            out.append({'\\', next});
    }
    return out;
}

// The value split at its semicolons that no backslash escapes.
std::vector<std::string_view> components(std::string_view value)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\')
            ++i;
        else if (value[i] == ';') {
            parts.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(value.substr(start));
    return parts;
}

std::optional<std::string> decodeText(std::string_view raw, const Property& p)
{
    const std::string bytes = p.quotedPrintable() ? decodeQuotedPrintable(raw) : std::string(raw);
    auto text = toUtf8(bytes, p.param("CHARSET"));
    if (text)
        *text = unescaped(*text);
    return text;
}

bool readDigits(std::string_view s, unsigned& value)
{
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = 0;
    for (char c : s)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return true;
}

// "MMDD" or "MM-DD".
bool readMonthDay(std::string_view s, unsigned& m, unsigned& d)
{
    if (s.size() == 5 && s[2] == '-')
        return readDigits(s.substr(0, 2), m) && readDigits(s.substr(3, 2), d);
    return s.size() == 4 && readDigits(s.substr(0, 2), m) && readDigits(s.substr(2, 2), d);
}

struct Birthday {
    year_month_day date;
    bool yearKnown;
};

// BDAY as phones and mail programs write it: 1980-03-15, 19800315, either with a time after "T",
// --0315 or --03-15 without the year, and Apple's X-APPLE-OMIT-YEAR marking a year that stands
// for none.
std::optional<Birthday> parseBirthday(const Property& p)
{
    std::string_view v = trimmed(p.value);
    unsigned y = UnknownYear, m = 0, d = 0;
    bool known = true;
    if (v.starts_with("--")) {
        if (!readMonthDay(v.substr(2), m, d))
            return std::nullopt;
        known = false;
    } else {
        if (const size_t t = v.find_first_of("Tt"); t != std::string_view::npos) {
            const std::string_view time = v.substr(t + 1);
            if (time.empty() || time.find_first_not_of("0123456789:.,Zz+-") != std::string_view::npos)
                return std::nullopt;
            v = v.substr(0, t);
        }
        if (v.size() == 10 && v[4] == '-' && v[7] == '-') {
            if (!readDigits(v.substr(0, 4), y) || !readMonthDay(v.substr(5), m, d))
                return std::nullopt;
        } else if (v.size() != 8 || !readDigits(v.substr(0, 4), y) || !readMonthDay(v.substr(4), m, d)) {
            return std::nullopt;
        }
        unsigned omitted = 0;
        if (const auto omit = p.param("X-APPLE-OMIT-YEAR"); omit && readDigits(trimmed(*omit), omitted) && omitted == y) {
            known = false;
            y = UnknownYear;
        }
        if (y < 1)
            return std::nullopt;
    }
    const year_month_day date{year{static_cast<int>(y)}, month{m}, day{d}};
    if (!date.ok())
        return std::nullopt;
    return Birthday{date, known};
}

// What the lines of one card leave behind while they are read.
struct CardLines {
    std::optional<Property> fn;
    std::optional<Property> n;
    std::string fnValue;
    std::string nValue;
    bool sawBirthday = false;
    std::optional<Birthday> birthday;
};

ContactCard finishCard(const CardLines& lines)
{
    ContactCard card;
    if (!lines.sawBirthday) {
        card.skipped = SkipReason::NoBirthday;
        return card;
    }
    if (!lines.birthday) {
        card.skipped = SkipReason::NotADate;
        return card;
    }

    if (!lines.fn && !lines.n) {
        card.skipped = SkipReason::NoName;
        return card;
    }
    std::optional<std::string> name;
    if (lines.fn) {
        name = decodeText(lines.fnValue, *lines.fn);
    } else {
        // N is "Family;Given;Additional;Prefix;Suffix"; the name reads "Given Family".
        const std::vector<std::string_view> parts = components(lines.nValue);
        name.emplace();
        for (size_t i : {size_t{1}, size_t{0}}) {
            if (i >= parts.size())
                continue;
            const auto part = decodeText(parts[i], *lines.n);
            if (!part) {
                name.reset();
                break;
            }
            const std::string_view text = trimmed(*part);
            if (!text.empty())
                *name += (name->empty() ? "" : " ") + std::string(text);
        }
    }
    if (!name) {
        card.skipped = SkipReason::UnknownCharset;
        return card;
    }
    std::optional<std::string> stored = utf8ToCp1251(*name);
    if (!stored) {
        card.skipped = SkipReason::NameNotCp1251;
        return card;
    }
    blankOutLineBreaks(*stored);
    const std::string_view kept = trimmed(*stored);
    if (kept.empty()) {
        card.skipped = SkipReason::NoName;
        return card;
    }
    card.birthday = ContactBirthday{std::string(kept), serialAtTimeOfDay(lines.birthday->date, EditorDayFraction),
                                    lines.birthday->yearKnown};
    return card;
}

// Takes the content lines one by one and keeps the cards they make. A card inside a card (a 2.1
// AGENT) is passed over with the lines of its own.
class CardReader {
public:
    // A fold in a 2.1 card keeps the blank it was made before; later versions drop it.
    bool keepsFoldBlank() const { return depth_ > 0 && version21_; }

    void take(std::string_view line)
    {
        const auto p = parseProperty(line);
        if (!p)
            return;
        const bool vcard = sameWord(trimmed(p->value), "VCARD");
        if (p->name == "BEGIN" && vcard) {
            if (depth_++ == 0) {
                lines_ = CardLines{};
                version21_ = false;
            }
            return;
        }
        if (p->name == "END" && vcard) {
            if (depth_ > 0 && --depth_ == 0)
                cards.push_back(finishCard(lines_));
            return;
        }
        if (depth_ != 1)
            return;
        if (p->name == "VERSION") {
            version21_ = trimmed(p->value) == "2.1";
        } else if (p->name == "FN" && !lines_.fn && !trimmed(p->value).empty()) {
            lines_.fn = p;
            lines_.fnValue = p->value;
            lines_.fn->value = {};
        } else if (p->name == "N" && !lines_.n) {
            lines_.n = p;
            lines_.nValue = p->value;
            lines_.n->value = {};
        } else if (p->name == "BDAY") {
            lines_.sawBirthday = true;
            if (!lines_.birthday)
                lines_.birthday = parseBirthday(*p);
        }
    }

    // A file that ends inside a card still gives that card.
    void finish()
    {
        if (depth_ > 0)
            cards.push_back(finishCard(lines_));
        depth_ = 0;
    }

    std::vector<ContactCard> cards;

private:
    int depth_ = 0;
    bool version21_ = false;
    CardLines lines_;
};

// A logical line that ends in a quoted-printable soft line break goes on in the next line.
bool softBreak(std::string_view logical, std::optional<bool>& quotedPrintable)
{
    if (logical.empty() || logical.back() != '=')
        return false;
    if (!quotedPrintable) {
        const size_t colon = headEnd(logical);
        const auto p = colon == std::string_view::npos ? std::nullopt : parseProperty(logical.substr(0, colon + 1));
        quotedPrintable = p && p->quotedPrintable();
    }
    return *quotedPrintable;
}

}  // namespace

std::vector<ContactCard> readVCards(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    CardReader reader;
    std::string logical;
    bool open = false;
    std::optional<bool> quotedPrintable;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t eol = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? bytes.size() : eol + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (open && softBreak(logical, quotedPrintable)) {
            logical.pop_back();
            logical += line;
            continue;
        }
        if (open && !line.empty() && isBlank(line.front())) {
            logical += reader.keepsFoldBlank() ? line : line.substr(1);
            continue;
        }
        if (open)
            reader.take(logical);
        logical.assign(line);
        quotedPrintable.reset();
        open = true;
    }
    if (open)
        reader.take(logical);
    reader.finish();
    return std::move(reader.cards);
}

namespace {

// A name and its birthday as they are compared: the year only where it is known.
std::string dayKey(std::string_view name, year_month_day date)
{
    std::string key(name);
    key += '\0';
    key += static_cast<char>(static_cast<unsigned>(date.month()));
    key += static_cast<char>(static_cast<unsigned>(date.day()));
    return key;
}

std::string fullKey(std::string_view name, year_month_day date)
{
    return dayKey(name, date) + std::to_string(static_cast<int>(date.year()));
}

ImportTally appendCards(const std::vector<ContactCard>& cards, DataTypeV2& data)
{
    // A card is a duplicate when the same name has the same day and month and the years, where
    // both are known, agree: the reminder would otherwise list the same birthday twice.
    std::set<std::string> anyYear, unknownYear, fullDate;
    const auto remember = [&](std::string_view name, year_month_day date, bool yearKnown) {
        anyYear.insert(dayKey(name, date));
        (yearKnown ? fullDate : unknownYear).insert(yearKnown ? fullKey(name, date) : dayKey(name, date));
    };
    const int count = std::min<int>(data.Count, static_cast<int>(data.Names.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<size_t>(i);
        remember(data.Names[k], serialToDate(data.Dates[k]), data.YearKnown[k] != 0);
    }

    ImportTally tally;
    tally.cards = cards.size();
    for (const ContactCard& card : cards) {
        if (!card.birthday) {
            ++tally.skipped[static_cast<size_t>(card.skipped)];
            continue;
        }
        const ContactBirthday& b = *card.birthday;
        const year_month_day date = serialToDate(b.date);
        const bool duplicate = b.yearKnown ? fullDate.contains(fullKey(b.name, date)) || unknownYear.contains(dayKey(b.name, date))
                                           : anyYear.contains(dayKey(b.name, date));
        if (duplicate) {
            ++tally.skipped[static_cast<size_t>(SkipReason::Duplicate)];
            continue;
        }
        appendRecord(data, b.name, b.date, b.yearKnown);
        remember(b.name, date, b.yearKnown);
        ++tally.added;
    }
    return tally;
}

}  // namespace

ImportTally appendVCards(std::string_view bytes, DataTypeV2& data)
{
    return appendCards(readVCards(bytes), data);
}

Result importVCardFile(const std::string& path, DataTypeV2& data, ImportTally& tally)
{
    std::string bytes;
    if (const FileRead read = readWholeFile(path, MaxContactsFileSize, bytes); !read.read())
        return read.result;
    const std::vector<ContactCard> cards = readVCards(bytes);
    if (cards.empty())
        return Result::failure("В файле «" + path + "» нет ни одной карточки vCard");
    tally = appendCards(cards, data);
    return Result::success();
}

std::string importReport(const ImportTally& tally)
{
    static constexpr const char* Reasons[SkipReasonCount] = {
        "без имени",
        "без даты рождения",
        "дата рождения записана не датой",
        "имя в неизвестной кодировке",
        "в имени есть знаки, которых нет в кодировке Windows-1251",
        "уже есть в базе данных",
    };
    std::string text = "Добавлено записей: " + std::to_string(tally.added);
    const size_t skipped = tally.cards - tally.added;
    if (skipped == 0)
        return text + "\n";
    text += "\nПропущено карточек: " + std::to_string(skipped) + "\n";
    for (size_t r = 0; r < SkipReasonCount; ++r)
        if (tally.skipped[r] > 0)
            text += std::string("  ") + Reasons[r] + ": " + std::to_string(tally.skipped[r]) + "\n";
    return text;
}

namespace {

std::string escapedText(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\' || c == ',' || c == ';')
            out.append({'\\', c});
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

// Appends the content line folded at 75 octets, never inside a UTF-8 character, then CR LF.
void putFolded(std::string& out, std::string_view line)
{
    constexpr size_t Width = 75;
    size_t room = Width;
    while (line.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = Width - 1;
    }
    out.append(line);
    out += "\r\n";
}

}  // namespace

std::string formatVCards(const DataTypeV2& data)
{
    std::string out;
    const int count = std::min<int>(data.Count, static_cast<int>(data.Names.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<size_t>(i);
        const std::string name = escapedText(cp1251ToUtf8(data.Names[k]));
        const year_month_day date = serialToDate(data.Dates[k]);
        char bday[16];
        const auto m = static_cast<unsigned>(date.month());
        const auto d = static_cast<unsigned>(date.day());
        if (data.YearKnown[k] != 0)
            std::snprintf(bday, sizeof bday, "%04d-%02u-%02u", static_cast<int>(date.year()), m, d);
        else
            std::snprintf(bday, sizeof bday, "--%02u%02u", m, d);
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        putFolded(out, "FN:" + name);
        // The whole name stands as the given name: which of its words is the family name the
        // store does not know.
        putFolded(out, "N:;" + name + ";;;");
        out += "BDAY:";
        out += bday;
        out += "\r\nEND:VCARD\r\n";
    }
    return out;
}
