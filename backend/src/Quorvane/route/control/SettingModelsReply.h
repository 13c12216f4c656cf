#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {
namespace command {
class Command;
}
namespace scan {
class ScanParameterModel;
}

// A step report of a setting's work visitor: a work report, whose failure
// is empty when the step was carried out.
class SettingStepNotify : public ControlWorkNotify {
public:
    SettingStepNotify(std::string name, std::string controlId)
        : ControlWorkNotify(std::move(name), std::move(controlId)) {}
};

namespace route {

// Applies the desktop program's model text to the default job's model of
// settingGuid and from it to the core settings. The text must name that model;
// nothing changes when it names another one, does not parse or the model
// refuses it. The model, or null with the reason in failure.
std::shared_ptr<scan::ScanParameterModel> ApplyModelText(const std::string& settingGuid,
                                                         const std::string& text, std::string& failure);

// Reads the desktop program's model text into the default job's model of
// settingGuid and writes the model to the core settings, whatever the reading
// gave: a text that does not read leaves the model as it was. Null, with the
// reason in failure, only when there is no current job or no such model.
std::shared_ptr<scan::ScanParameterModel> TakeModelText(const std::string& settingGuid,
                                                        const std::string& text, std::string& failure);

// The project now differs from what was saved.
void MarkProjectUnsaved();

// A frame rate rounded up to the whole number the modules take; none when it
// is no positive finite rate within 32 bits.
std::optional<std::uint32_t> WholeFrameRate(double rate);

// Tells every module the whole frame rate of a setting's change; without one
// the modules keep theirs and one error line names the setting.
void NotifyWholeFrameRate(double rate, const char* settingName);

// The reply text {"models": [...]}: the default job's model of settingGuid and,
// when related is set, the models linked to it, each refreshed from the
// settings. None with the reason in failure when there is no default job or
// no such model.
std::optional<std::string> ModelsReplyText(const std::string& settingGuid, bool related,
                                           std::string& failure);

// Refreshes from the settings the models linked to the default job's model
// of settingGuid for this sensor (when it is in the matrix) and every enabled
// assist of the layout. A reply carries only the edited sensor's models; the
// other sensors' are kept current beside it.
void RefreshLayoutDeviceModels(const std::string& settingGuid);

// Answers a setting's request in the core module: the models the reply
// carries, written into the request's reply command. A reply that cannot be
// composed, or a visitor dropped on its way, answers with an error.
class SettingModelsReplyVisitor : public IModuleVisitor {
public:
    // When in the core module's frame the reply is composed: before the frame's
    // pending settings are applied, or after them.
    enum class ReplyPhase { BeforeUpdate, AfterUpdate };

    SettingModelsReplyVisitor(std::shared_ptr<command::Command> request, std::string requestRunTimeGuid,
                              ReplyPhase phase = ReplyPhase::BeforeUpdate);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

protected:
    // The reply's result text; none with the reason in failure.
    virtual std::optional<std::string> ComposeResult(std::string& failure) = 0;
    // The reply command's text for the result.
    virtual std::string ReplyText(const std::string& result) = 0;
    const std::string& RequestRunTimeGuid() const { return request_run_time_guid_; }

private:
    void Reply();
    void Fail(const std::string& failure);

    std::shared_ptr<command::Command> request_;
    std::string request_run_time_guid_;
    ReplyPhase phase_;
    bool answered_ = false;
};

}  // namespace route
}  // namespace Quorvane
