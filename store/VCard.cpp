#include "store/VCard.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseLoad.h"
#include "store/FileRead.h"
#include "store/RecordName.h"
#include "store/RecordStore.h"

#include <algorithm>
#include <cstdio>
#include <iconv.h>
#include <unordered_map>

using namespace std::chrono;

namespace {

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

// The property's name, without its group: "item1.BDAY;VALUE=date" gives "BDAY".
std::string_view propertyName(std::string_view head)
{
    std::string_view name = head.substr(0, std::min(head.find(';'), head.size()));
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    return trimmed(name);
}

// One content line taken apart, "group.NAME;PARAM=value;BARE:value", as views into the line. The
// parameters are looked through when asked for, never copied: a line may carry millions of them.
struct Property {
    std::string_view name;
    std::string_view params;  // after the name's semicolon, up to the colon
    std::string_view value;

    bool is(std::string_view word) const { return sameWord(name, word); }

    // Calls each(key, value) for every parameter, the key trimmed and empty for a bare word, the
    // value trimmed and unquoted, until each returns true.
    template <typename Each>
    bool anyParam(Each each) const
    {
        size_t start = 0;
        bool quoted = false;
        for (size_t i = 0; i <= params.size(); ++i) {
            if (i < params.size() && params[i] == '"')
                quoted = !quoted;
            if (i < params.size() && (params[i] != ';' || quoted))
                continue;
            const std::string_view part = params.substr(start, i - start);
            start = i + 1;
            const size_t eq = part.find('=');
            std::string_view key = eq == std::string_view::npos ? std::string_view() : trimmed(part.substr(0, eq));
            std::string_view value = trimmed(eq == std::string_view::npos ? part : part.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (each(key, value))
                return true;
        }
        return false;
    }

    std::optional<std::string_view> param(std::string_view key) const
    {
        std::optional<std::string_view> found;
        anyParam([&](std::string_view k, std::string_view v) {
            if (!k.empty() && sameWord(k, key))
                found = v;
            return found.has_value();
        });
        return found;
    }
    bool hasBare(std::string_view word) const
    {
        return anyParam([&](std::string_view k, std::string_view v) { return k.empty() && sameWord(v, word); });
    }
    bool quotedPrintable() const
    {
        const auto encoding = param("ENCODING");
        return (encoding && sameWord(*encoding, "QUOTED-PRINTABLE")) || hasBare("QUOTED-PRINTABLE");
    }
};

std::optional<Property> parseProperty(std::string_view line)
{
    const size_t colon = headEnd(line);
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view head = line.substr(0, colon);
    const size_t semicolon = head.find(';');
    Property p;
    p.name = propertyName(head);
    p.params = semicolon == std::string_view::npos ? std::string_view() : head.substr(semicolon + 1);
    p.value = line.substr(colon + 1);
    return p;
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
        if (i + 2 < s.size() && hexDigitValue(s[i + 1]) >= 0 && hexDigitValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigitValue(s[i + 1]) * 16 + hexDigitValue(s[i + 2]));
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

// Text of unknown encoding as UTF-8: as it is when it reads as UTF-8, else as Windows-1251.
std::string asUtf8(std::string_view bytes)
{
    return validUtf8(bytes) ? std::string(bytes) : cp1251ToUtf8(bytes);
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
        return asUtf8(bytes);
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
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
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

// At most ReportNameLength characters of UTF-8 text, an ellipsis after a text cut short.
std::string shortened(std::string_view text, size_t length = ReportNameLength)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == length)
            return std::string(text.substr(0, i)) + "…";
    }
    return std::string(text);
}

// A name as a report shows it: one line, without the blanks around it.
std::string reportName(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\x1A' || c == '\t')
            c = ' ';
    return shortened(trimmed(text));
}

// What the lines of one card leave behind while they are read: the whole FN and N lines, which
// are decoded when the card ends, and the birthday.
struct CardLines {
    std::optional<std::string> fn;
    std::optional<std::string> n;
    bool sawBirthday = false;
    std::optional<Birthday> birthday;
    bool lineTooLong = false;
};

// The name of the card in UTF-8, from FN, else from N; empty when its character set is unknown.
std::optional<std::string> cardName(const CardLines& lines)
{
    if (lines.fn) {
        const Property p = *parseProperty(*lines.fn);
        return decodeText(p.value, p);
    }
    // N is "Family;Given;Additional;Prefix;Suffix"; the name reads "Given Family".
    const Property p = *parseProperty(*lines.n);
    const std::vector<std::string_view> parts = components(p.value);
    std::string name;
    for (size_t i : {size_t{1}, size_t{0}}) {
        if (i >= parts.size())
            continue;
        const auto part = decodeText(parts[i], p);
        if (!part)
            return std::nullopt;
        const std::string_view text = trimmed(*part);
        if (!text.empty())
            name += (name.empty() ? "" : " ") + std::string(text);
    }
    return name;
}

ContactCard finishCard(const CardLines& lines)
{
    ContactCard card;
    const bool named = lines.fn || lines.n;
    const std::optional<std::string> name = named && !lines.lineTooLong ? cardName(lines) : std::nullopt;
    const auto skip = [&](SkipReason reason) {
        card.skipped = reason;
        if (name)
            card.written = reportName(*name);
        return card;
    };
    if (lines.lineTooLong)
        return skip(SkipReason::LineTooLong);
    if (!lines.sawBirthday)
        return skip(SkipReason::NoBirthday);
    if (!lines.birthday)
        return skip(SkipReason::NotADate);
    if (!named)
        return skip(SkipReason::NoName);
    if (!name)
        return skip(SkipReason::UnknownCharset);
    bool changed = false;
    std::optional<std::string> stored = utf8ToCp1251Nearest(*name, changed);
    if (!stored)
        return skip(SkipReason::NameNotCp1251);
    blankOutLineBreaks(*stored);
    const std::string_view kept = trimmed(*stored);
    if (kept.empty())
        return skip(SkipReason::NoName);
    card.birthday = ContactBirthday{std::string(kept), serialAtTimeOfDay(lines.birthday->date, EditorDayFraction),
                                    lines.birthday->yearKnown};
    if (changed) {
        card.nameChanged = true;
        card.written = reportName(*name);
    }
    return card;
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

enum class Encoding { Unknown, Bytes, Utf16LE, Utf16BE };

// How many bytes of the file's start tell its encoding and, when it holds no card, what it is.
constexpr size_t SampleSize = 512;

// UTF-16 without a byte-order mark: a vCard starts with ASCII words, so one byte of most pairs
// is zero, always the same one.
Encoding guessEncoding(std::string_view sample)
{
    size_t lowZero = 0, highZero = 0;
    const size_t pairs = sample.size() / 2;
    for (size_t i = 0; i + 1 < sample.size(); i += 2) {
        if (sample[i] != 0 && sample[i + 1] == 0)
            ++highZero;
        else if (sample[i] == 0 && sample[i + 1] != 0)
            ++lowZero;
    }
    if (pairs > 0 && highZero * 2 > pairs && lowZero == 0)
        return Encoding::Utf16LE;
    if (pairs > 0 && lowZero * 2 > pairs && highZero == 0)
        return Encoding::Utf16BE;
    return Encoding::Bytes;
}

void putUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Known kinds of files that are not text, by their first bytes.
struct Magic {
    std::string_view start;
    const char* what;
};
constexpr Magic Magics[] = {
    {"\x89PNG", "рисунок PNG"},
    {"\xFF\xD8\xFF", "рисунок JPEG"},
    {"GIF8", "рисунок GIF"},
    {"%PDF", "документ PDF"},
    {"PK\x03\x04", "архив ZIP"},
    {"\x1F\x8B", "архив gzip"},
    {"SQLite format 3", "база данных SQLite"},
    {"\xD0\xCF\x11\xE0", "документ Microsoft Office"},
};

}  // namespace

struct VCardReader::State {
    explicit State(std::function<void(ContactCard&&)> take) : takeCard(std::move(take)) {}

    std::function<void(ContactCard&&)> takeCard;

    Encoding encoding = Encoding::Unknown;
    std::string rawSample;   // the file's first bytes
    std::string textSample;  // its first bytes as text, in UTF-8 or an 8-bit set
    size_t rawBytes = 0;
    bool sawText = false;    // a byte other than a blank or a line end
    std::string decoded;     // a piece of UTF-16 as UTF-8

    // The logical line being put together, at most MaxContactLine bytes of it.
    std::string logical;
    bool open = false;
    bool overlong = false;
    char last = 0;  // the line's last byte, kept or not
    std::optional<bool> quotedPrintable;
    bool atLineStart = true;
    bool afterCr = false;

    int depth = 0;
    bool version21 = false;
    CardLines lines;
    size_t cards = 0;
    bool tooMany = false;

    void feed(std::string_view text);
    void startPhysicalLine(char first, bool& skipFirst);
    void append(std::string_view bytes);
    bool softBreak();
    void takeLogical();
    void take(std::string_view line);
    void endCard();
    void finish();
};

// A logical line that ends in a quoted-printable soft line break goes on in the next line.
bool VCardReader::State::softBreak()
{
    if (last != '=')
        return false;
    if (!quotedPrintable) {
        const auto p = parseProperty(logical);
        quotedPrintable = p && p->quotedPrintable();
    }
    return *quotedPrintable;
}

void VCardReader::State::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    last = bytes.back();
    if (overlong)
        return;
    if (logical.size() + bytes.size() > MaxContactLine) {
        // The start stays, for the property's name; the rest is not kept.
        logical.append(bytes.substr(0, MaxContactLine - logical.size()));
        overlong = true;
        return;
    }
    logical.append(bytes);
}

// A physical line starts with first: it goes on the logical line before (a fold, or a soft line
// break) or starts a logical line of its own.
void VCardReader::State::startPhysicalLine(char first, bool& skipFirst)
{
    skipFirst = false;
    if (open && softBreak()) {
        if (!overlong)
            logical.pop_back();
        last = 0;
        return;
    }
    if (open && isBlank(first)) {
        // A fold in a 2.1 card keeps the blank it was made before; later versions drop it.
        skipFirst = !(depth > 0 && version21);
        return;
    }
    if (open)
        takeLogical();
    logical.clear();
    overlong = false;
    last = 0;
    quotedPrintable.reset();
    open = true;
}

void VCardReader::State::feed(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && !tooMany) {
        if (afterCr) {
            // CR CR LF and CR LF end one line, and so does a CR alone.
            if (text[i] == '\r') {
                ++i;
                continue;
            }
            afterCr = false;
            atLineStart = true;
            if (text[i] == '\n') {
                ++i;
                continue;
            }
        }
        if (atLineStart) {
            atLineStart = false;
            bool skipFirst = false;
            startPhysicalLine(text[i], skipFirst);
            if (skipFirst) {
                ++i;
                continue;
            }
        }
        size_t end = i;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        const std::string_view bytes = text.substr(i, end - i);
        if (!sawText)
            sawText = std::any_of(bytes.begin(), bytes.end(), [](char c) { return !isBlank(c); });
        append(bytes);
        if (end == text.size())
            break;
        if (text[end] == '\n')
            atLineStart = true;
        else
            afterCr = true;
        i = end + 1;
    }
}

void VCardReader::State::takeLogical()
{
    if (overlong) {
        // Only a name's or a birthday's line matters; the card of one that long is skipped.
        const std::string_view line = logical;
        const std::string_view name = propertyName(line.substr(0, std::min(headEnd(line), line.size())));
        if (depth == 1 && (sameWord(name, "FN") || sameWord(name, "N") || sameWord(name, "BDAY")))
            lines.lineTooLong = true;
        return;
    }
    take(logical);
}

// Takes the content lines one by one and hands on the cards they make. A card inside a card (a
// 2.1 AGENT) is passed over with the lines of its own.
void VCardReader::State::take(std::string_view line)
{
    const auto p = parseProperty(line);
    if (!p)
        return;
    const bool vcard = sameWord(trimmed(p->value), "VCARD");
    if (p->is("BEGIN") && vcard) {
        if (depth++ == 0) {
            if (cards == MaxContactCards) {
                tooMany = true;
                return;
            }
            lines = CardLines{};
            version21 = false;
        }
        return;
    }
    if (p->is("END") && vcard) {
        if (depth > 0 && --depth == 0)
            endCard();
        return;
    }
    if (depth != 1)
        return;
    if (p->is("VERSION")) {
        version21 = trimmed(p->value) == "2.1";
    } else if (p->is("FN") && !lines.fn && !trimmed(p->value).empty()) {
        lines.fn.emplace(line);
    } else if (p->is("N") && !lines.n) {
        lines.n.emplace(line);
    } else if (p->is("BDAY")) {
        lines.sawBirthday = true;
        if (!lines.birthday)
            lines.birthday = parseBirthday(*p);
    }
}

void VCardReader::State::endCard()
{
    ++cards;
    takeCard(finishCard(lines));
    lines = CardLines{};
}

// A file that ends inside a card still gives that card.
void VCardReader::State::finish()
{
    if (open && !tooMany)
        takeLogical();
    open = false;
    if (depth > 0 && !tooMany)
        endCard();
    depth = 0;
}

VCardReader::VCardReader(std::function<void(ContactCard&&)> takeCard)
    : state_(std::make_unique<State>(std::move(takeCard)))
{
}

VCardReader::~VCardReader() = default;

size_t VCardReader::read(std::string_view bytes, bool atEnd)
{
    State& s = *state_;
    size_t taken = 0;
    if (s.encoding == Encoding::Unknown) {
        // The encoding is told by the first bytes: wait until there are enough of them.
        if (bytes.size() < SampleSize && !atEnd)
            return 0;
        s.rawSample.assign(bytes.substr(0, SampleSize));
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            s.encoding = Encoding::Bytes;
            taken = 3;
        } else if (bytes.starts_with("\xFF\xFE")) {
            s.encoding = Encoding::Utf16LE;
            taken = 2;
        } else if (bytes.starts_with("\xFE\xFF")) {
            s.encoding = Encoding::Utf16BE;
            taken = 2;
        } else {
            s.encoding = guessEncoding(s.rawSample);
        }
    }
    const size_t mark = taken;
    std::string_view text = bytes.substr(taken);
    if (s.encoding != Encoding::Bytes) {
        const bool little = s.encoding == Encoding::Utf16LE;
        s.decoded.clear();
        size_t i = 0;
        while (i + 1 < text.size()) {
            const auto unit = [&](size_t at) {
                const auto a = static_cast<unsigned char>(text[at]);
                const auto b = static_cast<unsigned char>(text[at + 1]);
                return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
            };
            char32_t c = unit(i);
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 3 >= text.size() && !atEnd)
                    break;  // its second half comes with the next bytes
                const char32_t low = i + 3 < text.size() ? unit(i + 2) : 0;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                } else {
                    c = 0xFFFD;
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            putUtf8(s.decoded, c);
            i += 2;
        }
        // An odd byte at the very end is half a character: nothing.
        taken += atEnd ? text.size() : i;
        text = s.decoded;
    } else {
        taken += text.size();
    }
    s.rawBytes += taken - mark;
    if (s.textSample.size() < SampleSize)
        s.textSample.append(text.substr(0, SampleSize - s.textSample.size()));
    s.feed(text);
    if (atEnd)
        s.finish();
    return taken;
}

size_t VCardReader::cards() const
{
    return state_->cards;
}

bool VCardReader::tooManyCards() const
{
    return state_->tooMany;
}

std::string VCardReader::whatItHolds() const
{
    const State& s = *state_;
    if (s.rawBytes == 0)
        return "он пуст";
    if (!s.sawText)
        return "в нём только пустые строки";
    for (const Magic& m : Magics)
        if (s.rawSample.starts_with(m.start))
            return std::string("в нём ") + m.what;
    // Text has no NUL and few control characters; a line end, a tab, a form feed are text.
    const size_t controls = static_cast<size_t>(std::count_if(s.textSample.begin(), s.textSample.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != '\f';
    }));
    if (s.textSample.find('\0') != std::string::npos || controls * 20 > s.textSample.size())
        return "в нём двоичные данные, а не текст";
    std::string_view first = s.textSample;
    while (!first.empty() && (isLineEnd(first.front()) || isBlank(first.front())))
        first.remove_prefix(1);
    first = first.substr(0, std::min(first.find_first_of("\r\n"), first.size()));
    if (sameWord(first.substr(0, 15), "BEGIN:VCALENDAR"))
        return "в нём календарь iCalendar, а не контакты";
    // The sample may end inside a character: only whole ones are shown.
    std::string line = asUtf8(first);
    while (!line.empty() && !validUtf8(line))
        line.pop_back();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return "в нём текст без строки BEGIN:VCARD (первая строка: «" + shortened(line, 40) + "»)";
}

std::vector<ContactCard> readVCards(std::string_view bytes)
{
    std::vector<ContactCard> cards;
    VCardReader reader([&](ContactCard&& card) { cards.push_back(std::move(card)); });
    reader.read(bytes, true);
    return cards;
}

namespace {

uint64_t dayHash(std::string_view name, year_month_day date)
{
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    const auto mix = [&](unsigned char byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    for (char c : name)
        mix(static_cast<unsigned char>(c));
    mix(static_cast<unsigned char>(static_cast<unsigned>(date.month())));
    mix(static_cast<unsigned char>(static_cast<unsigned>(date.day())));
    return h;
}

// The bytes a record takes in the database file at most: its name, a blank, the date as 21
// characters, " unknown" and CR LF.
constexpr size_t RecordLineBytes = 32;

// Finds which cards give new records as they come, one at a time. A card is a duplicate when the
// same name has the same day and month and the years, where both are known, agree: the reminder
// would otherwise list the same birthday twice. The records are found by a hash of their name, day
// and month; memory goes to the records, not to copies of their names.
class ImportPlanner {
public:
    ImportPlanner(const DataTypeV2& data, ContactsImport& import)
        : data_(data)
        , import_(import)
    {
        existing_ = static_cast<int>(recordCount(data));
        known_.reserve(static_cast<size_t>(existing_));
        databaseBytes_ = 256 + data.BackgroundFile.size() + data.MusicFile.size();
        for (int i = 1; i <= existing_; ++i) {
            const auto k = static_cast<size_t>(i);
            known_.emplace(dayHash(data.Names[k], serialToDate(data.Dates[k])), static_cast<uint32_t>(i));
            databaseBytes_ += data.Names[k].size() + RecordLineBytes;
        }
    }

    void take(ContactCard&& card)
    {
        ImportTally& tally = import_.tally;
        const size_t number = ++tally.cards;
        if (!card.birthday) {
            skip(number, std::move(card.written), card.skipped);
            return;
        }
        ContactBirthday& b = *card.birthday;
        const year_month_day date = serialToDate(b.date);
        const uint64_t hash = dayHash(b.name, date);
        if (isDuplicate(hash, b, date)) {
            skip(number, card.nameChanged ? std::move(card.written) : reportName(cp1251ToUtf8(b.name)), SkipReason::Duplicate);
            return;
        }
        if (card.nameChanged) {
            ++tally.namesChanged;
            if (tally.changedNames.size() < ReportedCards)
                tally.changedNames.push_back({std::move(card.written), reportName(cp1251ToUtf8(b.name))});
        }
        databaseBytes_ += b.name.size() + RecordLineBytes;
        import_.records.push_back(std::move(b));
        known_.emplace(hash, static_cast<uint32_t>(existing_ + static_cast<int>(import_.records.size())));
        ++tally.added;
    }

    // The database file with the new records, at most.
    size_t databaseBytes() const { return databaseBytes_; }

private:
    void skip(size_t number, std::string name, SkipReason reason)
    {
        ImportTally& tally = import_.tally;
        ++tally.skipped[static_cast<size_t>(reason)];
        if (tally.skippedCards.size() < ReportedCards)
            tally.skippedCards.push_back({number, std::move(name), reason});
    }

    bool isDuplicate(uint64_t hash, const ContactBirthday& b, year_month_day date) const
    {
        const auto [from, to] = known_.equal_range(hash);
        for (auto it = from; it != to; ++it) {
            const int index = static_cast<int>(it->second);
            std::string_view name;
            double serial = 0;
            bool yearKnown = false;
            if (index <= existing_) {
                const auto k = static_cast<size_t>(index);
                name = data_.Names[k];
                serial = data_.Dates[k];
                yearKnown = data_.YearKnown[k] != 0;
            } else {
                const ContactBirthday& added = import_.records[static_cast<size_t>(index - existing_ - 1)];
                name = added.name;
                serial = added.date;
                yearKnown = added.yearKnown;
            }
            const year_month_day other = serialToDate(serial);
            if (name != b.name || other.month() != date.month() || other.day() != date.day())
                continue;
            if (!b.yearKnown || !yearKnown || other.year() == date.year())
                return true;
        }
        return false;
    }

    const DataTypeV2& data_;
    ContactsImport& import_;
    int existing_ = 0;
    std::unordered_multimap<uint64_t, uint32_t> known_;
    size_t databaseBytes_ = 0;
};

// Hands a contacts file's pieces to the reader, and stops reading when the work is cancelled or
// the file has too many cards.
class ContactsFileTaker : public PieceTaker {
public:
    ContactsFileTaker(VCardReader& reader, WorkProgress* progress) : reader_(reader), progress_(progress) {}

    void begin(size_t fileSize) override
    {
        if (progress_)
            progress_->total.store(fileSize, std::memory_order_relaxed);
    }

    size_t take(std::string_view bytes, bool atEnd) override
    {
        // The file's reader has no way to stop early: the rest of the bytes is passed over.
        if (stopped_ || stopping(progress_) || reader_.tooManyCards()) {
            stopped_ = true;
            return bytes.size();
        }
        const size_t taken = reader_.read(bytes, atEnd);
        done_ += taken;
        advance(progress_, done_);
        return taken;
    }

    bool stopped() const { return stopped_; }

private:
    VCardReader& reader_;
    WorkProgress* progress_;
    size_t done_ = 0;
    bool stopped_ = false;
};

// The file is read in pieces of this size: few reads, and little memory besides the cards.
constexpr size_t ContactsPieceSize = size_t{1} << 20;

std::string groupedNumber(size_t n)
{
    std::string digits = std::to_string(n);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, "\xC2\xA0");  // a no-break space between thousands
    return digits;
}

}  // namespace

ContactsImport planImport(std::string_view bytes, const DataTypeV2& data)
{
    ContactsImport import;
    ImportPlanner planner(data, import);
    VCardReader reader([&](ContactCard&& card) { planner.take(std::move(card)); });
    reader.read(bytes, true);
    return import;
}

Result readContactsFile(const std::string& path, const DataTypeV2& data, ContactsImport& import, WorkProgress* progress)
{
    import = ContactsImport{};
    ImportPlanner planner(data, import);
    VCardReader reader([&](ContactCard&& card) { planner.take(std::move(card)); });
    ContactsFileTaker taker(reader, progress);
    const FileRead read = readFileInPieces(path, MaxContactsFileSize, ContactsPieceSize, taker);
    const std::string file = inQuotes(path);
    const Result outcome = [&] {
        if (!read.read())
            return read.result;
        if (reader.tooManyCards())
            return Result::failure("Из файла " + file + " ничего не добавлено: в нём больше " + groupedNumber(MaxContactCards)
                                   + " карточек, столько программа за раз не читает");
        if (taker.stopped())
            return Result::failure("Чтение файла " + file + " прервано");
        if (reader.cards() == 0)
            return Result::failure("Файл " + file + " — это не файл контактов: " + reader.whatItHolds());
        if (planner.databaseBytes() > MaxDatabaseSize)
            return Result::failure("Из файла " + file + " ничего не добавлено: с его записями база данных заняла бы больше "
                                   + std::to_string(MaxDatabaseSize >> 20) + " МиБ, а больше программа не читает");
        return Result::success();
    }();
    if (!outcome)
        import = ContactsImport{};
    return outcome;
}

void appendImport(const ContactsImport& import, DataTypeV2& data)
{
    for (const ContactBirthday& b : import.records)
        appendRecord(data, b.name, b.date, b.yearKnown);
}

bool takeImportedRecords(DataTypeV2& data, DataTypeV2&& imported, int countBefore)
{
    if (data.Count != countBefore || imported.Count < countBefore)
        return false;
    data.Names = std::move(imported.Names);
    data.Dates = std::move(imported.Dates);
    data.YearKnown = std::move(imported.YearKnown);
    data.Count = imported.Count;
    return true;
}

ImportTally appendVCards(std::string_view bytes, DataTypeV2& data)
{
    ContactsImport import = planImport(bytes, data);
    appendImport(import, data);
    return std::move(import.tally);
}

Result importVCardFile(const std::string& path, DataTypeV2& data, ImportTally& tally)
{
    ContactsImport import;
    if (const Result read = readContactsFile(path, data, import); !read)
        return read;
    appendImport(import, data);
    tally = std::move(import.tally);
    return Result::success();
}

std::string importReport(const ImportTally& tally)
{
    static_assert(MaxContactLine == size_t{64} << 10, "the report names the limit");
    static constexpr const char* Reasons[SkipReasonCount] = {
        "без имени",
        "без даты рождения",
        "дата рождения записана не датой",
        "имя в неизвестной кодировке",
        "в имени есть знаки, которых нет в кодировке Windows-1251",
        "строка карточки длиннее 64 КиБ",
        "уже есть в базе данных",
    };
    std::string text = "Добавлено записей: " + std::to_string(tally.added) + "\n";
    const size_t skipped = tally.cards - tally.added;
    if (skipped > 0) {
        text += "Пропущено карточек: " + std::to_string(skipped) + "\n";
        for (size_t r = 0; r < SkipReasonCount; ++r)
            if (tally.skipped[r] > 0)
                text += std::string("  ") + Reasons[r] + ": " + std::to_string(tally.skipped[r]) + "\n";
        text += "Пропущены:\n";
        for (const SkippedCard& card : tally.skippedCards)
            text += "  " + std::to_string(card.number) + ". " + (card.name.empty() ? "" : card.name + " — ")
                    + Reasons[static_cast<size_t>(card.reason)] + "\n";
        if (skipped > tally.skippedCards.size())
            text += "  и ещё " + std::to_string(skipped - tally.skippedCards.size()) + "\n";
    }
    if (tally.namesChanged > 0) {
        text += "Имён с буквами, которых нет в кодировке Windows-1251, записано с заменой этих букв: "
                + std::to_string(tally.namesChanged) + "\n";
        for (const ChangedName& name : tally.changedNames)
            text += "  " + name.written + " → " + name.kept + "\n";
        if (tally.namesChanged > tally.changedNames.size())
            text += "  и ещё " + std::to_string(tally.namesChanged - tally.changedNames.size()) + "\n";
    }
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

bool formatVCards(const DataTypeV2& data, std::string& out, WorkProgress* progress)
{
    const int count = static_cast<int>(recordCount(data));
    // A card is some 60 bytes and its name twice over, in UTF-8 up to twice its bytes: room for
    // them all at once, so that the text is never copied into a buffer twice its size.
    size_t nameBytes = 0;
    for (const std::string_view name : data.Names)
        nameBytes += name.size();
    out.clear();
    out.reserve(data.Names.size() * 64 + nameBytes * 5);
    if (progress)
        progress->total.store(static_cast<uint64_t>(std::max(count, 0)), std::memory_order_relaxed);
    for (int i = 1; i <= count; ++i) {
        if (i % 1024 == 0) {
            if (stopping(progress))
                return false;
            advance(progress, static_cast<uint64_t>(i));
        }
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
    advance(progress, static_cast<uint64_t>(std::max(count, 0)));
    return true;
}

std::string formatVCards(const DataTypeV2& data)
{
    std::string out;
    formatVCards(data, out, nullptr);
    return out;
}
