#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane::tools {
class Tool;
}

namespace Quorvane::job {

// A job: the tools that run together on every frame, each under its own
// index. Used on the thread that runs the job only.
class Job {
public:
    using ToolTable = std::unordered_map<std::string, std::pair<std::uint32_t, std::shared_ptr<tools::Tool>>>;

    explicit Job(const std::string& guid);
    virtual ~Job();

    // False, nothing changed, for an empty tool, a run-time GUID already in
    // the job or an index already used.
    virtual bool AddTool(const std::shared_ptr<tools::Tool>& tool, std::uint32_t index);
    // Under the largest index plus 1 (1 for an empty job).
    bool AppendTool(const std::shared_ptr<tools::Tool>& tool);
    virtual bool RemoveTool(const std::string& runTimeGuid);
    virtual std::shared_ptr<tools::Tool> GetToolByRunTimeGuid(const std::string& runTimeGuid) const;

    const std::string& GetGuid() const { return guid_; }
    const ToolTable& GetTools() const { return tools_; }

private:
    std::string guid_;
    ToolTable tools_;
};

}  // namespace Quorvane::job
