#include "store/Cp1251.h"

#include <array>
#include <cstdint>
#include <iconv.h>
#include <unordered_map>

namespace {

struct Tables {
    std::array<std::string, 256> toUtf8;
    std::unordered_map<char32_t, unsigned char> fromCodePoint;
};

char32_t decodeUtf8(std::string_view s)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() == 1)
        return b(0);
    if (s.size() == 2)
        return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
}

Tables buildTables()
{
    Tables t;
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        std::string utf8;
        if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            utf8.assign(out, outPtr);
        else if (byte < 128)
            utf8.assign(1, in);
        if (utf8.empty()) {
            t.toUtf8[byte] = "\xEF\xBF\xBD";
            continue;
        }
        t.toUtf8[byte] = utf8;
        t.fromCodePoint.emplace(decodeUtf8(utf8), static_cast<unsigned char>(byte));
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return t;
}

const Tables& tables()
{
    static const Tables t = buildTables();
    return t;
}

}  // namespace

std::string cp1251ToUtf8(std::string_view bytes)
{
    const Tables& t = tables();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes)
        out += t.toUtf8[static_cast<unsigned char>(c)];
    return out;
}

std::optional<std::string> utf8ToCp1251(std::string_view text)
{
    const Tables& t = tables();
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        if (len == 0 || i + len > text.size())
            return std::nullopt;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return std::nullopt;
        const auto it = t.fromCodePoint.find(decodeUtf8(text.substr(i, len)));
        if (it == t.fromCodePoint.end())
            return std::nullopt;
        out += static_cast<char>(it->second);
        i += len;
    }
    return out;
}
