/*
 * Cuts received bytes into commands at the protocol's termination string, answers them, and passes
 * start, stop and job switch requests on through hooks. Receive collects reads in pending_, so a
 * command may arrive in pieces. Answer filters commands by the echo mode, and HandleCommand lets
 * the protocol write the reply. The requested action is then read back from that reply, not from
 * the command.
 */
#include "CommonLib/protocol/AsciiCommandBuffer.h"

#include "CommonLib/protocol/AsciiOutputProtocol.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

namespace Quorvane::outpro {

std::string AsciiCommandBuffer::HandleCommand(const std::string& command, const AsciiOutputProtocol& protocol,
                                              const AsciiCommandHooks& hooks) {
    std::string text = command;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool known = text.find("result") != std::string::npos || text.find("start") != std::string::npos ||
                       text.find("stop") != std::string::npos || text.find("switchjob") != std::string::npos;
    if (!known) {
        return {};
    }
    std::string reply;
    protocol.CollectResultCmdString(text, reply);
    if (reply.empty()) {
        return reply;
    }
    const auto request = CollectResultString::ReadReply(reply, protocol.GetSettings().delimiter);
    if (request.action == CollectResultString::ReplyAction::None) {
        return reply;
    }
    // The client still gets its reply while an earlier request is running, but no second one is
    // posted.
    if (hooks.request_in_progress && hooks.request_in_progress()) {
        return reply;
    }
    // The client gets its reply even when the hub cannot take the request.
    try {
        if (request.action == CollectResultString::ReplyAction::SwitchJob) {
            if (hooks.request_switch_job) {
                hooks.request_switch_job(request.job);
            }
        } else if (hooks.request_play) {
            // True asks for a start; the action left over here is the stop.
            hooks.request_play(request.action == CollectResultString::ReplyAction::Start);
        }
    } catch (const std::exception& error) {
        spdlog::warn("ASCII command request not posted: {}", error.what());
    }
    return reply;
}

// Looks for a space followed by "ok" in either case: "start OK" matches, while "ok" at the very
// beginning does not.
bool AsciiCommandBuffer::IsEchoedAnswer(const std::string& command) {
    for (std::size_t at = command.find(' '); at != std::string::npos; at = command.find(' ', at + 1)) {
        // The cast matters because tolower is undefined for negative char values.
        if (at + 2 < command.size() && std::tolower(static_cast<unsigned char>(command[at + 1])) == 'o' &&
            std::tolower(static_cast<unsigned char>(command[at + 2])) == 'k') {
            return true;
        }
    }
    return false;
}

std::string AsciiCommandBuffer::Answer(const std::string& command, const AsciiOutputProtocol& protocol,
                                       const AsciiCommandHooks& hooks) {
    if (echo_ == Echo::Answered) {
        return HandleCommand(command, protocol, hooks);
    }
    if (IsEchoedAnswer(command)) {
        return {};
    }
    // A serial line knows start, stop and job switches only, in that order
    // of precedence; the command is read from its keyword on.
    std::string text = command;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Text before the keyword is cut off. In "stop start" the first keyword tried is "start", so
    // the command becomes "start" and the stop is lost.
    for (const char* keyword : {"start", "stop", "switchjob"}) {
        if (const auto at = text.find(keyword); at != std::string::npos) {
            return HandleCommand(text.substr(at), protocol, hooks);
        }
    }
    return {};
}

std::vector<std::string> AsciiCommandBuffer::Receive(const char* data, std::size_t size,
                                                     const AsciiCommandHooks& hooks) {
    std::vector<std::string> replies;
    if (size == 0) {
        return replies;
    }
    // Holding the pointer keeps the protocol alive until all commands of this read are answered.
    const std::shared_ptr<const AsciiOutputProtocol> protocol = hooks.protocol ? hooks.protocol() : nullptr;
    if (!protocol) {
        pending_.clear();
        return replies;
    }
    const std::string term = CollectResultString::FormatString(protocol->GetSettings().termination);
    pending_.append(data, size);
    if (term.empty() && echo_ == Echo::Ignored) {
        // A serial line's commands end at a termination character: with
        // none, nothing ever is a command.
        if (pending_.size() > kCapacity) {
            pending_.clear();
        }
        return replies;
    }
    if (term.empty()) {
        // Every read is one command; the grammar answers it.
        std::string command;
        // Also takes bytes an earlier read left waiting for a termination.
        command.swap(pending_);
        discarding_ = false;
        if (auto reply = Answer(command, *protocol, hooks); !reply.empty()) {
            replies.push_back(std::move(reply));
        }
        return replies;
    }
    for (;;) {
        const auto end = pending_.find(term);
        if (end == std::string::npos) {
            break;
        }
        std::string command = pending_.substr(0, end + term.size());
        // Removed before it is handled, so a command that throws is not met again on the next
        // read.
        pending_.erase(0, end + term.size());
        if (discarding_) {
            // The tail of an over-long command.
            discarding_ = false;
            continue;
        }
        // Caught per command: a failure costs that command's reply, and the others in the same
        // read are still answered.
        try {
            if (auto reply = Answer(command, *protocol, hooks); !reply.empty()) {
                replies.push_back(std::move(reply));
            }
        } catch (const std::exception& error) {
            spdlog::warn("ASCII command not handled: {}", error.what());
        }
    }
    // No full termination is left in pending_ at this point, so the excess belongs to one
    // unfinished command. The flag makes the loop skip its remainder once the termination arrives.
    if (pending_.size() > kCapacity) {
        discarding_ = true;
        // Keep what could begin a termination split over reads.
        pending_.erase(0, pending_.size() - (term.size() - 1));
    }
    return replies;
}

}  // namespace Quorvane::outpro
