#include "Quorvane/route/control/IStateControlForSDK.h"

#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/RouteMessages.h"

#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"

#include <spdlog/spdlog.h>

namespace Quorvane::route {
namespace {

// Ends one wait of an SDK control; wait_id tells which.
class SdkControlWaitTimeoutNotify : public ControlStepNotify {
public:
    SdkControlWaitTimeoutNotify(std::string controlId, std::uint64_t waitId)
        : ControlStepNotify(IStateControlForSDK::sdk_control_wait_timeout_notify_, std::move(controlId)),
          wait_id(waitId) {}
    std::uint64_t wait_id;
};

}  // namespace

const std::string IStateControlForSDK::sdk_control_wait_timeout_notify_ = "6E2A9C41-0B7D-4F38-A5E1-93C8D27F4B16";

void IStateControlForSDK::ArmWaitTimeout(std::chrono::milliseconds timeout) {
    NotifyHubAfter(timeout, std::make_shared<SdkControlWaitTimeoutNotify>(ControlIdentity(), ++wait_id));
}

bool IStateControlForSDK::IsWaitTimeout(const IStateNotify& notify) const {
    const auto* timeout = dynamic_cast<const SdkControlWaitTimeoutNotify*>(&notify);
    return timeout != nullptr && timeout->control_id == ControlIdentity() && timeout->wait_id == wait_id;
}

void IStateControlForSDK::SendResultToSDKClient() {
    SDKControlVekResultPack::QueueResult(result_guid, result_code, true);
}

void IStateControlForSDK::SendErrorToTarget(const std::string& reason) {
    if (result_guid.empty() && control_info) {
        result_guid = control_info->control_guid_;
    }
    spdlog::error("SDK request {} failed: {}", result_guid, reason);
    result_code = SdkResultCode::kTimedOut;
    SendResultToSDKClient();
}

}  // namespace Quorvane::route
