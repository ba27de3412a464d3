#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Windows-1251 is the encoding of every name and path the program stores; the windows and the
// companion speak UTF-8. The code page is one table, built once from iconv's; everything else
// that needs to know the code page (both directions of conversion, upper case) derives from it.

// The value of a hexadecimal digit, either case; -1 for any other character.
inline constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One byte's character in UTF-8: one to three bytes and their count, four bytes in all, so that
// a converter can copy it whole.
struct Cp1251Char {
    char Utf8[3] = {};
    uint8_t Size = 0;
};
static_assert(sizeof(Cp1251Char) == 4);

// The code page. Every byte maps to a character; the one byte the code page leaves undefined
// (0x98) becomes U+FFFD.
const std::array<Cp1251Char, 256>& cp1251Chars();

// The Unicode code point of a byte.
char32_t cp1251CodePoint(unsigned char byte);
// The byte of a code point; empty when the code page has no such character.
std::optional<unsigned char> cp1251Byte(char32_t codePoint);

std::string cp1251ToUtf8(std::string_view bytes);

// Empty when the text holds a character Windows-1251 cannot hold, or is not valid UTF-8.
std::optional<std::string> utf8ToCp1251(std::string_view text);

// The text with each character Windows-1251 cannot hold replaced by its nearest form there:
// é → e, ß → ss, қ → к; a letter written as a letter and a combining mark (и and a breve) is
// the one letter (й). changed tells whether a character was replaced or an accent dropped; a
// character that shows nothing (a zero-width space) is dropped without counting. Empty when a
// character has no such form (Chinese, an emoji) or the text is not valid UTF-8.
std::optional<std::string> utf8ToCp1251Nearest(std::string_view text, bool& changed);
