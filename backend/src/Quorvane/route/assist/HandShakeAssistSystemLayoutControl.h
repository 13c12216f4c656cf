#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlUsedInAssist.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// The reply to a layout the desktop program sent this sensor during the
// handshake (always taken: "vek_result" true), then the restart into it.
class HandShakeSendAssistSystemLayoutResultToFrontend : public IModuleVisitor {
public:
    HandShakeSendAssistSystemLayoutResultToFrontend(std::string runTimeGuid, bool result,
                                                    std::shared_ptr<const std::atomic<bool>> written);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string run_time_guid_;
    bool result_;
    std::shared_ptr<const std::atomic<bool>> written_;
};

namespace route {

// Takes this sensor's place from a layout during the handshake, as an assist
// sensor does in run time: from its main sensor (role 0, acknowledged to the
// main sensor, after which the control leaves) or from the desktop program
// (role 1, answered to it; the control stays until the restart). The work is
// bounded; once the settings changed every end of the request (answer, error,
// time-out, replacement) restarts the sensor.
class HandShakeAssistSystemLayoutControl final : public IStateControlUsedInAssist {
public:
    static constexpr std::uint8_t kFromMainSensor = 0;
    static constexpr std::uint8_t kFromFrontend = 1;

    HandShakeAssistSystemLayoutControl(const std::string& ownDeviceId, std::uint8_t role);

    void VekControl() override;
    void UpdateControl(std::shared_ptr<IStateNotify> notify) override;
    void AbandonControl() override;

    static const std::string handshake_system_layout_assist_vek_notify_;

private:
    void Answer(const std::string& failure);

    std::string own_device_id_;
    std::uint8_t role_;
    std::string forwarded_guid_;
    std::string forwarded_run_time_guid_;
    bool layout_posted_ = false;
    bool answered_ = false;
    std::shared_ptr<std::atomic<bool>> layout_written_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace route
}  // namespace Quorvane
