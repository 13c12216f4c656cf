#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {

// Confirms in the core module that the upload request reached it.
class ProjectDataUploadControlVekVisitor : public IModuleVisitor {
public:
    explicit ProjectDataUploadControlVekVisitor(std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string control_id_;
};

namespace route {

// Collects the sensor's data files and recorded frames for an emulator scene:
// the core module confirms the request, the control finishes, and the reply
// (ProjectDataUploadVekResultToFrontend) is built in the core module.
class ProjectDataUploadControl final : public RunTimeControlBase {
public:
    explicit ProjectDataUploadControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string project_data_upload_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the upload's confirmation in the core module"; }
};

}  // namespace route
}  // namespace Quorvane
