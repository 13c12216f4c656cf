#pragma once

#include "Quorvane/records/LightPoint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::outpro {

// The settings of one ASCII output, copied by value into every call.
struct AsciiOutputSettings {
    bool enable = false;
    // Ethernet: the operating mode (1 polling); serial: the baud rate.
    std::uint32_t operate_or_rate = 0;
    // 0 standard, 1 standard with stamp, 2 custom; anything else sends nothing.
    std::uint32_t format = 0;
    // Keys 0, 1 and 2 always exist; only key 2 (custom) is ever parsed.
    std::map<std::uint32_t, std::string> format_strings;
    std::string delimiter = ",";
    std::string termination = "%r%n";
    std::string invalid_value_string = "INVALID";
    // Output ID -> enable_send, written in ascending ID order.
    std::map<std::uint64_t, bool> send_list;
};

// One measurable output. It shares the value parameter, so a tool removed
// before the next rebuild leaves nothing dangling; value, decision flag and
// status are read when a string is built, never cached.
struct ResultRef {
    std::shared_ptr<const parameter::DoubleValueParameter> value;
};
using ResultRefMap = std::unordered_map<std::uint64_t, ResultRef>;

// The string grammar shared by the Ethernet and serial ASCII outputs:
// stateless functions of settings, references and frame key.
class CollectResultString {
public:
    // Pieces between successive matches of the delimiter, an ECMAScript
    // regular expression (taken literally when it does not compile; an empty
    // or empty-matching one never splits). Throws std::regex_error when
    // matching itself fails.
    static std::vector<std::string> Split(const std::string& text, const std::string& delimiter);
    // Replaces every occurrence left to right, never searching a replacement again.
    static void string_replase(std::string& text, const std::string& from, const std::string& to);
    // First "%r" -> CR, first "%n" -> LF, every "%t" -> TAB.
    static std::string FormatString(const std::string& text);

    // The per-frame string without termination; empty when nothing is due.
    static std::string CollectString(const AsciiOutputSettings& settings, const ResultRefMap& refs,
                                     const FrameKey& key);
    // The reply to one command text; empty when no reply is due.
    static std::string CollectResultCmdString(const std::string& command, const AsciiOutputSettings& settings,
                                              const ResultRefMap& refs);

    // Value x 1000 truncated toward zero, clamped to 32 bits, NaN -> 0.
    static std::int32_t ValueText(double value);
    // 2 for status 1, 3 for status 2, else the decision flag.
    static int DecisionCode(std::uint8_t status, bool decision);
    // An ID argument: leading blanks skipped, optional sign, digits up to the
    // first other character, none -> 0, clamped to 32 bits, sign-extended.
    static std::uint64_t ParseId(const std::string& word);

    // What a worker does with a command's reply.
    enum class ReplyAction { None, Start, Stop, SwitchJob };
    struct ReplyRequest {
        ReplyAction action = ReplyAction::None;
        std::uint32_t job = 0;
    };
    // Start or stop for the "start"/"stop" replies; for a "switchjob" reply
    // the job read back from it, None when that is not a plain decimal
    // number; None for error replies and everything else.
    static ReplyRequest ReadReply(const std::string& reply, const std::string& delimiter);
};

}  // namespace Quorvane::outpro
