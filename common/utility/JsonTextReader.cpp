#include "common/utility/JsonTextReader.h"

#include <json/value.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace Quorvane::utility {

namespace {

class Parser {
public:
    Parser(const char* begin, const char* end, std::size_t maxDepth)
        : at_(begin), end_(end), max_depth_(maxDepth) {}

    bool Document(Json::Value& value) {
        SkipSpace();
        if (!ReadValue(value, 1)) {
            return false;
        }
        SkipSpace();
        return at_ == end_;
    }

private:
    void SkipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    bool ReadValue(Json::Value& value, std::size_t depth) {
        if (at_ == end_) {
            return false;
        }
        switch (*at_) {
            case '{':
                return depth <= max_depth_ && ReadObject(value, depth);
            case '[':
                return depth <= max_depth_ && ReadArray(value, depth);
            case '"': {
                std::string text;
                return ReadString(text) && Set(value, Json::Value(text));
            }
            case 't':
                return Literal("true", 4) && Set(value, Json::Value(true));
            case 'f':
                return Literal("false", 5) && Set(value, Json::Value(false));
            case 'n':
                return Literal("null", 4) && Set(value, Json::Value());
            default:
                return ReadNumber(value);
        }
    }

    // The payload alone: a fresh value has no comments to carry over.
    static bool Set(Json::Value& value, Json::Value&& made) {
        value.swapPayload(made);
        return true;
    }

    bool Literal(const char* word, std::size_t length) {
        if (static_cast<std::size_t>(end_ - at_) < length || std::string_view(at_, length) != word) {
            return false;
        }
        at_ += length;
        return true;
    }

    bool ReadObject(Json::Value& value, std::size_t depth) {
        ++at_;
        Set(value, Json::Value(Json::objectValue));
        SkipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        std::string key;
        while (true) {
            SkipSpace();
            if (at_ == end_ || *at_ != '"' || !ReadString(key)) {
                return false;
            }
            SkipSpace();
            if (at_ == end_ || *at_ != ':') {
                return false;
            }
            ++at_;
            SkipSpace();
            // A repeated key takes the later value, as the full reader does.
            if (!ReadValue(value[key], depth + 1)) {
                return false;
            }
            SkipSpace();
            if (at_ == end_) {
                return false;
            }
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',') {
                return false;
            }
            ++at_;
        }
    }

    bool ReadArray(Json::Value& value, std::size_t depth) {
        ++at_;
        Set(value, Json::Value(Json::arrayValue));
        SkipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        while (true) {
            SkipSpace();
            if (!ReadValue(value.append(Json::Value()), depth + 1)) {
                return false;
            }
            SkipSpace();
            if (at_ == end_) {
                return false;
            }
            if (*at_ == ']') {
                ++at_;
                return true;
            }
            if (*at_ != ',') {
                return false;
            }
            ++at_;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    bool ReadString(std::string& text) {
        ++at_;
        text.clear();
        const char* run = at_;
        while (true) {
            while (at_ != end_ && *at_ != '"' && *at_ != '\\') {
                ++at_;
            }
            if (at_ == end_) {
                return false;
            }
            text.append(run, at_);
            if (*at_ == '"') {
                ++at_;
                return true;
            }
            ++at_;  // the backslash
            if (at_ == end_) {
                return false;
            }
            const char escaped = *at_++;
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    text.push_back(escaped);
                    break;
                case 'b':
                    text.push_back('\b');
                    break;
                case 'f':
                    text.push_back('\f');
                    break;
                case 'n':
                    text.push_back('\n');
                    break;
                case 'r':
                    text.push_back('\r');
                    break;
                case 't':
                    text.push_back('\t');
                    break;
                case 'u': {
                    if (end_ - at_ < 4) {
                        return false;
                    }
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int digit = Hex(at_[i]);
                        if (digit < 0) {
                            return false;
                        }
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    at_ += 4;
                    // Surrogates are the full reader's to judge.
                    if (code >= 0xD800 && code <= 0xDFFF) {
                        return false;
                    }
                    if (code < 0x80) {
                        text.push_back(static_cast<char>(code));
                    } else if (code < 0x800) {
                        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
                        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                    } else {
                        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
                        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                    }
                    break;
                }
                default:
                    return false;
            }
            run = at_;
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; integers as the full
    // reader keeps them (signed while they fit, then unsigned), the rest as
    // the nearest double.
    bool ReadNumber(Json::Value& value) {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) {
            ++at_;
        }
        if (at_ == end_ || *at_ < '0' || *at_ > '9') {
            return false;
        }
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
                const auto digit = static_cast<std::uint64_t>(*at_ - '0');
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                    overflow = true;
                } else {
                    magnitude = magnitude * 10 + digit;
                }
                ++at_;
            }
        }
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (at_ == end_ || *at_ < '0' || *at_ > '9') {
                return false;
            }
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
                ++at_;
            }
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integer = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) {
                ++at_;
            }
            if (at_ == end_ || *at_ < '0' || *at_ > '9') {
                return false;
            }
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
                ++at_;
            }
        }
        constexpr std::uint64_t kLargestNegative = std::uint64_t(1) << 63;
        if (integer && !overflow) {
            if (!negative) {
                if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    return Set(value, Json::Value(static_cast<Json::Value::LargestInt>(magnitude)));
                }
                return Set(value, Json::Value(static_cast<Json::Value::LargestUInt>(magnitude)));
            }
            if (magnitude < kLargestNegative) {
                return Set(value, Json::Value(-static_cast<Json::Value::LargestInt>(magnitude)));
            }
            if (magnitude == kLargestNegative) {
                return Set(value, Json::Value(std::numeric_limits<Json::Value::LargestInt>::min()));
            }
        }
        double number = 0.0;
        const auto [end, error] = std::from_chars(start, at_, number);
        // Out of range (or its edge cases) is the full reader's to judge.
        if (error != std::errc() || end != at_ || !std::isfinite(number)) {
            return false;
        }
        return Set(value, Json::Value(number));
    }

    const char* at_;
    const char* end_;
    std::size_t max_depth_;
};

}  // namespace

bool JsonTextReader::Read(std::string_view text, Json::Value& value, std::size_t maxDepth) {
    Parser parser(text.data(), text.data() + text.size(), maxDepth);
    return parser.Document(value);
}

}  // namespace Quorvane::utility
