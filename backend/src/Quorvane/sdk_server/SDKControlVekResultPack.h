#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// The result body that answers an SDK control request on the notify channel:
// version text, the request's control GUID, the result code.
class SDKControlVekResultPack {
public:
    static std::shared_ptr<std::string> PackCommonResult(const std::string& controlGuid,
                                                         std::uint16_t resultCode);
};

}  // namespace Quorvane
