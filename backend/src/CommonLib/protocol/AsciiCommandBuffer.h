#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::outpro {

class AsciiOutputProtocol;

// Whom an ASCII worker asks while it handles commands; the defaults of each
// worker reach the backend's modules and the hub.
struct AsciiCommandHooks {
    // The current job's protocol, looked up for every command.
    std::function<std::shared_ptr<const AsciiOutputProtocol>()> protocol;
    std::function<bool()> request_in_progress;
    std::function<void(bool play)> request_play;
    std::function<void(std::uint32_t jobIndex)> request_switch_job;
};

// The received text of one client (or one serial line): bytes are buffered
// up to a bound and every terminated command is answered in order, so a
// command split over reads is joined and two in one read both act. Beyond
// the bound the text is dropped up to the next termination. One thread.
class AsciiCommandBuffer {
public:
    static constexpr std::size_t kCapacity = 1024;

    // A serial line may echo what it is sent: there a command holding " ok"
    // (any case) is one of our own answers coming back and gets neither a
    // reply nor a request, or "switchjob,3 OK" would switch again and again.
    // A serial line answers start, stop and job switches only, each read
    // from its keyword on.
    enum class Echo { Answered, Ignored };

    explicit AsciiCommandBuffer(Echo echo = Echo::Answered) : echo_(echo) {}

    // Takes received bytes; returns the non-empty replies due, in order.
    std::vector<std::string> Receive(const char* data, std::size_t size, const AsciiCommandHooks& hooks);

    // Answers one terminated command: lower-cased first, answered only when
    // it holds one of the four keywords, and a start, stop or job switch the
    // reply confirms is requested unless another request is in progress.
    static std::string HandleCommand(const std::string& command, const AsciiOutputProtocol& protocol,
                                     const AsciiCommandHooks& hooks);

    // True while the text of an unfinished command is held (or being dropped).
    bool HasUnfinishedCommand() const { return !pending_.empty() || discarding_; }

    // Whether the command holds " ok" in any case.
    static bool IsEchoedAnswer(const std::string& command);

private:
    // The reply to one received command, after the echo rule.
    std::string Answer(const std::string& command, const AsciiOutputProtocol& protocol,
                       const AsciiCommandHooks& hooks);

    Echo echo_;
    std::string pending_;
    bool discarding_ = false;
};

}  // namespace Quorvane::outpro
