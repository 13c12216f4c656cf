#include "Quorvane/Tools/framework/ToolJobAccess.h"

#include <mutex>
#include <utility>

namespace Quorvane::tools {

namespace {

// The registered functions, replaced whole under the lock and read as a
// shared snapshot, so a caller never sees a half-changed registration.
struct Registrations {
    std::mutex mutex;
    std::shared_ptr<const ToolJobAccess::Jobs> jobs;                       // guarded by mutex
    std::shared_ptr<const ToolJobAccess::ToolKindModified> kind_modified;  // guarded by mutex
};

Registrations& TheRegistrations() {
    static Registrations registrations;
    return registrations;
}

template <class Registered>
using Slot = std::shared_ptr<const Registered> Registrations::*;

template <class Registered>
std::shared_ptr<const Registered> Current(Slot<Registered> slot) {
    auto& registrations = TheRegistrations();
    std::lock_guard<std::mutex> lock(registrations.mutex);
    return registrations.*slot;
}

// Empty stands for "nothing registered".
template <class Registered>
void Replace(Slot<Registered> slot, std::shared_ptr<const Registered> registered) {
    auto& registrations = TheRegistrations();
    std::lock_guard<std::mutex> lock(registrations.mutex);
    registrations.*slot = std::move(registered);
}

}  // namespace

void ToolJobAccess::RegisterJobs(Jobs jobs) {
    const bool complete = jobs.default_job_tools && jobs.default_job_tool && jobs.job_tool_guids;
    Replace(&Registrations::jobs, complete ? std::make_shared<const Jobs>(std::move(jobs)) : nullptr);
}

void ToolJobAccess::UnRegisterJobs() {
    Replace<Jobs>(&Registrations::jobs, nullptr);
}

void ToolJobAccess::RegisterToolKindModified(ToolKindModified modified) {
    Replace(&Registrations::kind_modified,
            modified ? std::make_shared<const ToolKindModified>(std::move(modified)) : nullptr);
}

void ToolJobAccess::UnRegisterToolKindModified() {
    Replace<ToolKindModified>(&Registrations::kind_modified, nullptr);
}

bool ToolJobAccess::HasJobs() {
    return Current<Jobs>(&Registrations::jobs) != nullptr;
}

std::vector<std::shared_ptr<Tool>> ToolJobAccess::GetDefaultJobTools() {
    const auto jobs = Current<Jobs>(&Registrations::jobs);
    return jobs ? jobs->default_job_tools() : std::vector<std::shared_ptr<Tool>>();
}

std::vector<std::shared_ptr<Tool>> ToolJobAccess::GetDefaultJobRunSequence() {
    const auto jobs = Current<Jobs>(&Registrations::jobs);
    if (!jobs) {
        return {};
    }
    return jobs->default_job_run_sequence ? jobs->default_job_run_sequence() : jobs->default_job_tools();
}

std::vector<std::shared_ptr<Tool>> ToolJobAccess::GetDefaultJobToolsByIndex() {
    const auto jobs = Current<Jobs>(&Registrations::jobs);
    return jobs && jobs->default_job_tools_by_index ? jobs->default_job_tools_by_index()
                                                    : std::vector<std::shared_ptr<Tool>>();
}

std::shared_ptr<Tool> ToolJobAccess::GetDefaultJobTool(const std::string& runTimeGuid) {
    const auto jobs = Current<Jobs>(&Registrations::jobs);
    return jobs ? jobs->default_job_tool(runTimeGuid) : nullptr;
}

bool ToolJobAccess::CollectJobToolGuids(const std::string& jobGuid, std::unordered_set<std::string>& guids) {
    const auto jobs = Current<Jobs>(&Registrations::jobs);
    return jobs && jobs->job_tool_guids(jobGuid, guids);
}

bool ToolJobAccess::IsToolKindModified(std::uint8_t classify, std::uint8_t toolType) {
    const auto modified = Current<ToolKindModified>(&Registrations::kind_modified);
    return modified && (*modified)(classify, toolType);
}

}  // namespace Quorvane::tools
