#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <cstdint>
#include <string>

namespace Quorvane {

// Report of one step of a control's work, named after the control it belongs
// to: the exchange identifier of that run of the control, or for the request
// to be dropped the control's identity. A report of a replaced control never
// moves the control that replaced it.
class ControlStepNotify : public IStateNotify {
public:
    ControlStepNotify(std::string name, std::string controlId)
        : IStateNotify(std::move(name)), control_id(std::move(controlId)) {}
    std::string control_id;
};

// A step of a control's work ended in the modules; failure empty when it
// went through.
class ControlWorkNotify : public ControlStepNotify {
public:
    ControlWorkNotify(std::string name, std::string controlId, std::string why = {})
        : ControlStepNotify(std::move(name), std::move(controlId)), failure(std::move(why)) {}
    std::string failure;
};

// The preparation has run in the modules; the play state as the core module
// saw it.
class PreVekFinishStateNotify : public ControlStepNotify {
public:
    PreVekFinishStateNotify(std::string controlId, bool playStateFlag8, bool playStateFlag2);
    bool play_state_flag_8;
    bool play_state_flag_2;
};

// A wait of a control ran out; wait_id says which of its waits.
class ControlWaitTimeoutNotify : public ControlStepNotify {
public:
    ControlWaitTimeoutNotify(std::string controlId, std::uint64_t waitId);
    std::uint64_t wait_id;
};

// Names of the control protocol's own notifications.
struct ControlNotifyName {
    static const std::string pre_control_vek_finish_notify_;
    static const std::string post_control_vek_finish_notify_;
    static const std::string control_wait_timeout_notify_;
};

}  // namespace Quorvane
