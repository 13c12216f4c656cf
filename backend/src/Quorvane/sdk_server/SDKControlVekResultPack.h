#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// Result codes of SDK control requests on the notify channel. 0 and 1 are
// the controls' own (applied, refused); the others say why a request was
// not carried out. 2, 3 and 4 are not used: another version, an unknown
// control and a request while another is in progress are not answered.
struct SdkResultCode {
    static constexpr std::uint16_t kApplied = 0;
    static constexpr std::uint16_t kRefused = 1;
    static constexpr std::uint16_t kBadArguments = 5;
    static constexpr std::uint16_t kTimedOut = 6;
    static constexpr std::uint16_t kFailed = 7;
};

// The result body that answers an SDK control request on the notify channel:
// version text, the request's control GUID, the result code.
class SDKControlVekResultPack {
public:
    static std::shared_ptr<std::string> PackCommonResult(const std::string& controlGuid,
                                                         std::uint16_t resultCode);
    // Packs the result and queues it for the notify server. The hub queues
    // through the frame memory's producer token (it is the one producer of
    // that token); every other thread passes false. False when the frame
    // memory does not run or its queue is full (logged).
    static bool QueueResult(const std::string& controlGuid, std::uint16_t resultCode, bool fromHub);
};

}  // namespace Quorvane
