#include "Quorvane/route/job_system/UpgradeService.h"

#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/PostProcess.h"
#include "Quorvane/system/FileTransferServer.h"
#include "common/runtime/FileSystem.h"

#include <memory>

namespace Quorvane::route {
namespace {

void SetUpgrading(bool upgrading) {
    if (auto* logic = RunningModule<LogicModule>()) {
        logic->is_upgrading_ = upgrading;
    }
}

}  // namespace

bool OpenUpgradeService(upgrade_core::SensorType sensorType, const std::string& deviceId, int port,
                        const std::string& clientAddress) {
    using upgrade_core::FileTransferServer;
    if (FileTransferServer::IsStartUp()) {
        return true;
    }
    FileTransferServer::StartUp();
    auto* server = FileTransferServer::InstancePtr();
    const bool started =
        server != nullptr &&
        server->Init(utility::filesystem::GetWorkingDirectory(), upgrade_core::DeviceType::Sensor, sensorType,
                     deviceId, std::make_unique<PostProcess>(), port, clientAddress) &&
        server->Start();
    if (!started) {
        // No half-open service: the next open request tries again from the start.
        FileTransferServer::ShutDown();
        SetUpgrading(false);
        return false;
    }
    SetUpgrading(true);
    return true;
}

bool CloseUpgradeService() {
    using upgrade_core::FileTransferServer;
    if (!FileTransferServer::IsStartUp()) {
        return false;
    }
    if (auto* server = FileTransferServer::InstancePtr()) {
        server->Stop();
        server->UnInit();
    }
    FileTransferServer::ShutDown();
    SetUpgrading(false);
    return true;
}

}  // namespace Quorvane::route
