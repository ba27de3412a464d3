#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows-1251 is the encoding of every name and path the program stores; the windows and the
// companion speak UTF-8. Both directions are built once from iconv's tables.

// Every byte maps to a character; the one byte the code page leaves undefined (0x98) becomes U+FFFD.
std::string cp1251ToUtf8(std::string_view bytes);

// Empty when the text holds a character Windows-1251 cannot hold, or is not valid UTF-8.
std::optional<std::string> utf8ToCp1251(std::string_view text);
