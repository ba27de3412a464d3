/*
 * Builds the Windows-1251 table once from iconv, at first use, and derives from it a reverse map
 * from code points to bytes. Both directions of conversion read these two static tables. Decoding
 * copies each byte's stored UTF-8. Encoding checks each UTF-8 character's form, decodes it and
 * looks up its byte, and it fails the whole text at the first character it cannot place.
 */
#include "store/Cp1251.h"

#include <iconv.h>
#include <unordered_map>

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Decodes one to three bytes of UTF-8 without checking them; callers pass only sequences of those
// lengths, from the table or already checked by utf8ToCp1251.
char32_t decodeUtf8(std::string_view s)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() == 1)
        return b(0);
    if (s.size() == 2)
        return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
}

std::string_view utf8Of(const Cp1251Char& c)
{
    return {c.Utf8, c.Size};
}

std::array<Cp1251Char, 256> buildChars()
{
    std::array<Cp1251Char, 256> chars;
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        std::string_view utf8;
        // When iconv cannot be opened or rejects a byte, bytes below 128 stand for themselves and
        // the rest get the replacement sequence.
        if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            utf8 = std::string_view(out, static_cast<size_t>(outPtr - out));
        else if (byte < 128)
            utf8 = std::string_view(&in, 1);
        // A sequence longer than the three bytes Cp1251Char holds is replaced as well, so the copy
        // never overruns Utf8.
        if (utf8.empty() || utf8.size() > sizeof(Cp1251Char::Utf8))
            utf8 = ReplacementCharacter;
        Cp1251Char& c = chars[static_cast<size_t>(byte)];
        utf8.copy(c.Utf8, utf8.size());
        c.Size = static_cast<uint8_t>(utf8.size());
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return chars;
}

// The way back, derived from the code page; the undefined byte has no way back.
std::unordered_map<char32_t, unsigned char> buildBytes()
{
    std::unordered_map<char32_t, unsigned char> bytes;
    const std::array<Cp1251Char, 256>& chars = cp1251Chars();
    for (size_t byte = 0; byte < chars.size(); ++byte)
        if (utf8Of(chars[byte]) != ReplacementCharacter)
            bytes.emplace(decodeUtf8(utf8Of(chars[byte])), static_cast<unsigned char>(byte));
    return bytes;
}

const std::unordered_map<char32_t, unsigned char>& bytesOfCodePoints()
{
    static const std::unordered_map<char32_t, unsigned char> bytes = buildBytes();
    return bytes;
}

}  // namespace

const std::array<Cp1251Char, 256>& cp1251Chars()
{
    static const std::array<Cp1251Char, 256> chars = buildChars();
    return chars;
}

char32_t cp1251CodePoint(unsigned char byte)
{
    return decodeUtf8(utf8Of(cp1251Chars()[byte]));
}

std::optional<unsigned char> cp1251Byte(char32_t codePoint)
{
    const auto& bytes = bytesOfCodePoints();
    const auto it = bytes.find(codePoint);
    if (it == bytes.end())
        return std::nullopt;
    return it->second;
}

std::string cp1251ToUtf8(std::string_view bytes)
{
    const std::array<Cp1251Char, 256>& chars = cp1251Chars();
    std::string out;
    // Two bytes per input byte: Cyrillic letters take two in UTF-8, so the string grows only for
    // three-byte characters.
    out.reserve(bytes.size() * 2);
    for (char c : bytes)
        out += utf8Of(chars[static_cast<unsigned char>(c)]);
    return out;
}

std::optional<std::string> utf8ToCp1251(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xD0 starts two bytes and 0xE2 three. Four-byte leads
        // and stray continuation bytes give 0 and fail the text.
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        if (len == 0 || i + len > text.size())
            return std::nullopt;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return std::nullopt;
        const std::optional<unsigned char> byte = cp1251Byte(decodeUtf8(text.substr(i, len)));
        if (!byte)
            return std::nullopt;
        out += static_cast<char>(*byte);
        i += len;
    }
    return out;
}
