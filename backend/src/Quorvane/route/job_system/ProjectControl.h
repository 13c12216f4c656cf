#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class ProjectGetCmd;
}

// Lets the core and batch modules settle before the project is read; reports
// from the core module, or at once when it is dropped on its way.
class LanguageSwitchVisitor : public IModuleVisitor {
public:
    LanguageSwitchVisitor(std::int32_t language, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    std::int32_t language = 0;

private:
    void Report();

    std::string control_id_;
    bool reported_ = false;
};

namespace route {

// Answers the desktop program's request for the whole project: a settling
// step in the core and batch modules, then the request runs in the logic and
// core modules and fills itself with the project. On its end the batch
// module learns that the desktop program asked for the project, so a main
// sensor starts sending it batches. Scanning goes on throughout.
class ProjectControl final : public IStateControlForFrontend {
public:
    ProjectControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    void SendErrorToTarget(const std::string& reason) override;

protected:
    std::string DescribeOwnWait() const override;

private:
    enum class Phase { Idle, Settling, Fetching, Done };

    void NotifyBatchOfFetch();

    std::shared_ptr<command::ProjectGetCmd> request_;
    Phase phase_ = Phase::Idle;
};

}  // namespace route
}  // namespace Quorvane
