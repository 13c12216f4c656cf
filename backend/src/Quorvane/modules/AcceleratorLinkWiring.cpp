#include "Quorvane/modules/AcceleratorLinkWiring.h"

#include "Quorvane/accelerator/CameraDataChannel.h"
#include "Quorvane/accelerator/CameraRpcHandle.h"
#include "Quorvane/accelerator/RemoteCameraSDK.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/system/RemoteSystemInfoCollect.h"

#include <spdlog/spdlog.h>
#include <caf/message_id.hpp>
#include <caf/sec.hpp>
#include <caf/system_messages.hpp>

#include <stdexcept>

namespace Quorvane {
namespace {

rpc::RpcClient* LinkClient() {
    if (!RpcHandleManager::IsStartedUp() || RpcHandleManager::IsDestroyed()) {
        return nullptr;
    }
    return RpcHandleManager::Instance().GetClient();
}

std::shared_ptr<CameraSDK> CreateRemoteCamera() {
    rpc::RpcClient* client = LinkClient();
    if (client == nullptr) {
        spdlog::error("CamearManager: the remote camera needs the link to the sensor head");
        return nullptr;
    }
    return std::make_shared<RemoteCameraSDK>(*client);
}

std::shared_ptr<ICameraDataChannel> CreateDataChannel(const std::string& address,
                                                      const std::vector<std::string>& ports, bool server) {
    try {
        CameraDataChannelOptions options;
        if (server) {
            // The accelerator takes camera data from its own head only.
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            options.allowed_sender = settings.sensor_layout_.sensor_ip;
        }
        auto channel = std::make_shared<CameraDataChannel>(address, ports, std::move(options));
        if (server) {
            channel->InitCameraDataServerChannel();
        } else {
            channel->InitCameraDataClientChannel();
        }
        return channel;
    } catch (const std::exception& error) {
        spdlog::error("CamearManager: no camera data channel: {}", error.what());
        return nullptr;
    }
}

void AddCameraRpcHandle(const std::shared_ptr<CameraSDK>& camera) {
    if (RpcHandleManager::IsStartedUp() && !RpcHandleManager::IsDestroyed()) {
        RpcHandleManager::Instance().AddRpcServerHandle(std::make_shared<CameraRpcHandle>(camera));
    }
}

}  // namespace

void WireAcceleratorLink() {
    CamearManager::SetAcceleratorCameraLink({&CreateRemoteCamera, &CreateDataChannel, &AddCameraRpcHandle});
    command::RemoteSysCmd::SetPeerCall([](const std::string& procedure, std::chrono::milliseconds timeout) {
        rpc::RpcClient* client = LinkClient();
        if (client == nullptr) {
            throw std::runtime_error("no link to the sensor head");
        }
        client->CallVoid(procedure, timeout);
    });
    // An accelerator's status line reports its head's figures; the command
    // asks only in the accelerator role and logs a failed call itself.
    // The fetch runs on an executor thread, so it holds the client itself.
    command::ScanSystemStatusCmd::SetRemoteCollect([](std::chrono::milliseconds timeout) {
        std::shared_ptr<rpc::RpcClient> client;
        if (RpcHandleManager::IsStartedUp() && !RpcHandleManager::IsDestroyed()) {
            client = RpcHandleManager::Instance().SharedClient();
        }
        if (client == nullptr) {
            throw std::runtime_error("no link to the sensor head");
        }
        return RemoteSystemInfoCollect(*client).Fetch(timeout);
    });
    // A lost head ends the backend as a failing worker does: the hub stops
    // its workers in order and the program exits with a failure status.
    RpcHandleManager::SetBackendStop([](const std::string& reason) {
        if (!ActorManagerModule::IsStartedUp() || ActorManagerModule::IsDestroyed()) {
            return;
        }
        if (const caf::actor& hub = ActorManagerModule::Instance().RouteManager()) {
            caf::error why = caf::make_error(caf::sec::runtime_error, "the sensor head is lost: " + reason);
            hub->enqueue(nullptr, caf::make_message_id(),
                         caf::make_message(caf::exit_msg{hub->address(), why}), nullptr);
        }
    });
}

}  // namespace Quorvane
