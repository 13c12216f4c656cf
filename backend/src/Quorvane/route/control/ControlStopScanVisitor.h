#pragma once

#include "Quorvane/sdk_server/PlayTriggerVisitor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// Stops scanning before a control's work; its end is reported under the
// control's correlation GUID, so a replaced control's stop starts nothing.
// What the stop tells the batch module on its way goes as it is.
class ControlStopScanVisitor : public PlayTriggerVisitor {
public:
    explicit ControlStopScanVisitor(std::string controlId);

protected:
    std::shared_ptr<IStateNotify> FinishNotify(std::uint16_t code) const override;

private:
    std::string control_id_;
};

}  // namespace Quorvane
