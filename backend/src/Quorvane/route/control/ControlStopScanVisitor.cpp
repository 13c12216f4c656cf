#include "Quorvane/route/control/ControlStopScanVisitor.h"

#include "Quorvane/route/control/ControlStepNotify.h"

namespace Quorvane {

ControlStopScanVisitor::ControlStopScanVisitor(std::string controlId)
    : PlayTriggerVisitor(0), control_id_(std::move(controlId)) {}

std::shared_ptr<IStateNotify> ControlStopScanVisitor::FinishNotify(std::uint16_t) const {
    return std::make_shared<ControlStepNotify>(CommonNotifyName::play_trigger_vistor_vek_finish_notify_,
                                               control_id_);
}

}  // namespace Quorvane
