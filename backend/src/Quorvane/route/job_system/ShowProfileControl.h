#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class ShowProfileCmd;
}

// Shows or hides one combined profile or the profiles of one sensor in the
// core settings' profile display, then passes the batch module.
class ShowProfileToGlobalVekVisitor : public IModuleVisitor {
public:
    ShowProfileToGlobalVekVisitor(std::shared_ptr<command::ShowProfileCmd> cmd, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    std::uint32_t profile_type = 0;

private:
    void Apply();
    void Report(const std::string& failure);

    std::shared_ptr<command::ShowProfileCmd> command_;
    std::string control_id_;
    bool reported_ = false;
};

// Answers with the profile display as the desktop program is sent it.
class SendShowProfileStateVekResultToFrontend : public IModuleVisitor {
public:
    explicit SendShowProfileStateVekResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override { Answer("the profile display could not be read back"); }

private:
    void Answer(const std::string& failure);

    std::string request_run_time_guid_;
    bool answered_ = false;
};

namespace route {

// The desktop program's choice of the profiles it shows: the top, bottom or
// combined view, or one sensor's profile.
class ShowProfileControl final : public RunTimeControlBase {
public:
    using RunTimeControlBase::RunTimeControlBase;

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string show_profile_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the profile display in the core module"; }
};

}  // namespace route
}  // namespace Quorvane
