#include "Quorvane/system/SystemInfoCollectServerHandle.h"

#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/system/RemoteSystemInfoCollect.h"
#include "Quorvane/system/SensorSystemInfoPack.h"

namespace Quorvane {

void SystemInfoCollectServerHandle::RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer> server) {
    server->Register(RemoteSystemInfoCollect::kProcedure, this,
                     &SystemInfoCollectServerHandle::GetSensorSystemInfo, rpc::ExecMode::Sync);
}

SensorSystemInfo SystemInfoCollectServerHandle::GetSensorSystemInfo(std::weak_ptr<rpc::RpcConnection>) {
    // The local collector takes the process-wide collection lock, so this
    // and the status command's collection never interleave.
    return local_.GetSensorSystemInfo();
}

}  // namespace Quorvane
