#pragma once

#include <string>
#include <string_view>
#include <utility>

// Ok, or an error with a Russian message (UTF-8) that names the file. Windows turn it into the
// standard error box; the companion prints it.
struct Result {
    bool ok = true;
    std::string message;

    static Result success() { return {}; }
    static Result failure(std::string text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

// A file name or other outside text as a message quotes it: in «», cut after its first
// QuotedTextLength characters (counted as the windows count them, a character beyond the 16-bit
// range as two, never split) with "…", so that a name of megabytes never makes a message of
// megabytes. The text is UTF-8.
inline constexpr size_t QuotedTextLength = 300;

inline std::string inQuotes(std::string_view text)
{
    size_t units = 0;
    size_t cut = 0;
    while (cut < text.size()) {
        const auto lead = static_cast<unsigned char>(text[cut]);
        const size_t width = lead >= 0xF0 ? 2 : 1;
        if (units + width > QuotedTextLength)
            break;
        units += width;
        ++cut;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            ++cut;
    }
    std::string out = "«";
    out += text.substr(0, cut);
    if (cut < text.size())
        out += "…";
    out += "»";
    return out;
}
