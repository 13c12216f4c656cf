#include "panels/scanmodels/JobStateParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/PlayJobCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

JobStateParameterModel::JobStateParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = Named(MakeWith<Int32ValueParameter>(job_state), "Job State");
}

void JobStateParameterModel::UpdateParameterToSetting() {
    job_state = ValueOf(*Child<Int32ValueParameter>({}));
}

void JobStateParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({})) = job_state;
}

bool JobStateParameterModel::SendModelToBackend(Done done) {
    const std::string text = TakeModelText();
    const auto command = text.empty() ? nullptr : MakeCommand<command::JobStateCmd>();
    if (!command) {
        if (done) {
            done(false);
        }
        return false;
    }
    command->SetJobState(text);
    return Queue(command, done);
}

}  // namespace Quorvane::scan
