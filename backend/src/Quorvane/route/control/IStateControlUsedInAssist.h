#pragma once

#include "Quorvane/route/control/IStateControl.h"

#include <memory>

namespace Quorvane {
namespace command {
class DataCommand;
}

namespace route {

// A control on an assist sensor carrying out a command its main sensor
// forwarded; it answers the main sensor itself before it asks to be dropped.
class IStateControlUsedInAssist : public IStateControl {
public:
    virtual void InitCmd(std::shared_ptr<command::DataCommand> cmd) { command = std::move(cmd); }
    void RequestDestroySelf() override;
    void PreSelfDestory() override {}

protected:
    std::shared_ptr<command::DataCommand> command;
};

}  // namespace route
}  // namespace Quorvane
