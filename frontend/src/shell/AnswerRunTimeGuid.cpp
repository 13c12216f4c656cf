/*
 * Scans the JSON text once from left to right, tracking only the nesting depth and whether a
 * member name may come next, and copies out the value of the first matching outer member.
 * StringEnd jumps over whole strings, so brackets and commas inside them never touch that state.
 * The scan stops at the match, so a text cut off after that value still yields it.
 */
#include "shell/AnswerRunTimeGuid.h"

#include <cstddef>

namespace Quorvane::logic {
namespace {

constexpr std::string_view kKey = "run_time_guid";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    return at;
}

// The position behind the string that opens at `open` (its quote), or npos
// when the text ends inside it.
std::size_t StringEnd(std::string_view text, std::size_t open) {
    for (std::size_t at = open + 1; at < text.size(); ++at) {
        if (text[at] == '\\') {
            // Steps over the escaped character too, so an escaped quote does not end the string.
            ++at;
        } else if (text[at] == '"') {
            return at + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string AnswerRunTimeGuid(std::string_view text) {
    std::size_t at = SkipBlanks(text, 0);
    if (at >= text.size() || text[at] != '{') {
        return {};
    }
    std::size_t depth = 0;
    // Whether the next string at the outer level is a member's name.
    bool expectingName = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '{' || c == '[') {
            ++depth;
            // An array or nested object clears the flag; a comma back at depth 1 sets it again.
            expectingName = c == '{' && depth == 1;
        } else if (c == '}' || c == ']') {
            // Keeps the unsigned depth from wrapping when a closing bracket follows the end of the
            // outer object.
            if (depth == 0) {
                return {};
            }
            --depth;
        } else if (c == ',') {
            expectingName = depth == 1;
        } else if (c == '"') {
            const std::size_t end = StringEnd(text, at);
            if (end == std::string_view::npos) {
                return {};
            }
            const bool name = depth == 1 && expectingName;
            expectingName = false;
            // `end` lies behind the closing quote, hence the 2: a quote at 1 and an end at 16
            // leave the 13 characters of the key.
            if (name && text.substr(at + 1, end - at - 2) == kKey) {
                const std::size_t colon = SkipBlanks(text, end);
                const std::size_t open = SkipBlanks(text, colon + 1);
                // The size tests come before the indexing, as both positions may lie past the end
                // when the text stops after the name.
                if (colon >= text.size() || text[colon] != ':' || open >= text.size() || text[open] != '"') {
                    return {};
                }
                const std::size_t close = StringEnd(text, open);
                if (close == std::string_view::npos) {
                    return {};
                }
                const std::string_view value = text.substr(open + 1, close - open - 2);
                return value.find('\\') == std::string_view::npos ? std::string(value) : std::string();
            }
            // The loop's own increment then lands just behind the closing quote.
            at = end - 1;
        }
    }
    return {};
}

}  // namespace Quorvane::logic
