#pragma once

// Test support of the end-to-end command tests: the logic module and the
// GUI command router bound to the backend that announced itself.

#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"
#include "shell/SensorAnnouncement.h"
#include "shell/UICmdRouter.h"

#include <chrono>
#include <memory>
#include <string>

namespace Quorvane::testing {

// The start-up description of the announced backend (its device id in
// deviceId); empty when none announced itself in time.
inline std::shared_ptr<logic::LogicSatrtUpDesc> DescribeAnnouncedVek(DesktopVek& vek, std::string& deviceId) {
    const auto announcement = vek.WaitForAnnouncement(std::chrono::seconds(120), true);
    if (!announcement) {
        return nullptr;
    }
    const std::string text = utility::JsonToStdString(*announcement);
    const auto sensor = ui::ReadSensorAnnouncement(text.data(), text.size(), "127.0.0.1");
    if (!sensor) {
        return nullptr;
    }
    auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
    desc->partition_id = sensor->group_id.empty() ? sensor->device_id : sensor->group_id;
    desc->sensor_address = sensor->address;
    desc->device_id = sensor->device_id;
    desc->is_master = sensor->is_main;
    deviceId = sensor->device_id;
    return desc;
}

// Starts the logic module and the router; true once the backend is connected.
inline bool StartLogicWithVek(const std::shared_ptr<logic::LogicSatrtUpDesc>& desc) {
    logic::LogicModule::StartUp(std::shared_ptr<logic::StartUpDesc>(desc));
    ui::UICmdRouter::StartUp();
    return WaitFor([] { return logic::LogicModule::Instance().GetConnectState() == 1; },
                   std::chrono::seconds(60));
}

// Shuts the router and the logic module down where they run.
inline void StopLogicWithVek() {
    if (ui::UICmdRouter::IsStartedUp() && !ui::UICmdRouter::IsDestroyed()) {
        ui::UICmdRouter::ShutDown();
    }
    if (logic::LogicModule::IsStartedUp() && !logic::LogicModule::IsDestroyed()) {
        logic::LogicModule::ShutDown();
    }
}

}  // namespace Quorvane::testing
