#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvane {
namespace command {
class FilterDataCmd;
}

// The filter model was applied (model_guid) or why not (failure).
class FilterDataVekNotify : public SettingStepNotify {
public:
    FilterDataVekNotify(std::string controlId, std::string modelGuid, std::string why);
    std::string model_guid;
};

// Applies one profile-filter model of the current job from the desktop
// program's text, in the core module.
class FilterDataVekVisitor : public IModuleVisitor {
public:
    FilterDataVekVisitor(std::string modelText, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override { Report("the filter did not reach the core module"); }

    // Whether the model of that GUID is one this request may change.
    static bool IsFilterModel(const std::string& modelGuid);

private:
    void Apply();
    void Report(const std::string& failure);

    std::string model_text_;
    std::string model_guid_;
    std::string control_id_;
    bool reported_ = false;
};

// Answers with the applied filter model and the models linked to it.
class SendFilterDataResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendFilterDataResultToFrontend(std::shared_ptr<command::Command> request, std::string requestRunTimeGuid,
                                   std::string modelGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;

private:
    std::string model_guid_;
};

namespace route {

// One profile filter of the current job, sent whole by the desktop program.
class FilterDataControl final : public RunTimeControlBase {
public:
    using RunTimeControlBase::RunTimeControlBase;

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string filter_data_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the filter in the core module"; }

private:
    std::string applied_model_guid_;
};

}  // namespace route
}  // namespace Quorvane
