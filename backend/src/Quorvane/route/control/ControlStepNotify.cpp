#include "Quorvane/route/control/ControlStepNotify.h"


namespace Quorvane {

const std::string ControlNotifyName::pre_control_vek_finish_notify_ = "826F9077-ADCE-4B90-983C-D336FC183CB9";
const std::string ControlNotifyName::post_control_vek_finish_notify_ = "594C5823-6B54-4533-86B7-2881B7AB8006";
const std::string ControlNotifyName::control_wait_timeout_notify_ = "3C1F0B7E-5A2D-4E86-9D41-7B6C2E9A0F35";

PreVekFinishStateNotify::PreVekFinishStateNotify(std::string controlId, bool playStateFlag8, bool playStateFlag2)
    : ControlStepNotify(ControlNotifyName::pre_control_vek_finish_notify_, std::move(controlId)),
      play_state_flag_8(playStateFlag8),
      play_state_flag_2(playStateFlag2) {}

ControlWaitTimeoutNotify::ControlWaitTimeoutNotify(std::string controlId, std::uint64_t waitId)
    : ControlStepNotify(ControlNotifyName::control_wait_timeout_notify_, std::move(controlId)), wait_id(waitId) {}

}  // namespace Quorvane
