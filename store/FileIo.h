#pragma once

#include "store/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

// Writing files; reading them is FileRead's. Paths are UTF-8 file-system paths.

// Replaces the file at path with bytes, all or nothing: a temporary file in the same folder is
// written, flushed to disk and renamed over the old one, so a failure at any step leaves the
// previous file whole. The message names the file.
Result replaceFile(const std::string& path, std::string_view bytes);

// A short Russian description of an errno value, for messages that name a file.
std::string systemErrorText(int error);
