#pragma once

#include "Quorvane/route/assist/AssistStepVisitor.h"
#include "Quorvane/route/assist/AssistWindowTarget.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane {

namespace command {
class ScanROIForAssistCmd;
}

// What a forwarded region step changes on an assist sensor: the camera
// window, point spacing and alignment in the reconstruction module and its
// manager. Each call throws when its module does not run.
class RoiAssistTarget : public AssistWindowTarget {
public:
    virtual bool SetAlignmentParms(const std::array<double, 6>& parameters) = 0;
    // Drops the frames parsed for the old window on both input paths.
    virtual void ResetPendingFrames() = 0;
};

// The target over this sensor's running modules.
std::shared_ptr<RoiAssistTarget> RunningRoiAssistTarget();

// One step of a region edit on the main sensor, carried out in this
// sensor's reconstruction module: the edited sensor follows the region, the
// others only switch between their whole range and its sub-sampled form.
// Reports once, to the control that posted it, with the sensor's range,
// image size and y offset.
class AssistScanRoiVekVisitor : public AssistStepVisitor {
public:
    AssistScanRoiVekVisitor(std::shared_ptr<const command::ScanROIForAssistCmd> cmd, std::string ownDeviceId,
                            bool activeSensor, std::string controlId);

    // Works on this target instead of the running modules.
    void UseTarget(std::shared_ptr<RoiAssistTarget> target) { target_ = std::move(target); }

private:
    std::string Answer() override;
    // The "ext_str" text of the answer.
    std::string Apply(RoiAssistTarget& target);

    std::shared_ptr<const command::ScanROIForAssistCmd> cmd_;
    std::string own_device_id_;
    bool active_sensor_;
    std::shared_ptr<RoiAssistTarget> target_;
};

}  // namespace Quorvane
