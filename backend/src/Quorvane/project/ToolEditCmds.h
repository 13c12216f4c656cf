#pragma once

#include "Quorvane/command/Command.h"
#include "Quorvane/core/IStateNotify.h"

#include <functional>
#include <memory>
#include <string>

namespace Quorvane::command {
class CommandFactory;
}

namespace Quorvane {

// Tells the core and batch modules which tool became the active one.
class ActiveToolNotify : public IStateNotify {
public:
    explicit ActiveToolNotify(std::string toolRunTimeGuid)
        : IStateNotify(CommonNotifyName::active_tool_notify_), tool_run_time_guid(std::move(toolRunTimeGuid)) {}

    std::string tool_run_time_guid;
};

}  // namespace Quorvane

namespace Quorvane::job {

class Job;

// What an edit of the job's tools brings about outside the job, in areas
// above this one, which set these at start-up and clear them at shut-down
// (core module's thread). An empty member does nothing, except that the job
// description defaults to the job's own JSON text.
struct ToolEditHooks {
    std::function<void()> update_protocols;
    std::function<void()> update_block_data_collect;
    std::function<std::string()> make_job_update_info;

    static void Set(ToolEditHooks hooks);
    static void Clear();
    static const ToolEditHooks& Current();
};

// Base of the executable tool edits: the edit runs in the core module's
// pre step on the default job, the reply's job description in its post
// step, also after a refused edit. A refusal sets the command's "error".
class ToolEditCmd : public command::VekCommand {
public:
    ToolEditCmd(std::string guid, std::string name, std::string description, bool logicStep);

    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePre() override;
    void VekInCoreModulePost() override;

    std::string tool_run_time_guid;
    std::string job_serialize_string;

protected:
    // Empty when the edit was applied, else why it was refused.
    virtual std::string Edit(Job& job) = 0;
    virtual bool CollectsBlockData() const { return true; }
};

class AddToolCmd : public ToolEditCmd {
public:
    explicit AddToolCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    std::string add_tool_guid;

protected:
    std::string Edit(Job& job) override;
};

class DuplicationToolCmd : public ToolEditCmd {
public:
    explicit DuplicationToolCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

protected:
    std::string Edit(Job& job) override;
};

// Carries data only: the removal is the remove-tool control's.
class RemoveToolCmd : public command::DataCommand {
public:
    explicit RemoveToolCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string tool_run_time_guid;
    std::shared_ptr<std::string> job_serialize_string;
};

class RenameToolCmd : public ToolEditCmd {
public:
    explicit RenameToolCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    std::string tool_new_name;

protected:
    std::string Edit(Job& job) override;
    bool CollectsBlockData() const override { return false; }
};

class UpOrDownToolOrderCmd : public ToolEditCmd {
public:
    explicit UpOrDownToolOrderCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    bool tool_up_move = true;

protected:
    std::string Edit(Job& job) override;
};

class UpdateToolParameter : public ToolEditCmd {
public:
    explicit UpdateToolParameter(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    std::string parameter_serialize_string;

protected:
    std::string Edit(Job& job) override;
};

class UpdateToolOutputFeature : public ToolEditCmd {
public:
    explicit UpdateToolOutputFeature(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    std::string feature_run_time_guid;
    bool feature_active = false;

protected:
    std::string Edit(Job& job) override;
};

class UpdateToolOutputBlockData : public ToolEditCmd {
public:
    explicit UpdateToolOutputBlockData(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    std::string block_data_run_time_guid;
    bool block_data_active = false;
    std::string block_data_name;

protected:
    std::string Edit(Job& job) override;
};

// Registers the tool-editing and status-statistics commands of this area
// with the started command factory.
void RegisterProjectCmds(command::CommandFactory& factory);

}  // namespace Quorvane::job
