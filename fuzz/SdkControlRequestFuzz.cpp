// One packet of the SDK control channel as the control server hands it to
// the routing: whatever the bytes, the decoding returns, echoes only a
// well-formed GUID and builds a request only with a record of that GUID.

#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SDKControlRoute.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string packet(reinterpret_cast<const char*>(data), size);
    const Quorvane::SdkControlDecodeResult result = Quorvane::SDKControlRoute::DecodeControl(packet, "2.6.0.1");
    using Status = Quorvane::SdkControlDecodeResult::Status;
    if (!result.guid.empty() && result.guid.size() != 36) {
        std::abort();
    }
    if ((result.status == Status::Accepted) !=
        (result.request && result.request->control_info_ &&
         result.request->control_info_->control_guid_ == result.guid)) {
        std::abort();
    }
    return 0;
}
