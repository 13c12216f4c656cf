#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {

// Asks the core actor to drop the recording and reset the play-back
// position, then reports from the batch module: core, batch.
class RemoveRecordDataVekVisitor : public IModuleVisitor {
public:
    explicit RemoveRecordDataVekVisitor(std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    // Past the core module the recording is dropped: a device without the
    // batch module still reports. Dropped before it, nothing reports and the
    // control's wait ends with an error.
    void OnDropped() override;

private:
    void Report();

    std::string control_id_;
    bool reported_ = false;
};

// Answers with the play-state model as the play-back machine left it.
class SendRemoveRecordDataStateVekResultToFrontend : public IModuleVisitor {
public:
    explicit SendRemoveRecordDataStateVekResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    // A device without the reconstruction module answers from core.
    void OnDropped() override;

private:
    void Answer(const std::string& failure);

    std::string request_run_time_guid_;
    bool answered_ = false;
};

namespace route {

// Drops the recorded images, profiles and point clouds on the desktop
// program's request; nothing is paused and no other sensor is told.
class RemoveRecordDataStateControl final : public IStateControlForFrontend {
public:
    RemoveRecordDataStateControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string reset_status_statics_vek_notify_;

protected:
    std::string DescribeOwnWait() const override { return "the recording being dropped in the modules"; }
};

}  // namespace route
}  // namespace Quorvane
