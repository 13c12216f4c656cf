#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Quorvane::tools {

class Tool;

// What the tools need of the jobs that hold them and of the tool-data
// history. Both live in the project area above the tools, which fills these
// in when its job manager and modification manager start and empties them
// when they shut down. Until then the tools see no job and no changed kind.
// The slots are guarded by a lock; the functions they hold are called
// outside it, on the thread that runs the jobs.
class ToolJobAccess {
public:
    struct Jobs {
        // The tools of the running (default) job.
        std::function<std::vector<std::shared_ptr<Tool>>()> default_job_tools;
        // The default job's tool with that run-time GUID, or empty.
        std::function<std::shared_ptr<Tool>(const std::string& runTimeGuid)> default_job_tool;
        // Adds the run-time GUIDs of that job's tools; false when no job has the GUID.
        std::function<bool(const std::string& jobGuid, std::unordered_set<std::string>& guids)>
            job_tool_guids;
        // The tools of the running job by ascending index in the job; may be
        // left empty, which reads as no tools.
        std::function<std::vector<std::shared_ptr<Tool>>()> default_job_tools_by_index;
        // The running job's execution-order list; may be left empty, which
        // reads as the job's tools.
        std::function<std::vector<std::shared_ptr<Tool>>()> default_job_run_sequence;
    };
    // True when the stored data of tools of that kind (classify, tool type)
    // changed between the version that wrote the project and this one.
    using ToolKindModified = std::function<bool(std::uint8_t classify, std::uint8_t toolType)>;

    // A registration with an empty member counts as none.
    static void RegisterJobs(Jobs jobs);
    static void UnRegisterJobs();
    static void RegisterToolKindModified(ToolKindModified modified);
    static void UnRegisterToolKindModified();

    // True while jobs are registered: there is a running job to report on.
    static bool HasJobs();
    // Empty when no jobs are registered.
    static std::vector<std::shared_ptr<Tool>> GetDefaultJobTools();
    static std::shared_ptr<Tool> GetDefaultJobTool(const std::string& runTimeGuid);
    // Empty when no jobs are registered.
    static std::vector<std::shared_ptr<Tool>> GetDefaultJobToolsByIndex();
    // The execution-order list only; empty when no jobs are registered.
    static std::vector<std::shared_ptr<Tool>> GetDefaultJobRunSequence();
    // False, guids unchanged, when no jobs are registered or no job has the GUID.
    static bool CollectJobToolGuids(const std::string& jobGuid, std::unordered_set<std::string>& guids);
    // False when no tool-data history is registered.
    static bool IsToolKindModified(std::uint8_t classify, std::uint8_t toolType);
};

}  // namespace Quorvane::tools
