#pragma once

// Commands that edit the tools of the sensor's current job, and the
// catalogue of tool kinds. The sensor answers an edit with the whole job,
// which replaces the project image's current job.

#include "command/ResultReadingCommand.h"

#include <memory>
#include <string>

namespace Quorvane::command {

class IPreparedJob;

class CommandFactory;

// The GUI step of every edit: the job document of "job_serialize_string"
// replaces the current job; only a document applied whole refreshes the
// tool list and the primitives.
class ToolEditCmd : public ResultReadingCommand {
public:
    void SetToolRunTimeGuid(std::string guid) { tool_run_time_guid_ = std::move(guid); }
    void UpdateUI() override;

protected:
    ToolEditCmd(const std::string& guid, std::int32_t group, const char* name);
    void WriteRequestKeys(Json::Value& value) const override;
    // The answer's job document parsed and its job read, on the logic thread.
    bool ReadResult(const Json::Value& result) override;
    // Signals after the refresh (RemoveToolCmd, UpdateToolParameter).
    virtual void AfterRefresh() {}

    std::string tool_run_time_guid_;

private:
    // The answer carried a job document's text; it parsed into document_,
    // whose job was read into job_.
    bool document_text_ = false;
    std::shared_ptr<Json::Value> document_;
    std::shared_ptr<IPreparedJob> job_;
};

class AddToolCmd : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "6124235B-1777-46D0-8B3C-7158A8E48926";
    explicit AddToolCmd(const std::string& guid = kGuid);
    void SetToolKindGuid(std::string guid) { tool_kind_guid_ = std::move(guid); }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string tool_kind_guid_;
};

class DuplicationToolCmd : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "78F9F7FE-ACF7-42C0-BE87-6A218103D850";
    explicit DuplicationToolCmd(const std::string& guid = kGuid);
};

class RemoveToolCmd : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "8F9911BC-1BA5-49A6-98CA-E48F9E298E8A";
    explicit RemoveToolCmd(const std::string& guid = kGuid);

protected:
    void AfterRefresh() override;
};

class RenameToolCmd : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "71277508-391A-4B99-B524-7DB3E1FE4915";
    explicit RenameToolCmd(const std::string& guid = kGuid);
    void SetNewName(std::string name) { new_name_ = std::move(name); }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string new_name_;
};

class UpOrDownToolOrderCmd : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "86F28DD3-6D49-4840-A074-0C97DCFEDDC0";
    explicit UpOrDownToolOrderCmd(const std::string& guid = kGuid);
    void SetUp(bool up) { up_ = up; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool up_ = true;
};

class UpdateToolParameter : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "9114511D-7FB2-4076-9519-3284229B8499";
    explicit UpdateToolParameter(const std::string& guid = kGuid);
    void SetParameterText(std::string text) { parameter_text_ = std::move(text); }

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    void AfterRefresh() override;

private:
    std::string parameter_text_;
};

class UpdateToolOutputFeature : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "FA4101AE-957F-49E2-9E04-9C9016EE1D50";
    explicit UpdateToolOutputFeature(const std::string& guid = kGuid);
    void SetFeatureRunTimeGuid(std::string guid) { feature_run_time_guid_ = std::move(guid); }
    void SetActive(bool active) { active_ = active; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string feature_run_time_guid_;
    bool active_ = false;
};

class UpdateToolOutputBlockData : public ToolEditCmd {
public:
    static constexpr const char* kGuid = "BBB236D3-A38F-4D69-8E9F-898DE003C2FB";
    explicit UpdateToolOutputBlockData(const std::string& guid = kGuid);
    void SetBlockDataRunTimeGuid(std::string guid) { block_data_run_time_guid_ = std::move(guid); }
    void SetBlockDataName(std::string name) { block_data_name_ = std::move(name); }
    void SetActive(bool active) { active_ = active; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string block_data_run_time_guid_;
    std::string block_data_name_;
    bool active_ = false;
};

class ToolListCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "53DB0493-A1E8-42A5-ADD7-A9C71D6A24FF";
    explicit ToolListCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::string tool_list_text_;
};

void RegisterToolEditCommands(CommandFactory& factory);

}  // namespace Quorvane::command
