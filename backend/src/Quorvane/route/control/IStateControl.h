#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <memory>
#include <string>

namespace Quorvane {

// Carries out one request for the request state that created it. The state
// feeds it every notification while it is current and drops it when it asks
// to be destroyed; a control never deletes itself.
class IStateControl {
public:
    IStateControl();
    virtual ~IStateControl() = default;

    virtual void VekControl() = 0;
    virtual void UpdateControl(std::shared_ptr<IStateNotify> notify) = 0;
    virtual void RequestDestroySelf() = 0;
    virtual void PreSelfDestory() = 0;
    // A newer request replaces this control: it puts back what it changed in
    // the modules and on the other sensors and answers its requester. The
    // default only answers.
    virtual void AbandonControl() { PreSelfDestory(); }

    // Names this control object in its own request to be dropped, so that a
    // late request of a replaced control never drops its successor.
    const std::string& ControlIdentity() const { return control_identity_; }

private:
    std::string control_identity_;
};

}  // namespace Quorvane
