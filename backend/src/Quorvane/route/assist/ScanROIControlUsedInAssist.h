#pragma once

#include "Quorvane/route/control/AssistControlBase.h"

#include <string>

namespace Quorvane::route {

// Finish notice of the region step on an assist sensor; an opaque text
// matched whole.
extern const std::string assist_scan_roi_vek_notify;

// One step of a region edit its main sensor forwarded, carried out on this
// assist sensor; the answer carries the sensor's range, image size and y
// offset.
class ScanROIControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanROIControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

}  // namespace Quorvane::route
