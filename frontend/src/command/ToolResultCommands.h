#pragma once

// Published tool results of the running job: feature values, real-time
// output parameters and the result state of every tool.

#include "command/VekCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::primitive {
class PrimitiveBatch;
}

namespace Quorvane::command {

class CommandFactory;

// The logic step of the published results: the message is read when it
// arrived as a JSON publication; a command not made for one sends itself.
class ToolResultCmd : public VekCommand {
public:
    void RunLogic() override;

protected:
    ToolResultCmd(const std::string& guid, const char* name);
    virtual void ReadPublication(const Json::Value& publication) = 0;
};

// A published batch held as text for the GUI step, under the active tool.
class ToolBatchTextCmd : public ToolResultCmd {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;

protected:
    ToolBatchTextCmd(const std::string& guid, const char* name, const char* batchKey);
    void ReadPublication(const Json::Value& publication) override;

    std::string batch_text_;
    std::string active_tool_;

private:
    const char* batch_key_;
};

class ToolRealOutputFeatureCmd : public ToolBatchTextCmd {
public:
    static constexpr const char* kGuid = "2C900C03-4DA8-46A1-AFDE-0E316E97C7A9";
    explicit ToolRealOutputFeatureCmd(const std::string& guid = kGuid);
    void UpdateUI() override;
};

class ToolRealOutputParameterCmd : public ToolBatchTextCmd {
public:
    static constexpr const char* kGuid = "9DD69F4A-A81D-4010-904A-359CCB0F25F9";
    explicit ToolRealOutputParameterCmd(const std::string& guid = kGuid);
    void UpdateUI() override;
};

// One tool's display primitives of the last frame, read on the logic thread.
class ToolRealTimePrimitive : public ToolResultCmd {
public:
    static constexpr const char* kGuid = "2BF65434-264B-4BE7-BA9A-6730039A707B";
    explicit ToolRealTimePrimitive(const std::string& guid = kGuid);
    ~ToolRealTimePrimitive() override;
    bool ConvertToJsonValue(Json::Value& value) const override;
    void UpdateUI() override;
    std::shared_ptr<primitive::PrimitiveBatch> GetBatch() const { return batch_; }

protected:
    void ReadPublication(const Json::Value& publication) override;

private:
    std::string batch_text_;
    std::string tool_run_time_guid_;
    std::shared_ptr<primitive::PrimitiveBatch> batch_;
};

class ToolsRealtimeVekResultState : public ToolResultCmd {
public:
    static constexpr const char* kGuid = "5A62E6B8-1341-4DBC-BAAA-D49A7200731D";
    explicit ToolsRealtimeVekResultState(const std::string& guid = kGuid);
    const std::vector<std::pair<std::string, std::size_t>>& GetStates() const { return states_; }
    void UpdateUI() override;

protected:
    void ReadPublication(const Json::Value& publication) override;

private:
    std::vector<std::pair<std::string, std::size_t>> states_;
};

// UpdateToolPrimitivs with the batch's primitives under the tool's run-time
// GUID; ClearToolPrimitives without a batch.
void EmitToolPrimitives(const std::shared_ptr<primitive::PrimitiveBatch>& batch,
                        const std::string& toolRunTimeGuid);

void RegisterToolResultCommands(CommandFactory& factory);

}  // namespace Quorvane::command
