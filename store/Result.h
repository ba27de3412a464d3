#pragma once

#include <string>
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
