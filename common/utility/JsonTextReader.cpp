#include "common/utility/JsonTextReader.h"

#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace Quorvane::utility {

namespace {

// Where a value stands, for holding triple lists aside: the root, its list,
// an element of the list, the member of an element that may be held; for
// holding elements aside: a value on the path, the list at its end.
enum class Place { kOther, kRoot, kList, kElement, kHeld, kPath, kPathList };

// Lane: which copy of the reader (see JsonTextReader::kLanes); nothing else.
template <unsigned Lane>
class Parser {
public:
    Parser(const char* begin, const char* end, std::size_t maxDepth)
        : at_(begin), end_(end), max_depth_(maxDepth) {}

    void HoldTriples(std::string_view listKey, std::string_view memberKey,
                     std::vector<JsonTextReader::HeldTriples>* held) {
        list_key_ = listKey;
        member_key_ = memberKey;
        held_ = held;
    }

    void HoldElements(const std::vector<std::string_view>& path,
                      std::vector<JsonTextReader::HeldElement>* held, JsonTextReader::HeldElementSink* sink) {
        path_ = &path;
        held_elements_ = held;
        sink_ = sink;
    }

    bool Document(Json::Value& value) {
        SkipSpace();
        Place root = held_ != nullptr ? Place::kRoot : Place::kOther;
        if (held_elements_ != nullptr) {
            root = path_->empty() ? Place::kPathList : Place::kPath;
        }
        if (!ReadValue(value, 1, root)) {
            return false;
        }
        SkipSpace();
        return at_ == end_;
    }

private:
    void SkipSpace() {
        // Compact text has none: one test for the usual case.
        while (at_ != end_ && static_cast<unsigned char>(*at_) <= ' ' &&
               (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    // level: how many members of the path lead to a value on it.
    bool ReadValue(Json::Value& value, std::size_t depth, Place place = Place::kOther,
                   std::size_t level = 0) {
        if (at_ == end_) {
            return false;
        }
        switch (*at_) {
            case '{':
                return depth <= max_depth_ && ReadObject(value, depth, place, level);
            case '[':
                return depth <= max_depth_ && ReadArray(value, depth, place);
            case '"':
                return ReadString(text_) &&
                       Set(value, Json::Value(text_.data(), text_.data() + text_.size()));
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

    // The place of a member's value.
    Place MemberPlace(Place object, const std::string& key) const {
        if (object == Place::kRoot && key == list_key_) {
            return Place::kList;
        }
        return object == Place::kElement && key == member_key_ ? Place::kHeld : Place::kOther;
    }

    bool ReadMember(Json::Value& member, std::size_t depth, Place place, std::size_t level) {
        if (place == Place::kPath || place == Place::kPathList) {
            // A repeated member of the path replaces the value held from.
            if (sink_ != nullptr && !held_elements_->empty()) {
                sink_->Dropped();
            }
            held_elements_->clear();
            return ReadValue(member, depth, place, level);
        }
        if (place == Place::kList) {
            // A repeated list replaces the earlier one, and the lists held from it.
            held_->clear();
            return ReadValue(member, depth, Place::kList);
        }
        if (place == Place::kHeld) {
            if (!held_->empty() && held_->back().slot == &member) {
                held_->pop_back();
            }
            if (ReadTriples(member, depth)) {
                return true;
            }
        }
        return ReadValue(member, depth);
    }

    // A non-empty array of [number, number, number] arrays, held aside; on
    // anything else nothing is read and ReadValue takes the text as it stands.
    bool ReadTriples(Json::Value& slot, std::size_t depth) {
        const char* const start = at_;
        if (depth + 1 > max_depth_ || at_ == end_ || *at_ != '[') {
            return false;
        }
        std::vector<std::array<float, 3>> triples;
        ++at_;
        while (true) {
            SkipSpace();
            std::array<float, 3> triple{};
            if (at_ == end_ || *at_ != '[') {
                at_ = start;
                return false;
            }
            ++at_;
            for (std::size_t i = 0; i < 3; ++i) {
                SkipSpace();
                Number number;
                if (at_ == end_ || !ScanNumber(number)) {
                    at_ = start;
                    return false;
                }
                triple[i] = number.AsFloat();
                SkipSpace();
                if (at_ == end_ || *at_ != (i < 2 ? ',' : ']')) {
                    at_ = start;
                    return false;
                }
                ++at_;
            }
            triples.push_back(triple);
            SkipSpace();
            if (at_ != end_ && *at_ == ']') {
                ++at_;
                break;
            }
            if (at_ == end_ || *at_ != ',') {
                at_ = start;
                return false;
            }
            ++at_;
        }
        Json::Value sentinel(Json::arrayValue);
        Json::Value& zeros = sentinel.append(Json::Value(Json::arrayValue));
        for (int i = 0; i < 3; ++i) {
            zeros.append(Json::Value(0));
        }
        Set(slot, std::move(sentinel));
        held_->push_back(
            {&slot, std::string_view(start, static_cast<std::size_t>(at_ - start)), std::move(triples)});
        return true;
    }

    // The place of a member's value on the path, and its level.
    std::pair<Place, std::size_t> PathPlace(std::size_t level, const std::string& key) const {
        if (key != (*path_)[level]) {
            return {Place::kOther, 0};
        }
        return {level + 1 == path_->size() ? Place::kPathList : Place::kPath, level + 1};
    }

    bool ReadObject(Json::Value& value, std::size_t depth, Place place, std::size_t level) {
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
            std::pair<Place, std::size_t> member{Place::kOther, 0};
            if (place == Place::kPath) {
                member = PathPlace(level, key);
            } else if (place != Place::kOther) {
                member.first = MemberPlace(place, key);
            }
            if (!ReadMember(value[key], depth + 1, member.first, member.second)) {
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

    bool ReadArray(Json::Value& value, std::size_t depth, Place place) {
        ++at_;
        Set(value, Json::Value(Json::arrayValue));
        SkipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        while (true) {
            SkipSpace();
            if (place == Place::kPathList && at_ != end_ && (*at_ == '{' || *at_ == '[')) {
                // Read apart as Read reads the element here: its depth
                // counted from the element.
                Json::Value& slot = value.append(Json::Value());
                const char* const start = at_;
                if (!SkipComposite()) {
                    return false;
                }
                held_elements_->push_back({&slot,
                                           std::string_view(start, static_cast<std::size_t>(at_ - start)),
                                           max_depth_ - depth});
                if (sink_ != nullptr) {
                    sink_->Held(held_elements_->back());
                }
            } else if (!ReadValue(value.append(Json::Value()), depth + 1,
                                  place == Place::kList ? Place::kElement : Place::kOther)) {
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

    // Past the object or array at at_, to its closing bracket by count
    // alone (strings passed whole); its grammar is the reading's to check.
    // Eight bytes at a time to the next bracket or string: the tools of a
    // job are a megabyte, and this scan is what their reading waits on.
    // Out of line, so that in a build with coverage counters the scan's own
    // counters are not those the threads reading the elements bump.
    [[gnu::noinline]] bool SkipComposite() {
        std::size_t open = 0;
        const char* p = at_;
        while (true) {
            p = FindBracketOrQuote(p, end_);
            if (p == end_) {
                return false;
            }
            const char c = *p++;
            if (c == '"') {
                while (true) {
                    p = FindQuoteOrBackslash(p, end_);
                    if (p == end_) {
                        return false;
                    }
                    if (*p++ == '"') {
                        break;
                    }
                    // The byte the backslash escapes.
                    if (p == end_) {
                        return false;
                    }
                    ++p;
                }
            } else if (c == '{' || c == '[') {
                ++open;
            } else {
                if (open == 0) {
                    return false;
                }
                if (--open == 0) {
                    at_ = p;
                    return true;
                }
            }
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

    // From p to the first byte that stops the scan, eight bytes at a time
    // where they load in text order (marks: non-zero in the bytes that stop
    // it, exact up to the first of them), then one at a time (stops).
    template <class Marks, class Stops>
    static const char* ScanTo(const char* p, const char* end, Marks marks, Stops stops) {
        if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
            while (end - p >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, p, sizeof word);
                const std::uint64_t found = marks(word);
                if (found != 0) {
                    return p + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
                }
                p += 8;
            }
        }
        while (p != end && !stops(*p)) {
            ++p;
        }
        return p;
    }

    // Past the digits from p: numbers are most of a cloud's text.
    static const char* SkipDigits(const char* p, const char* end) {
        // Zero in each byte that is a digit (0x30 to 0x39); a carry only
        // runs from a byte that is not one to those after it.
        const auto others = [](std::uint64_t word) {
            constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0U;
            constexpr std::uint64_t kThrees = 0x3030303030303030U;
            constexpr std::uint64_t kSixes = 0x0606060606060606U;
            return ((word & kHigh) ^ kThrees) | (((word + kSixes) & kHigh) ^ kThrees);
        };
        return ScanTo(p, end, others, [](char c) { return c < '0' || c > '9'; });
    }

    // The high bit of each zero byte of word, exact up to the first of them
    // (a borrow only runs from a zero byte to those after it).
    static std::uint64_t ZeroBytes(std::uint64_t word) {
        constexpr std::uint64_t kOnes = 0x0101010101010101U;
        constexpr std::uint64_t kHighBits = 0x8080808080808080U;
        return (word - kOnes) & ~word & kHighBits;
    }

    // The first '"' or '\\' from p: a project image travels as one long
    // escaped string.
    static const char* FindQuoteOrBackslash(const char* p, const char* end) {
        const auto quotesAndBackslashes = [](std::uint64_t word) {
            return ZeroBytes(word ^ 0x2222222222222222U) | ZeroBytes(word ^ 0x5C5C5C5C5C5C5C5CU);
        };
        return ScanTo(p, end, quotesAndBackslashes, [](char c) { return c == '"' || c == '\\'; });
    }

    // The first '"', '{', '}', '[' or ']' from p.
    static const char* FindBracketOrQuote(const char* p, const char* end) {
        const auto marks = [](std::uint64_t word) {
            // '[' and ']' differ from '{' and '}' only in the 0x20 bit, and
            // no other byte becomes one of these with it set.
            const std::uint64_t folded = word | 0x2020202020202020U;
            return ZeroBytes(word ^ 0x2222222222222222U) | ZeroBytes(folded ^ 0x7B7B7B7B7B7B7B7BU) |
                   ZeroBytes(folded ^ 0x7D7D7D7D7D7D7D7DU);
        };
        return ScanTo(p, end, marks,
                      [](char c) { return c == '"' || c == '{' || c == '}' || c == '[' || c == ']'; });
    }

    // Written through a cursor into text's own bytes, which only grow (a
    // project image travels as one string of 150,000 escapes: one append
    // call each was most of its reading), then cut to the string's length.
    bool ReadString(std::string& text) {
        ++at_;
        std::size_t size = 0;
        const auto room = [&text, &size](std::size_t count) {
            if (text.size() - size < count) {
                text.resize(std::max(text.size() * 2, size + count));
            }
            return &text[size];
        };
        const char* run = at_;
        while (true) {
            at_ = FindQuoteOrBackslash(at_, end_);
            if (at_ == end_) {
                return false;
            }
            const auto length = static_cast<std::size_t>(at_ - run);
            std::memcpy(room(length + 3), run, length);
            size += length;
            if (*at_ == '"') {
                ++at_;
                text.resize(size);
                return true;
            }
            ++at_;  // the backslash
            if (at_ == end_) {
                return false;
            }
            // An escaped '"', '\\' or '/' stands for itself: the next run starts at it.
            if (*at_ == '"' || *at_ == '\\' || *at_ == '/') {
                run = at_++;
                continue;
            }
            // Room for the three bytes of the longest escape is made above.
            char* const out = &text[size];
            const char escaped = *at_++;
            switch (escaped) {
                case 'b':
                    out[0] = '\b';
                    ++size;
                    break;
                case 'f':
                    out[0] = '\f';
                    ++size;
                    break;
                case 'n':
                    out[0] = '\n';
                    ++size;
                    break;
                case 'r':
                    out[0] = '\r';
                    ++size;
                    break;
                case 't':
                    out[0] = '\t';
                    ++size;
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
                        out[0] = static_cast<char>(code);
                        size += 1;
                    } else if (code < 0x800) {
                        out[0] = static_cast<char>(0xC0 | (code >> 6));
                        out[1] = static_cast<char>(0x80 | (code & 0x3F));
                        size += 2;
                    } else {
                        out[0] = static_cast<char>(0xE0 | (code >> 12));
                        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        out[2] = static_cast<char>(0x80 | (code & 0x3F));
                        size += 3;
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
        Number number;
        if (!ScanNumber(number)) {
            return false;
        }
        switch (number.kind) {
            case Number::kSigned:
                return Set(value, Json::Value(number.signed_value));
            case Number::kUnsigned:
                return Set(value, Json::Value(number.unsigned_value));
            default:
                return Set(value, Json::Value(number.real_value));
        }
    }

    // A number as the value keeps it, without making the value.
    struct Number {
        enum Kind { kSigned, kUnsigned, kReal } kind = kSigned;
        Json::Value::LargestInt signed_value = 0;
        Json::Value::LargestUInt unsigned_value = 0;
        double real_value = 0.0;

        // As Json::Value::asFloat converts the value.
        float AsFloat() const {
            switch (kind) {
                case kSigned:
                    return static_cast<float>(signed_value);
                case kUnsigned:
                    return static_cast<float>(unsigned_value);
                default:
                    return static_cast<float>(real_value);
            }
        }
    };

    bool ScanNumber(Number& value) {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) {
            ++at_;
        }
        if (at_ == end_ || *at_ < '0' || *at_ > '9') {
            return false;
        }
        // A leading zero stands alone.
        const char* const digits = at_;
        if (*at_ == '0') {
            ++at_;
        } else {
            at_ = SkipDigits(at_, end_);
        }
        const char* const digitsEnd = at_;
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (at_ == end_ || *at_ < '0' || *at_ > '9') {
                return false;
            }
            at_ = SkipDigits(at_, end_);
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
            at_ = SkipDigits(at_, end_);
        }
        // Nineteen digits always fit; only a longer integer is checked.
        std::uint64_t magnitude = 0;
        bool overflow = false;
        for (const char* digit = digits; integer && digit != digitsEnd; ++digit) {
            const auto next = static_cast<std::uint64_t>(*digit - '0');
            if (digitsEnd - digits > 19 &&
                magnitude > (std::numeric_limits<std::uint64_t>::max() - next) / 10) {
                overflow = true;
                break;
            }
            magnitude = magnitude * 10 + next;
        }
        constexpr std::uint64_t kLargestNegative = std::uint64_t(1) << 63;
        if (integer && !overflow) {
            if (!negative) {
                if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    value.kind = Number::kSigned;
                    value.signed_value = static_cast<Json::Value::LargestInt>(magnitude);
                    return true;
                }
                value.kind = Number::kUnsigned;
                value.unsigned_value = static_cast<Json::Value::LargestUInt>(magnitude);
                return true;
            }
            if (magnitude < kLargestNegative) {
                value.kind = Number::kSigned;
                value.signed_value = -static_cast<Json::Value::LargestInt>(magnitude);
                return true;
            }
            if (magnitude == kLargestNegative) {
                value.kind = Number::kSigned;
                value.signed_value = std::numeric_limits<Json::Value::LargestInt>::min();
                return true;
            }
        }
        double number = 0.0;
        const auto [end, error] = std::from_chars(start, at_, number);
        // Out of range (or its edge cases) is the full reader's to judge.
        if (error != std::errc() || end != at_ || !std::isfinite(number)) {
            return false;
        }
        value.kind = Number::kReal;
        value.real_value = number;
        return true;
    }

    const char* at_;
    const char* end_;
    std::size_t max_depth_;
    std::string_view list_key_;
    std::string_view member_key_;
    std::vector<JsonTextReader::HeldTriples>* held_ = nullptr;
    const std::vector<std::string_view>* path_ = nullptr;
    std::vector<JsonTextReader::HeldElement>* held_elements_ = nullptr;
    JsonTextReader::HeldElementSink* sink_ = nullptr;
    // The text of the string value being read, kept between values.
    std::string text_;
};

template <unsigned Lane>
bool ReadOn(std::string_view text, Json::Value& value, std::size_t maxDepth) {
    Parser<Lane> parser(text.data(), text.data() + text.size(), maxDepth);
    return parser.Document(value);
}

template <unsigned... Lanes>
constexpr std::array<bool (*)(std::string_view, Json::Value&, std::size_t), sizeof...(Lanes)> LaneReaders(
    std::integer_sequence<unsigned, Lanes...>) {
    return {&ReadOn<Lanes>...};
}

}  // namespace

bool JsonTextReader::Read(std::string_view text, Json::Value& value, std::size_t maxDepth, unsigned lane) {
    static constexpr auto kReaders = LaneReaders(std::make_integer_sequence<unsigned, kLanes>());
    return kReaders[lane % kLanes](text, value, maxDepth);
}

bool JsonTextReader::Read(std::string_view text, Json::Value& value, std::size_t maxDepth) {
    return ReadOn<0>(text, value, maxDepth);
}

bool JsonTextReader::ReadHoldingTriples(std::string_view text, Json::Value& value, std::size_t maxDepth,
                                        std::string_view listKey, std::string_view memberKey,
                                        std::vector<HeldTriples>& held) {
    held.clear();
    Parser<0> parser(text.data(), text.data() + text.size(), maxDepth);
    parser.HoldTriples(listKey, memberKey, &held);
    return parser.Document(value);
}

bool JsonTextReader::ReadHoldingElements(std::string_view text, Json::Value& value, std::size_t maxDepth,
                                         const std::vector<std::string_view>& path,
                                         std::vector<HeldElement>& held, HeldElementSink* sink) {
    held.clear();
    Parser<0> parser(text.data(), text.data() + text.size(), maxDepth);
    parser.HoldElements(path, &held, sink);
    return parser.Document(value);
}

}  // namespace Quorvane::utility
