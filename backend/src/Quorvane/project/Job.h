#pragma once

#include "Quorvane/Tools/framework/Tool.h"
#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane::localization {
class HString;
}

namespace Quorvane::job {

// Options of adding a job to the job manager.
struct JobInitOptions {
    // Initialise the matrix-edit settings from the core settings.
    bool matrix_edit_init = false;
};

// A job: the tools that run together on every frame, each under its own
// user-visible index, and the order in which they run. Used on the thread
// that runs the job only; edits and runs never overlap there.
class Job : public utility::IJsonConvertible {
public:
    enum class JobType : std::uint8_t { DefaultJob = 1 };

    // What the caller tells the job about the frame it just ran.
    struct VekContextInfo {
        std::uint8_t kind = 0;
        std::uint8_t flag = 0;
    };

    using ToolTable = std::unordered_map<std::string, std::pair<std::uint32_t, std::shared_ptr<tools::Tool>>>;
    using RunSequence = std::vector<std::shared_ptr<tools::Tool>>;

    Job(const std::string& guid, JobType type);
    // Every tool is told before it goes.
    ~Job() override;

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Replaces the job's tools by those read; a repeated index is given the
    // next free one, with a log line. False (the tools before it kept) at the
    // first tool that cannot be built, and for a job without tools. The run
    // sequence is left for UpdateToolVekOrder.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    virtual void InitJob() = 0;
    virtual void UpdateJob(bool refreshSettings) = 0;
    virtual void UpdateToolsConfluence() = 0;
    virtual bool Vek(const tools::Tool::ProfileGroup& top, const tools::Tool::ProfileGroup& bottom) = 0;
    virtual bool Vek(const tools::Tool::MeshGroup& top, const tools::Tool::MeshGroup& bottom) = 0;
    virtual bool Vek(const tools::Tool::RawCloudMap& clouds) = 0;
    virtual void AssertVekResult(const VekContextInfo& context) = 0;

    // False, nothing changed, for an empty tool, a run-time GUID already in
    // the job or an index already used.
    virtual bool AddTool(const std::shared_ptr<tools::Tool>& tool, std::uint32_t index);
    // Under the largest index plus 1 (1 for an empty job).
    virtual bool AppendTool(const std::shared_ptr<tools::Tool>& tool);
    // The tool stays in the run sequence until it is rebuilt.
    virtual bool RemoveTool(const std::string& runTimeGuid);
    // Sets the tool's show-name identifier; its "name" stays.
    virtual bool RenameTool(const std::string& runTimeGuid, const std::string& newName);
    // Swaps the index with the neighbour in index order (up: the lower one);
    // false for the first tool moving up or the last moving down.
    virtual bool UpOrDownMoveToolOrder(const std::string& runTimeGuid, bool up);
    // (found, index); (false, 0) when absent.
    virtual std::pair<bool, std::uint32_t> GetToolIndex(const std::string& runTimeGuid) const;
    virtual std::shared_ptr<tools::Tool> GetToolByIndex(std::uint32_t index) const;
    virtual std::shared_ptr<tools::Tool> GetToolByRunTimeGuid(const std::string& runTimeGuid) const;
    // False when absent or when any tool, this one included, has the index.
    virtual bool ModifyToolIndex(const std::string& runTimeGuid, std::uint32_t index);
    // Rebuilds the run sequence: every tool after the tools it references,
    // script tools last.
    virtual void UpdateToolVekOrder();
    virtual void PreProcessCoreSetting(const JobInitOptions& options) = 0;
    virtual void PostProcessCoreSetting(const JobInitOptions& options) = 0;
    virtual void ClearToolsRealTimeResource() = 0;

    const std::string& GetGuid() const { return guid_; }
    JobType GetType() const { return type_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetShowNameIdentify() const { return show_name_identify_; }
    // A new identifier drops the handle made for the old one.
    void SetShowNameIdentify(const std::string& identifier);
    // The localised text of the show-name identifier, or the name when there
    // is none.
    const std::string& GetShowName() const;
    const ToolTable& GetTools() const { return tools_; }
    const RunSequence& GetRunSequence() const { return run_sequence_; }

private:
    std::string guid_;
    ToolTable tools_;
    std::string name_;
    std::string show_name_identify_;
    // Made on first need (also by the const JSON writer) and kept.
    mutable std::shared_ptr<localization::HString> show_name_;
    JobType type_;
    RunSequence run_sequence_;
};

class JobUtility {
public:
    // Gives every active double-valued output without an id the smallest id
    // that no output of the job has; ids given in one call never repeat.
    static void UpdateJobOutputId(Job* job);
};

}  // namespace Quorvane::job
