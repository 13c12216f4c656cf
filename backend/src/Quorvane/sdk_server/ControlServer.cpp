/*
 * Passes one received packet to SDKControlRoute with the version text, which is read once, on
 * first use.
 */
#include "Quorvane/sdk_server/ControlServer.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/sdk_server/SDKControlRoute.h"

namespace Quorvane {

void ControlServer::ProcessRecMsg(const std::string& packet) {
    static const std::string version = GetVersion();
    SDKControlRoute::RouteControl(packet, version);
}

}  // namespace Quorvane
