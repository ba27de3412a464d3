#include "store/DatabaseFile.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/FileIo.h"
#include "store/MapAhead.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr char CtrlZ = 26;
constexpr size_t MaxNumberLength = 32;
constexpr std::string_view UnknownMark = " unknown";
constexpr size_t DateFieldSize = 23;

bool isDelimiter(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// An optional sign, then decimal digits, or hexadecimal ones after "$", "x" or "0x". A bad
// character ends the number with the value of the digits before it. Decimal values beyond 32
// bits saturate; hexadecimal digits name the 32 bits themselves (so $FF000001 is the desktop
// colour), and more than 32 bits of them saturate as well.
int32_t parseInteger(std::string_view token)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < token.size() && (token[i] == '$' || token[i] == 'x' || token[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }

    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; i < token.size(); ++i) {
        const int digit = hexDigitValue(token[i]);
        if (digit < 0 || digit >= base)
            break;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (magnitude > limit) {
            saturated = true;
            break;
        }
    }
    if (saturated)
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

// Sign, digits, an optional point with digits, an optional exponent; nothing else. The writer's
// fields always have this form.
bool isRealNumber(std::string_view text)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits();
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

double inCalendarRange(double value)
{
    return isCalendarSerial(value) ? value : 0.0;
}

// The day serial of a date text; empty when the text is not a number. A number outside the
// calendar's years 1 to 9999 reads as 0, which keeps every later date computation in range.
std::optional<double> parseDateSerial(std::string_view text)
{
    if (!isRealNumber(text))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return 0.0;
    return inCalendarRange(value);
}

constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Eight digits at p as a number, empty when any of the bytes is no digit. Read as one word: the
// fifteen digits of a date field are most of the work of reading a record line.
[[gnu::always_inline]] inline std::optional<uint32_t> eightDigits(const char* p)
{
    static_assert(std::endian::native == std::endian::little, "the first digit is the lowest byte");
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    // A digit is 0x30..0x39: its high half is 3, and adding 6 leaves it so.
    constexpr uint64_t HighHalves = 0xF0F0F0F0F0F0F0F0;
    constexpr uint64_t Threes = 0x3030303030303030;
    if ((v & HighHalves) != Threes || ((v + 0x0606060606060606) & HighHalves) != Threes)
        return std::nullopt;
    v -= Threes;
    // Pairs of digits, then pairs of pairs, then the two halves.
    v = v * 10 + (v >> 8);
    constexpr uint64_t Pairs = 0x000000FF000000FF;
    v = ((v & Pairs) * (100 + (uint64_t{1'000'000} << 32)) + ((v >> 16) & Pairs) * (1 + (uint64_t{10'000} << 32))) >> 32;
    return static_cast<uint32_t>(v);
}

// The unsigned value of the writer's own field "d.ddddddddddddddE+dddd" (22 characters at f),
// or empty for any other text or when the shortcut would not be exact. The 15 digits make an
// integer below 2^53 and 10^0..10^22 are doubles exactly, so a single multiplication or division
// rounds once, to the same nearest double from_chars finds; every file the writer makes for
// dates in the calendar's range takes this path.
std::optional<double> writerFieldValue(const char* f)
{
    if (!isDigit(f[0]) || f[1] != '.' || f[16] != 'E' || (f[17] != '+' && f[17] != '-'))
        return std::nullopt;
    // Digits 2..9 and 8..15 of the field; the second's last six are digits 10..15.
    const std::optional<uint32_t> high = eightDigits(f + 2);
    const std::optional<uint32_t> low = eightDigits(f + 8);
    if (!high || !low)
        return std::nullopt;
    const uint64_t digits = static_cast<uint64_t>(f[0] - '0') * 100'000'000'000'000 + uint64_t{*high} * 1'000'000 + *low % 1'000'000;
    int exponent = 0;
    for (int i = 18; i < 22; ++i) {
        if (!isDigit(f[i]))
            return std::nullopt;
        exponent = exponent * 10 + (f[i] - '0');
    }
    const int power = (f[17] == '-' ? -exponent : exponent) - 14;
    if (power > 22 || power < -22)
        return std::nullopt;
    const auto mantissa = static_cast<double>(digits);
    return power >= 0 ? mantissa * ExactPowersOfTen[power] : mantissa / ExactPowersOfTen[-power];
}

// The text up to the next LF from p, which moves past it; a CR just before the LF belongs to the
// line end.
std::string_view takeLine(const char*& p, const char* end)
{
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    std::string_view text(p, static_cast<size_t>((lf ? lf : end) - p));
    p = lf ? lf + 1 : end;
    if (lf && !text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    return text;
}

// Any other CR is dropped from a line's text, so scratch is used only then.
std::string_view withoutCr(std::string_view text, std::string& scratch)
{
    if (text.find('\r') == std::string_view::npos)
        return text;
    scratch.clear();
    for (char c : text)
        if (c != '\r')
            scratch += c;
    return scratch;
}

class Reader {
public:
    // An empty view may hold no pointer at all; memchr needs one even for zero bytes.
    explicit Reader(std::string_view bytes)
        : p_(bytes.empty() ? "" : bytes.data()), end_(p_ + bytes.size())
    {
        if (const void* z = std::memchr(p_, CtrlZ, bytes.size()))
            end_ = static_cast<const char*>(z);
    }

    const char* position() const { return p_; }
    const char* end() const { return end_; }

    int32_t number()
    {
        while (p_ != end_ && isDelimiter(*p_))
            ++p_;
        const char* start = p_;
        while (p_ != end_ && !isDelimiter(*p_) && static_cast<size_t>(p_ - start) < MaxNumberLength)
            ++p_;
        return parseInteger(std::string_view(start, static_cast<size_t>(p_ - start)));
    }

    // The text up to the next LF, which is consumed, without its CRs.
    std::string_view line(std::string& scratch) { return withoutCr(takeLine(p_, end_), scratch); }

    void skipLine()
    {
        const char* lf = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
        p_ = lf ? lf + 1 : end_;
    }

private:
    const char* p_;
    const char* end_;
};

constexpr size_t WriterFieldSize = DateFieldSize - 1;

// Splits a record line into its name and date. Returns the name, which points into s.
std::string_view readRecord(std::string_view s, double& date, uint8_t& yearKnown)
{
    yearKnown = 1;
    if (s.size() >= 7 && s.substr(s.size() - 7) == UnknownMark.substr(1)) {
        yearKnown = 0;
        s.remove_suffix(std::min(s.size(), UnknownMark.size()));
    }
    // The writer's field holds no blank, so the last blank of the line is the one just before
    // it (or before its sign), as the general path below would find.
    if (s.size() > WriterFieldSize) {
        const char* field = s.data() + s.size() - WriterFieldSize;
        const char sign = field[-1];
        const size_t blank = s.size() - WriterFieldSize - (sign == '-' || sign == '+' ? 2 : 1);
        if (blank < s.size() && s[blank] == ' ') {
            if (const std::optional<double> value = writerFieldValue(field)) {
                date = inCalendarRange(sign == '-' ? -*value : *value);
                return s.substr(0, blank);
            }
        }
    }
    const size_t blank = s.rfind(' ');
    if (blank != std::string_view::npos) {
        if (const std::optional<double> serial = parseDateSerial(s.substr(blank + 1))) {
            date = *serial;
            return s.substr(0, blank);
        }
    }
    // A line the writer cannot have made keeps all its text as the name, so nothing is lost.
    date = 0;
    return s;
}

// The line just as the writer makes it: the name without a CR, a blank, the date field and
// perhaps " unknown". Then readRecord would find the same; this only spares the work of every
// line of a big file. False for any other line, which readRecord then reads.
bool writerRecord(std::string_view s, std::string_view& name, double& date, uint8_t& yearKnown)
{
    uint8_t known = 1;
    if (s.size() >= UnknownMark.size() && s.substr(s.size() - UnknownMark.size()) == UnknownMark) {
        known = 0;
        s.remove_suffix(UnknownMark.size());
    }
    if (s.size() <= WriterFieldSize)
        return false;
    const char* field = s.data() + s.size() - WriterFieldSize;
    const char sign = field[-1];
    const size_t blank = s.size() - WriterFieldSize - (sign == '-' || sign == '+' ? 2 : 1);
    if (blank >= s.size() || s[blank] != ' ')
        return false;
    const std::optional<double> value = writerFieldValue(field);
    if (!value || std::memchr(s.data(), '\r', blank) != nullptr)
        return false;
    name = s.substr(0, blank);
    date = inCalendarRange(sign == '-' ? -*value : *value);
    yearKnown = known;
    return true;
}

// A record line the writer makes is at least a blank, the 22 characters of the date and CR LF:
// never trust the number the file states for more than the bytes can hold.
size_t recordRoom(size_t stated, size_t bytes)
{
    return std::min(stated, bytes / (DateFieldSize + 2) + 1);
}

}  // namespace

RecordLines::RecordLines(std::string_view bytes, DataTypeV2& data)
{
    Reader in(bytes);
    data.Count = in.number();
    data.FontSize = in.number();
    data.PanelStyle = in.number();
    data.LineStyle = in.number();
    data.BackgroundMode = in.number();
    data.FadeSeconds = in.number();
    data.MusicDays = in.number();
    in.skipLine();
    for (int i = 1; i <= 5; ++i)
        data.Colors[i] = in.number();
    in.skipLine();
    data.BackgroundFile.assign(in.line(scratch_));
    data.MusicFile.assign(in.line(scratch_));
    p_ = in.position();
    end_ = in.end();
    // A negative count is no count at all: the record lines that are there are read, as for a
    // count larger than the file holds, rather than dropped at the next save.
    stated_ = data.Count >= 0 ? static_cast<size_t>(data.Count) : SIZE_MAX;
}

size_t RecordLines::expected() const
{
    return recordRoom(stated_ - read_, static_cast<size_t>(end_ - p_));
}

bool RecordLines::next(std::string_view& name, double& date, uint8_t& yearKnown)
{
    if (read_ == stated_ || p_ == end_)
        return false;
    ++read_;
    const std::string_view text = takeLine(p_, end_);
    if (!writerRecord(text, name, date, yearKnown))
        name = readRecord(withoutCr(text, scratch_), date, yearKnown);
    return true;
}

void RecordLines::more(std::string_view bytes)
{
    p_ = bytes.empty() ? "" : bytes.data();
    end_ = p_ + bytes.size();
}

namespace {

// Element 0 of the record arrays, and room for the records to come: room of them, from a file of
// fileSize bytes. The room is mapped ahead, since the records fill it at once.
void startRecords(DataTypeV2& data, size_t room, size_t fileSize)
{
    data.Names.assign(1, {});
    data.Dates.assign(1, 0.0);
    data.YearKnown.assign(1, 0);
    // Every record line the writer makes holds its name and at least a blank, the date field and
    // CR LF; names of other lines may take more, and then the text grows as they are read.
    const size_t notNames = room * (DateFieldSize + 2);
    data.Names.reserve(room, fileSize > notNames ? fileSize - notNames : 0);
    reserveMappedAhead(data.Dates, room);
    reserveMappedAhead(data.YearKnown, room);
}

void storeRecords(RecordLines& lines, DataTypeV2& data)
{
    std::string_view name;
    double date = 0;
    uint8_t yearKnown = 0;
    while (lines.next(name, date, yearKnown)) {
        data.Names.push_back(name);
        data.Dates.push_back(date);
        data.YearKnown.push_back(yearKnown);
    }
}

}  // namespace

void BaseRead(std::string_view bytes, DataTypeV2& data)
{
    RecordLines lines(bytes, data);
    startRecords(data, lines.expected() + 1, bytes.size());
    storeRecords(lines, data);
    data.Count = static_cast<int32_t>(lines.read());
}

size_t BaseReadInPieces::take(std::string_view bytes, bool atEnd)
{
    const size_t all = bytes.size();
    if (done_)
        return all;
    // A Ctrl-Z ends the data, wherever it comes; what follows it is taken unread.
    if (const void* z = std::memchr(bytes.data(), CtrlZ, bytes.size())) {
        bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(z) - bytes.data()));
        atEnd = true;
    }
    if (atEnd && !lines_) {
        BaseRead(bytes, data_);
        done_ = true;
        return all;
    }
    // Whole lines only, so that no line is read cut in two.
    size_t whole = bytes.size();
    if (!atEnd) {
        const size_t lastLf = bytes.rfind('\n');
        if (lastLf == std::string_view::npos)
            return 0;
        whole = lastLf + 1;
    }
    if (!lines_) {
        lines_.emplace(bytes.substr(0, whole), data_);
        // The settings read the same as from the whole file only when they end before these
        // bytes do; otherwise they are read again once more bytes are there.
        if (lines_->position() == bytes.data() + whole) {
            lines_.reset();
            return 0;
        }
        const size_t stated = data_.Count >= 0 ? static_cast<size_t>(data_.Count) : SIZE_MAX;
        startRecords(data_, recordRoom(stated, fileSize_) + 1, fileSize_);
    } else {
        lines_->more(bytes.substr(0, whole));
    }
    storeRecords(*lines_, data_);
    data_.Count = static_cast<int32_t>(lines_->read());
    done_ = atEnd;
    return atEnd ? all : whole;
}

namespace {

void appendInteger(std::string& out, int32_t value)
{
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Whether value is exactly (2 * digits + 1) * 5 * 10^(exponent - 15): the half-way point between
// the 15-digit mantissa digits and the next one up. Done in integers on the binary value.
bool isExactHalfAbove(double value, uint64_t digits, int exponent)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    const auto biased = static_cast<int>(bits >> 52) & 0x7FF;
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int binaryExponent = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        binaryExponent = biased - 1075;
    }
    if (mantissa == 0)
        return false;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    binaryExponent += zeros;

    // value = mantissa * 2^binaryExponent with an odd mantissa; the half-way point is
    // odd * 2^k * 5^k with k = exponent - 15, so the powers of two must match and the odd parts
    // must be equal.
    const int k = exponent - 15;
    if (binaryExponent != k)
        return false;
    uint64_t left = mantissa;
    uint64_t right = (2 * digits + 1) * 5;
    for (int i = 0; i < -k; ++i)
        if (__builtin_mul_overflow(left, uint64_t{5}, &left))
            return false;
    for (int i = 0; i < k; ++i)
        if (__builtin_mul_overflow(right, uint64_t{5}, &right))
            return false;
    return left == right;
}

constexpr uint64_t PowersOfTen[] = {1,
                                    10,
                                    100,
                                    1'000,
                                    10'000,
                                    100'000,
                                    1'000'000,
                                    10'000'000,
                                    100'000'000,
                                    1'000'000'000,
                                    10'000'000'000,
                                    100'000'000'000,
                                    1'000'000'000'000,
                                    10'000'000'000'000,
                                    100'000'000'000'000,
                                    1'000'000'000'000'000};

// The 15 significant digits of magnitude and its decimal exponent, rounded half up on the
// exact binary value. Every date from 31.12.1899 on and before 30.12.1899 takes the first
// path: one 128-bit product, exact by construction.
void roundToFifteenDigits(double magnitude, uint64_t& digits, int& exponent)
{
    if (magnitude >= 1 && magnitude < 1e15) {
        const auto whole = static_cast<uint64_t>(magnitude);
        exponent = 0;
        while (exponent < 15 && whole >= PowersOfTen[exponent + 1])
            ++exponent;
        // magnitude = mantissa * 2^-shift with 0 <= shift <= 52, since it lies below 2^53.
        const auto bits = std::bit_cast<uint64_t>(magnitude);
        const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
        const int shift = 1075 - static_cast<int>(bits >> 52);
        const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * PowersOfTen[14 - exponent];
        digits = static_cast<uint64_t>(scaled >> shift);
        if (shift > 0 && ((scaled >> (shift - 1)) & 1) != 0)
            ++digits;
    } else {
        char buf[32];
        const auto result = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
        // buf holds "d.dddddddddddddde±x...", rounded on the exact binary value.
        digits = static_cast<uint64_t>(buf[0] - '0');
        for (int i = 2; i < 16; ++i)
            digits = digits * 10 + static_cast<uint64_t>(buf[i] - '0');
        std::from_chars(buf + 18, result.ptr, exponent);
        if (buf[17] == '-')
            exponent = -exponent;
        // to_chars rounds an exact half to even; the file has always rounded it up.
        if (isExactHalfAbove(magnitude, digits, exponent))
            ++digits;
    }
    if (digits == PowersOfTen[15]) {
        digits = PowersOfTen[14];
        ++exponent;
    }
}

void writeDateField(double serial, char* field)
{
    // Zero (of either sign) is written unsigned. A value that is no number at all cannot come
    // from the file or the date pickers; it is written as zero so the file stays readable.
    if (serial == 0 || !std::isfinite(serial)) {
        std::memcpy(field, " 0.00000000000000E+0000", DateFieldSize);
        return;
    }
    uint64_t digits = 0;
    int exponent = 0;
    roundToFifteenDigits(std::fabs(serial), digits, exponent);

    field[0] = serial < 0 ? '-' : ' ';
    for (int i = 16; i >= 3; --i) {
        field[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    field[1] = static_cast<char>('0' + digits);
    field[2] = '.';
    field[17] = 'E';
    field[18] = exponent < 0 ? '-' : '+';
    int e = exponent < 0 ? -exponent : exponent;
    for (int i = 22; i >= 19; --i) {
        field[i] = static_cast<char>('0' + e % 10);
        e /= 10;
    }
}

}  // namespace

std::string formatDateField(double serial)
{
    std::string field(DateFieldSize, ' ');
    writeDateField(serial, field.data());
    return field;
}

std::string formatDatabase(const DataTypeV2& data)
{
    std::string out;
    size_t size = 128 + data.BackgroundFile.size() + data.MusicFile.size();
    for (int i = 1; i <= data.Count; ++i)
        size += data.Names[static_cast<size_t>(i)].size() + 34;
    out.reserve(size);

    const int32_t first[] = {data.Count, data.FontSize, data.PanelStyle, data.LineStyle,
                             data.BackgroundMode, data.FadeSeconds, data.MusicDays};
    for (size_t i = 0; i < std::size(first); ++i) {
        if (i > 0)
            out += ' ';
        appendInteger(out, first[i]);
    }
    out += "\r\n";
    for (int i = 1; i <= 5; ++i) {
        if (i > 1)
            out += ' ';
        appendInteger(out, data.Colors[i]);
    }
    out += "\r\n";
    out += data.BackgroundFile;
    out += "\r\n";
    out += data.MusicFile;
    out += "\r\n";

    for (int i = 1; i <= data.Count; ++i) {
        const auto k = static_cast<size_t>(i);
        out += data.Names[k];
        char field[DateFieldSize];
        writeDateField(data.Dates[k], field);
        // A negative field starts with its sign, so the name still needs its blank.
        if (field[0] == '-')
            out += ' ';
        out.append(field, DateFieldSize);
        if (!data.YearKnown[k])
            out += UnknownMark;
        out += "\r\n";
    }
    return out;
}

namespace {

// The record's name as a message shows it: its first characters, as the windows show names.
std::string quotedName(std::string_view name)
{
    constexpr size_t Shown = 60;
    std::string text = cp1251ToUtf8(name.substr(0, Shown));
    if (name.size() > Shown)
        text += "…";
    return "«" + text + "»";
}

// Why the bytes made of data would read back as something else, or nothing when they read back
// the same in every field: the names byte for byte, the dates as their fields, the settings as
// numbers and texts. A line break or a Ctrl-Z in a stored text, a date no field holds: whatever
// slipped past the checks where the data came in is caught here, before the file is replaced.
std::string differenceOnReading(std::string_view bytes, const DataTypeV2& data)
{
    if (bytes.size() > MaxDatabaseSize)
        return "база данных заняла бы " + std::to_string(bytes.size() >> 20) + " МБ, а программа читает не больше "
               + std::to_string(MaxDatabaseSize >> 20) + " МБ";
    DataTypeV2 back;
    BaseRead(bytes, back);
    const int32_t settings[] = {data.FontSize, data.PanelStyle, data.LineStyle, data.BackgroundMode, data.FadeSeconds, data.MusicDays};
    const int32_t settingsBack[] = {back.FontSize, back.PanelStyle, back.LineStyle, back.BackgroundMode, back.FadeSeconds, back.MusicDays};
    if (!std::equal(std::begin(settings), std::end(settings), std::begin(settingsBack))
        || !std::equal(data.Colors + 1, data.Colors + 6, back.Colors + 1))
        return "настройки не читаются обратно такими же";
    if (back.BackgroundFile != data.BackgroundFile)
        return "имя файла фона " + quotedName(data.BackgroundFile) + " содержит знаки, которые нельзя сохранить";
    if (back.MusicFile != data.MusicFile)
        return "имя музыкального файла " + quotedName(data.MusicFile) + " содержит знаки, которые нельзя сохранить";
    const int32_t count = std::max(data.Count, 0);
    for (int32_t i = 1; i <= std::min(count, back.Count); ++i) {
        const auto k = static_cast<size_t>(i);
        if (back.Names[k] != data.Names[k] || (back.YearKnown[k] != 0) != (data.YearKnown[k] != 0)
            || formatDateField(back.Dates[k]) != formatDateField(data.Dates[k]))
            return "запись " + std::to_string(i) + " " + quotedName(data.Names[k]) + " не читается обратно такой же";
    }
    if (back.Count != count)
        return "записей прочиталось бы " + std::to_string(back.Count) + " вместо " + std::to_string(count);
    return {};
}

}  // namespace

Result BaseWrite(const std::string& path, const DataTypeV2& data)
{
    const std::string bytes = formatDatabase(data);
    if (const std::string difference = differenceOnReading(bytes, data); !difference.empty())
        return Result::failure("Файл " + inQuotes(path) + " не записан, прежний оставлен как был: " + difference);
    return replaceFile(path, bytes);
}
