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
// QuotedTextLength bytes (on a character boundary of the UTF-8 text) with "…", so that a name of
// megabytes never makes a message of megabytes.
inline constexpr size_t QuotedTextLength = 300;

inline std::string quoted(std::string_view text)
{
    std::string out = "«";
    if (text.size() <= QuotedTextLength) {
        out += text;
    } else {
        size_t cut = QuotedTextLength;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        out += text.substr(0, cut);
        out += "…";
    }
    out += "»";
    return out;
}
