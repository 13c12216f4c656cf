#pragma once

#include "Quorvane/route/control/AssistControlBase.h"

#include <string>

namespace Quorvane::route {

// Finish notice of an alignment step on an assist sensor; an opaque text
// matched whole.
extern const std::string scan_alignment_vek_assist_notify_name_;

// One step of its main sensor's alignment, carried out on this assist
// sensor; the answer carries the step's profile or the sensor's range.
class ScanAlignmentControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanAlignmentControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

}  // namespace Quorvane::route
