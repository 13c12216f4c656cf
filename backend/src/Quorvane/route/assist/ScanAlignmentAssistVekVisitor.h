#pragma once

#include "Quorvane/route/assist/AssistCaptureGuard.h"
#include "Quorvane/route/assist/AssistStepVisitor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane {

namespace command {
class ScanAlignmentForAssistCmd;
}
namespace scan {
class ProfileData;
}

// What a forwarded alignment step changes on an assist sensor: the
// alignment in the reconstruction manager, the camera batch and capture.
// Each call throws when its module does not run.
class AlignmentAssistTarget : public AssistCameraTarget {
public:
    virtual void SetFpgaParam() = 0;
    virtual void ClearAlignmentParams() = 0;
    // Applies the alignment stored on this sensor again.
    virtual void RefreshAlignmentParams() = 0;
    virtual bool SetAlignmentParms(const std::array<double, 6>& parameters) = 0;
    // Single frames until one came or the tries ran out.
    virtual void SingleFrames(int tries) = 0;
    // A copy of the reconstruction's current profile; none without one.
    virtual std::shared_ptr<scan::ProfileData> CopyCurrentProfile() = 0;
    virtual std::array<double, 8> CurrentMeasure() = 0;
    virtual double SensorsYOffset() = 0;
};

// The target over this sensor's running modules.
std::shared_ptr<AlignmentAssistTarget> RunningAlignmentAssistTarget();

// One step of the main sensor's alignment, carried out in this sensor's
// reconstruction module; reports once, to the control that posted it, with
// the step's profile or this sensor's range and y offset.
class ScanAlignmentAssistVekVisitor : public AssistStepVisitor {
public:
    ScanAlignmentAssistVekVisitor(std::shared_ptr<const command::ScanAlignmentForAssistCmd> cmd,
                                  std::string ownDeviceId, std::string controlId);

    // Works on this target instead of the running modules.
    void UseTarget(std::shared_ptr<AlignmentAssistTarget> target) { target_ = std::move(target); }

    // The "ext_str" text of an answer: the profile for a profile step, else
    // the range, y offset and device id; vek_result false when the step
    // did not run or found no profile.
    static std::string ResultAsStr(std::int32_t action, const std::shared_ptr<scan::ProfileData>& profile,
                                   double yOffset, const std::array<double, 8>& measure,
                                   const std::string& deviceId, bool ran);

private:
    std::string Answer() override;
    std::string Apply(AlignmentAssistTarget& target);

    std::shared_ptr<const command::ScanAlignmentForAssistCmd> cmd_;
    std::string own_device_id_;
    std::shared_ptr<AlignmentAssistTarget> target_;
};

}  // namespace Quorvane
