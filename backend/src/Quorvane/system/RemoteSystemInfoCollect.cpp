#include "Quorvane/system/RemoteSystemInfoCollect.h"

#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/system/SensorSystemInfoPack.h"

#include <exception>

namespace Quorvane {

RemoteSystemInfoCollect::RemoteSystemInfoCollect(rpc::RpcClient& client, std::chrono::milliseconds timeout)
    : client_(client), timeout_(timeout) {}

SensorSystemInfo RemoteSystemInfoCollect::Fetch(std::chrono::milliseconds timeout) const {
    return client_.Call<SensorSystemInfo>(kProcedure, timeout);
}

SensorSystemInfo RemoteSystemInfoCollect::GetSensorSystemInfo() {
    try {
        return Fetch(timeout_);
    } catch (const std::exception& error) {
        rpc::LogCallFailure(&error, kProcedure);
    } catch (...) {
        rpc::LogCallFailure(nullptr, kProcedure);
    }
    return SensorSystemInfo();
}

}  // namespace Quorvane
