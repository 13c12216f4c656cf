#pragma once

#include "Quorvane/system/SensorSystemInfo.h"

#include <chrono>

namespace Quorvane {

namespace rpc {
class RpcClient;
}

// A sensor head's figures, asked for over the accelerator link's client,
// which this collector borrows and never owns.
class RemoteSystemInfoCollect : public SystemInfoCollectBase {
public:
    static constexpr const char* kProcedure = "GetSensorSystemInfo";
    static constexpr std::chrono::milliseconds kCallTimeout{5000};

    explicit RemoteSystemInfoCollect(rpc::RpcClient& client,
                                     std::chrono::milliseconds timeout = kCallTimeout);

    // The head's record, or the all-zero record and one error line naming
    // the procedure when no whole record came in time.
    SensorSystemInfo GetSensorSystemInfo() override;
    // The head's record; throws rpc::RpcCallError on a time-out, the head's
    // failure or a reply that is not the whole record.
    SensorSystemInfo Fetch(std::chrono::milliseconds timeout) const;

private:
    rpc::RpcClient& client_;
    std::chrono::milliseconds timeout_;
};

}  // namespace Quorvane
