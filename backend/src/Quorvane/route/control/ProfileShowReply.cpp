#include "Quorvane/route/control/ProfileShowReply.h"

#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/ProfileShowControlInfo.h"
#include "Quorvane/route/control/RunningModule.h"

#include <json/value.h>

namespace Quorvane::route {

bool WriteProfileShowControl(Json::Value& display) {
    if (auto* project = RunningModule<FrontendProject>()) {
        project->FlushProfileShowControlInfo();
        return project->GetProfileShowControlInfo().ConvertToJsonValue(display);
    }
    ProfileShowControlInfo fresh;
    fresh.FlushProfileShowControlInfo();
    return fresh.ConvertToJsonValue(display);
}

}  // namespace Quorvane::route
