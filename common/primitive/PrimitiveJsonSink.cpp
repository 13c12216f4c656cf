/*
 * Appends JSON text piece by piece to the caller's string. Each key, value and opening bracket
 * first goes through Separate, which decides on a comma from two pieces of state: whether a key
 * was just written, and whether the innermost open container already has an element. Calls must
 * therefore nest properly, with one value after each key and a Close for each Open.
 */
#include "common/primitive/PrimitiveJsonSink.h"

#include <charconv>
#include <cmath>

namespace Quorvane::primitive {

namespace {

template <class T>
void AppendNumber(std::string& text, T number) {
    // to_chars adds no terminator, so its end pointer sets the length. 32 characters are enough
    // for a shortest-form double or a 64-bit integer.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof(digits), number);
    text.append(digits, result.ptr);
}

}  // namespace

void JsonTextSink::Separate() {
    // A value right after its key takes no comma, since Key has already separated the pair:
    // {"a":1,"b":2} gets its one comma from the second Key.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ > 0) {
        if (has_element_[depth_ - 1]) {
            text_.push_back(',');
        }
        has_element_[depth_ - 1] = true;
    }
}

void JsonTextSink::Key(const char* key) {
    Separate();
    text_.push_back('"');
    text_.append(key);
    text_.append("\":");
    after_key_ = true;
}

void JsonTextSink::Double(double number) {
    Separate();
    if (std::isnan(number)) {
        text_.append("null");
    } else if (std::isinf(number)) {
        text_.append(number > 0 ? "1e+9999" : "-1e+9999");
    } else {
        AppendNumber(text_, number);
    }
}

void JsonTextSink::Int(std::int64_t number) {
    Separate();
    AppendNumber(text_, number);
}

void JsonTextSink::UInt(std::uint64_t number) {
    Separate();
    AppendNumber(text_, number);
}

void JsonTextSink::Bool(bool flag) {
    Separate();
    text_.append(flag ? "true" : "false");
}

void JsonTextSink::String(const std::string& text) {
    Separate();
    static constexpr char kHex[] = "0123456789abcdef";
    text_.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_.push_back('\\');
            text_.push_back(c);
        } else if (byte < 0x20) {
            text_.append("\\u00");
            text_.push_back(kHex[byte >> 4]);
            text_.push_back(kHex[byte & 0xF]);
        } else {
            text_.push_back(c);
        }
    }
    text_.push_back('"');
}

void JsonTextSink::Open(char bracket) {
    Separate();
    text_.push_back(bracket);
    has_element_[depth_] = false;
    ++depth_;
}

void JsonTextSink::Close(char bracket) {
    --depth_;
    // After the decrement depth_ indexes the flag of the container being closed. An object without
    // keys still ends as {}.
    if (bracket == ']' && !has_element_[depth_]) {
        // An empty list is written as null, like the value form.
        text_.pop_back();
        text_.append("null");
        return;
    }
    text_.push_back(bracket);
}

}  // namespace Quorvane::primitive
