#include "Quorvane/sdk_server/JobSwitchVisitor.h"

#include "Quorvane/project/JobManager.h"

namespace Quorvane {

JobSwitchVisitor::JobSwitchVisitor(std::uint32_t jobIndex, bool fromProtocolClient)
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::switch_job_vek_finish_notify_),
      job_index_(jobIndex),
      from_protocol_client_(fromProtocolClient) {}

void JobSwitchVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_Core) {
        return;
    }
    Finish(SwitchTo(job_index_) ? kDone : kRefused);
}

bool JobSwitchVisitor::SwitchTo(std::uint32_t jobIndex) {
    auto& jobs = job::JobManager::Instance();
    for (const auto& [guid, entry] : jobs.GetJobs()) {
        if (entry.first == jobIndex && entry.second) {
            jobs.SetDefaultJobIndex(jobIndex);
            return true;
        }
    }
    return false;
}

EModuleTyp JobSwitchVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
