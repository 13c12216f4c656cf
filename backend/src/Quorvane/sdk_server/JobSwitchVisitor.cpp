/*
 * Finds the job that carries the requested index and makes it current, through the switcher when
 * one is set, else by changing the default index alone.
 */
#include "Quorvane/sdk_server/JobSwitchVisitor.h"

#include "Quorvane/project/JobManager.h"

namespace Quorvane {

JobSwitchVisitor::JobSwitchVisitor(std::uint32_t jobIndex)
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::switch_job_vek_finish_notify_), job_index_(jobIndex) {}

void JobSwitchVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_Core) {
        return;
    }
    auto& jobs = job::JobManager::Instance();
    for (const auto& [guid, entry] : jobs.GetJobs()) {
        // The jobs are keyed by GUID, so the index needs a search; an entry without a job object
        // does not count as a match.
        if (entry.first == job_index_ && entry.second) {
            if (switcher_) {
                // The switcher may change the job list: the GUID is kept first.
                const std::string jobGuid = guid;
                Finish(switcher_(jobGuid) ? kDone : kRefused);
                return;
            }
            jobs.SetDefaultJobIndex(job_index_);
            Finish(kDone);
            return;
        }
    }
    Finish(kRefused);
}

EModuleTyp JobSwitchVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
