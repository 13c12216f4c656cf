#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/sdk_server/SdkServerSettingGlobalVekVisitor.h"

#include <memory>
#include <string>

namespace Quorvane {

// Answers the desktop program, from the logic module, with the SDK server
// settings in effect after its request.
class SendSdkServerSettingVekResultToFrontend : public IModuleVisitor {
public:
    SendSdkServerSettingVekResultToFrontend(std::string requestRunTimeGuid,
                                            const SdkServerSettingValues& applied);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override { Answer("the SDK server settings reply did not reach the logic module"); }

private:
    void Answer(const std::string& failure);

    std::string request_run_time_guid_;
    SdkServerSettingValues applied_;
    bool answered_ = false;
};

namespace route {

// The desktop program switches the SDK servers, chooses the data they send
// and sets their three ports; the project keeps the values for the next
// start once it is saved.
class SDKServerSettingControl final : public RunTimeControlBase {
public:
    using RunTimeControlBase::RunTimeControlBase;

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    // A refused request is answered with the settings still in effect, so
    // the desktop program shows those and not the refused ones.
    void SendErrorToTarget(const std::string& reason) override;

protected:
    std::string DescribeOwnWait() const override {
        return "the SDK server settings in the core and logic modules";
    }

private:
    SdkServerSettingValues applied_;
    bool applied_known_ = false;
};

}  // namespace route
}  // namespace Quorvane
