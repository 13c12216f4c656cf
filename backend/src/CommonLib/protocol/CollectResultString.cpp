/*
 * Turns measurement results into the ASCII text sent for a frame or as the answer to a command,
 * and reads such an answer back into an action. A per-frame string is built either from the send
 * list or from a user-written pattern, depending on the format setting; a command is cut at its
 * termination, split into words and answered by its keyword. Both routes look outputs up by ID and
 * share the same rules for values, decision codes and invalid text. The answer's wording is also
 * what the reading side parses, so the two must change together. Between calls nothing is kept
 * except a compiled delimiter per thread.
 */
#include "CommonLib/protocol/CollectResultString.h"

#include "CommonLib/protocol/ModbusProtocol.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <regex>

namespace Quorvane::outpro {
namespace {

// The last delimiter compiled on this thread: settings change rarely, frames
// and commands often.
struct CompiledDelimiter {
    std::string pattern;
    // Empty means the pattern is searched for as plain text, either because it holds no special
    // character or because it did not compile.
    std::optional<std::regex> regex;
    // Tells a cache that was never filled from one holding the empty pattern, as both have an
    // empty pattern string.
    bool valid = false;
};

// The reference points into thread-local storage that the next call with another delimiter
// overwrites, so a caller must finish with it before compiling again.
const CompiledDelimiter& Compile(const std::string& delimiter) {
    thread_local CompiledDelimiter cached;
    if (cached.valid && cached.pattern == delimiter) {
        return cached;
    }
    cached.pattern = delimiter;
    // Dropped first, because the plain-text path returns without touching it and would otherwise
    // leave the previous pattern's regex in place.
    cached.regex.reset();
    // Plain text matches itself: split it literally, far cheaper per frame.
    // The empty pattern matches before every character.
    if (!delimiter.empty() && delimiter.find_first_of("\\^$.|?*+()[]{}") == std::string::npos) {
        cached.valid = true;
        return cached;
    }
    try {
        cached.regex.emplace(delimiter, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        // Taken literally below.
    }
    cached.valid = true;
    return cached;
}

// The defaults stand for a reference without a parameter: it is written as value 0 with decision
// code 0, not as invalid.
struct Reading {
    double value = 0.0;
    bool decision = false;
    std::uint8_t status = 0;
};

// Takes value, decision and status together, so the text and the code of one item come from the
// same read.
Reading Read(const ResultRef& ref) {
    Reading reading;
    if (ref.value) {
        reading.value = std::get<1>(std::get<2>(ref.value->Value()));
        reading.decision = ref.value->IsQualified();
        reading.status = ref.value->GetValid();
    }
    return reading;
}

std::string U64(std::uint64_t value) {
    // 32 characters hold the longest 64-bit number, 20 characters including a sign, and the
    // terminating zero.
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    return text;
}

std::string I64(std::int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

// Codes 2 and 3 come from status 1 and 2. The value is then replaced by the invalid text, while
// the code itself is still sent.
bool Invalid(int code) {
    return code == 2 || code == 3;
}

// "M<id><sep>V<value><sep>D<code>"
std::string Item(std::uint64_t id, const Reading& reading, const std::string& sep, const std::string& inv) {
    // ID 3 with value 12.5, status 0 and a passed decision gives "M3,V12500,D1" when the separator
    // is a comma.
    const int code = CollectResultString::DecisionCode(reading.status, reading.decision);
    std::string item = "M" + U64(id) + sep + "V";
    item += Invalid(code) ? inv : std::to_string(CollectResultString::ValueText(reading.value));
    item += sep + "D" + std::to_string(code);
    return item;
}

// Writes the separator only once there is text before it, so the result never starts with one that
// this function added.
void Append(std::string& result, const std::string& sep, const std::string& token) {
    if (!result.empty()) {
        result += sep;
    }
    result += token;
}

std::string Standard(const AsciiOutputSettings& settings, const ResultRefMap& refs, const FrameKey& key) {
    const std::string sep = CollectResultString::FormatString(settings.delimiter);
    // Escapes are resolved here because the finished string is not formatted again, unlike in
    // Custom().
    const std::string inv = CollectResultString::FormatString(settings.invalid_value_string);
    std::string result;
    // The send list decides the order; the reference map is unordered and serves for lookup alone.
    for (const auto& [id, send] : settings.send_list) {
        const auto found = refs.find(id);
        if (!send || found == refs.end()) {
            continue;
        }
        Append(result, sep, Item(id, Read(found->second), sep, inv));
    }
    // The stamp goes in front last, when it is known that at least one item was written. Time 100
    // and encoder -7 give "T100,E-7," before the first item.
    if (settings.format == 1 && !result.empty()) {
        result = "T" + U64(std::get<1>(key)) + sep + "E" + I64(std::get<2>(key)) + sep + result;
    }
    return result;
}

// The placeholder "<head>...]" of a token, if any.
std::optional<std::string> Placeholder(const std::string& token, const char* head) {
    // Finds the first occurrence alone: "%value[3]%value[7]" yields "%value[3]". Without a closing
    // bracket the token counts as having no placeholder.
    const auto start = token.find(head);
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const auto close = token.find(']', start);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return token.substr(start, close - start + 1);
}

// Expects the form returned by Placeholder(), with an opening bracket and "]" as the last
// character. For "%value[12]" the bracket is at 6 and the size is 10, so two characters from 7 on
// are parsed. Empty brackets mean ID 0.
std::uint64_t PlaceholderId(const std::string& placeholder) {
    const auto open = placeholder.find('[');
    return CollectResultString::ParseId(placeholder.substr(open + 1, placeholder.size() - open - 2));
}

// Fills the pattern token by token and joins the tokens again with the separator. A token must
// contain a stamp or a known output's placeholder; the first one that does not ends the string.
std::string Custom(const AsciiOutputSettings& settings, const ResultRefMap& refs, const FrameKey& key) {
    const std::string sep = CollectResultString::FormatString(settings.delimiter);
    const auto format = settings.format_strings.find(2);
    const std::string custom = format == settings.format_strings.end() ? std::string() : format->second;
    const std::string frame = U64(std::get<0>(key));
    const std::string time = U64(std::get<1>(key));
    const std::string encoder = I64(std::get<2>(key));

    std::string result;
    // Declared outside the loop since the check after it needs to know whether the last token
    // handled had reached the result.
    bool appended = false;
    bool stopped = false;
    for (std::string token : CollectResultString::Split(custom, sep)) {
        appended = false;
        const auto has = [&token](const char* what) { return token.find(what) != std::string::npos; };
        // The first stamp found is filled into the token before it is appended, further ones into
        // the result afterwards. With time 100 and frame 5, "T%time%frame" is appended as
        // "T100%frame" and then becomes "T1005".
        if (has("%time")) {
            CollectResultString::string_replase(token, "%time", time);
            Append(result, sep, token);
            if (has("%encoder")) {
                CollectResultString::string_replase(result, "%encoder", encoder);
            }
            if (has("%frame")) {
                CollectResultString::string_replase(result, "%frame", frame);
            }
            appended = true;
        } else if (has("%encoder")) {
            CollectResultString::string_replase(token, "%encoder", encoder);
            Append(result, sep, token);
            if (has("%frame")) {
                CollectResultString::string_replase(result, "%frame", frame);
            }
            appended = true;
        } else if (has("%frame")) {
            CollectResultString::string_replase(token, "%frame", frame);
            Append(result, sep, token);
            appended = true;
        }

        bool placed = false;
        // The value comes before the decision. Whichever is found first on a token without a stamp
        // appends it; the token copy keeps its other placeholder, so the second pass still finds
        // it and fills it in the result.
        for (const bool isValue : {true, false}) {
            const auto placeholder = Placeholder(token, isValue ? "%value[" : "%decision[");
            if (!placeholder) {
                continue;
            }
            const auto found = refs.find(PlaceholderId(*placeholder));
            if (found == refs.end()) {
                // This break leaves the placeholder loop alone; the flag ends the token loop
                // below.
                stopped = true;
                break;
            }
            const Reading reading = Read(found->second);
            const int code = CollectResultString::DecisionCode(reading.status, reading.decision);
            std::string text;
            if (!isValue) {
                text = std::to_string(code);
            } else if (Invalid(code)) {
                // Inserted unformatted, because its escapes are resolved with the whole string at
                // the end.
                text = settings.invalid_value_string;
            } else {
                text = std::to_string(CollectResultString::ValueText(reading.value));
            }
            if (appended) {
                CollectResultString::string_replase(result, *placeholder, text);
            } else {
                CollectResultString::string_replase(token, *placeholder, text);
                Append(result, sep, token);
                appended = true;
            }
            placed = true;
        }
        if (stopped) {
            break;
        }
        if (!placed && !appended) {
            stopped = true;
            break;
        }
    }
    // Runs over the joined text, so just the first "%r" and the first "%n" of the entire string
    // are converted, not one per token.
    result = CollectResultString::FormatString(result);
    // The outcome depends on the token that stopped the loop. With output 99 unknown, "T%time
    // %value[99]" was already appended and is sent with its placeholder, while "T%time,%value[99]"
    // stops on a token not yet appended and the whole string becomes the error text. An empty
    // pattern gives an empty string instead.
    if (stopped && !appended && !custom.empty()) {
        return "Invalid custom format string.";
    }
    return result;
}

}  // namespace

// Returns at least one piece whatever the input, which lets callers take the first without
// checking.
std::vector<std::string> CollectResultString::Split(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    bool matched = false;
    const CompiledDelimiter& compiled = Compile(delimiter);
    if (compiled.regex) {
        // An empty match counts as a match: "" cuts "abc" into "", a, b, c.
        auto begin = std::sregex_iterator(text.begin(), text.end(), *compiled.regex);
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            const auto start = static_cast<std::size_t>(it->position(0));
            const auto length = static_cast<std::size_t>(it->length(0));
            // For "a1b22c" cut at "[0-9]+", the matches at 1 and 3 give "a" and "b" and leave pos
            // at 5, so "c" is added as the tail.
            pieces.push_back(text.substr(pos, start - pos));
            pos = start + length;
            matched = true;
        }
    } else {
        // An empty delimiter must not get here, as pos would never advance; Compile() hands it to
        // the regex branch.
        for (auto start = text.find(delimiter); start != std::string::npos;
             start = text.find(delimiter, pos)) {
            pieces.push_back(text.substr(pos, start - pos));
            pos = start + delimiter.size();
            matched = true;
        }
    }
    // Text ending in a delimiter gets no empty last piece: ",a," gives "" and "a". Text without a
    // match is returned whole, even when empty.
    if (pos < text.size() || !matched) {
        pieces.push_back(text.substr(pos));
    }
    return pieces;
}

void CollectResultString::string_replase(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop below would not end.
    if (from.empty()) {
        return;
    }
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

// A second pass over the result would convert the next "%r" or "%n" as well, so the number of
// passes shows in the output.
std::string CollectResultString::FormatString(const std::string& text) {
    std::string result = text;
    if (const auto r = result.find("%r"); r != std::string::npos) {
        result.replace(r, 2, "\r");
    }
    if (const auto n = result.find("%n"); n != std::string::npos) {
        result.replace(n, 2, "\n");
    }
    string_replase(result, "%t", "\t");
    return result;
}

// Shares the Modbus scaling, so a change there also changes the ASCII text.
std::int32_t CollectResultString::ValueText(double value) {
    return ModbusProtocol::ScaledValue(value);
}

// The status outranks the decision: status 1 gives 2 even for a passed output. A status other than
// 1 or 2 falls through to the flag.
int CollectResultString::DecisionCode(std::uint8_t status, bool decision) {
    if (status == 1) {
        return 2;
    }
    if (status == 2) {
        return 3;
    }
    return decision ? 1 : 0;
}

std::uint64_t CollectResultString::ParseId(const std::string& word) {
    std::size_t i = 0;
    while (i < word.size() && std::isspace(static_cast<unsigned char>(word[i])) != 0) {
        ++i;
    }
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])) != 0; ++i) {
        // Capping at 2^32 keeps long digit strings from overflowing, yet stays above the 32-bit
        // limit, so the clamp below still yields its maximum.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (word[i] - '0'), std::int64_t{1} << 32);
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    return static_cast<std::uint64_t>(value);
}

std::string CollectResultString::CollectString(const AsciiOutputSettings& settings, const ResultRefMap& refs,
                                               const FrameKey& key) {
    try {
        switch (settings.format) {
            case 0:
            case 1:
                return Standard(settings, refs, key);
            case 2:
                return Custom(settings, refs, key);
            default:
                return {};
        }
    } catch (const std::exception&) {
        // A delimiter too complex to match sends nothing.
        return {};
    }
}

std::string CollectResultString::CollectResultCmdString(const std::string& command,
                                                        const AsciiOutputSettings& settings,
                                                        const ResultRefMap& refs) {
    const std::string term = FormatString(settings.termination);
    // Text after the first termination is ignored, and a command without one gets no reply. An
    // empty termination matches at 0 and leaves an empty command.
    const auto end = command.find(term);
    if (end == std::string::npos) {
        return {};
    }
    // Used as written, without resolving escapes: a "%t" stays two characters here, whereas
    // CollectString() sends a tab.
    const std::string& sep = settings.delimiter;
    const std::string error = "Error" + sep + "Invalid command.";
    std::vector<std::string> words;
    try {
        words = Split(command.substr(0, end), sep);
    } catch (const std::exception&) {
        return error;
    }
    const std::string& keyword = words.front();
    if (keyword == "result") {
        const std::string invalid = "ERROR" + sep + "Invalid command." + term;
        if (words.size() < 2) {
            return invalid;
        }
        std::string reply = "OK";
        for (std::size_t k = 1; k < words.size(); ++k) {
            // One empty or unknown ID rejects the whole command; items already collected are
            // dropped.
            if (words[k].empty()) {
                return invalid;
            }
            // A word without digits parses as 0 and so asks for output 0.
            const std::uint64_t id = ParseId(words[k]);
            const auto found = refs.find(id);
            if (found == refs.end()) {
                return invalid;
            }
            reply += sep + Item(id, Read(found->second), sep, settings.invalid_value_string);
        }
        return reply + term;
    }
    // Nothing is started here; ReadReply() turns the reply into the action. Words after the
    // keyword are ignored.
    if (keyword == "start") {
        return "Start OK" + term;
    }
    if (keyword == "stop") {
        return "Stop OK" + term;
    }
    if (keyword == "switchjob" && words.size() >= 2) {
        // The job text is echoed unchecked, and ReadReply() decides whether it is a number. The
        // blank before "OK" marks its end there and must stay.
        return "switchjob" + sep + words[1] + " OK " + term;
    }
    return error;
}

CollectResultString::ReplyRequest CollectResultString::ReadReply(const std::string& reply,
                                                                 const std::string& delimiter) {
    ReplyRequest request;
    // Searched anywhere in the reply and before the other checks, so a reply containing this word
    // never triggers an action.
    if (reply.find("Error") != std::string::npos) {
        return request;
    }
    if (reply.rfind("Start OK", 0) == 0) {
        request.action = ReplyAction::Start;
        return request;
    }
    if (reply.rfind("Stop OK", 0) == 0) {
        request.action = ReplyAction::Stop;
        return request;
    }
    // The delimiter must be the one the reply was built with, otherwise the prefix does not match
    // and no job is read.
    const std::string head = "switchjob" + delimiter;
    if (reply.rfind(head, 0) != 0) {
        return request;
    }
    // The job text runs to the first blank; leading digits count ("12abc"
    // is job 12), anything without digits or beyond 32 bits posts nothing.
    const std::size_t begin = head.size();
    const std::size_t end = reply.find(' ', begin);
    const std::string text = reply.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i, ++digits) {
        // The cap prevents overflow while staying outside 32 bits, so an oversized number is
        // refused below. ParseId() clamps such a number instead.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), std::int64_t{1} << 40);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The digit count separates "0", which is a job, from text such as "abc", which would also
    // give 0.
    if (digits == 0 || value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min()) {
        return request;
    }
    // A negative number wraps: -1 becomes 4294967295.
    const auto job = static_cast<std::uint32_t>(value);
    request.action = ReplyAction::SwitchJob;
    request.job = job;
    return request;
}

}  // namespace Quorvane::outpro
