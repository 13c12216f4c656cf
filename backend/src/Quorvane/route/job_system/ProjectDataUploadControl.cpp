#include "Quorvane/route/job_system/ProjectDataUploadControl.h"

#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/ProjectDataUploadVekResultToFrontend.h"

namespace Quorvane {

ProjectDataUploadControlVekVisitor::ProjectDataUploadControlVekVisitor(std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), control_id_(std::move(controlId)) {}

void ProjectDataUploadControlVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Core) {
        route::NotifyHub(std::make_shared<ControlStepNotify>(
            route::ProjectDataUploadControl::project_data_upload_notify_name_, control_id_));
    }
}

namespace route {

const std::string ProjectDataUploadControl::project_data_upload_notify_name_ =
    "35925E2F-C108-4FDB-8176-C8867B594DB6";

ProjectDataUploadControl::ProjectDataUploadControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void ProjectDataUploadControl::VekControlLogic() {
    StartOwnWait(ModuleWaitTimeout());
    PostVisitor(std::make_shared<ProjectDataUploadControlVekVisitor>(control_run_time_guid));
}

void ProjectDataUploadControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step != nullptr && step->GetNotifyName() == project_data_upload_notify_name_ &&
        step->control_id == control_run_time_guid) {
        ToFinishControlLogic();
    }
}

void ProjectDataUploadControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<ProjectDataUploadVekResultToFrontend>(request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
