#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/AssistControlBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class ScanExposureForAssistCmd;
}

// Applies a forwarded exposure in the reconstruction module: the camera
// settings only when the command names this sensor, the frame rate always.
class ScanExposureAssistVekVisitor : public IModuleVisitor {
public:
    ScanExposureAssistVekVisitor(std::shared_ptr<command::ScanExposureForAssistCmd> cmd,
                                 std::string ownDeviceId, std::uint32_t moduleFps, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

    // Whether the camera settings were applied (the command named this sensor).
    bool applied_to_camera = false;

private:
    std::string Apply();
    void Report(std::string failure);

    std::shared_ptr<command::ScanExposureForAssistCmd> command_;
    std::string own_device_id_;
    std::uint32_t module_fps_;
    std::string control_id_;
    bool reported_ = false;
};

namespace route {

// The exposure a main sensor forwarded, carried out on this assist sensor.
class ScanExposureControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanExposureControlUsedInAssist(const std::string& ownDeviceId);

    static const std::string scan_exposure_assist_vek_notify_;

protected:
    std::string StartWork() override;
};

}  // namespace route
}  // namespace Quorvane
