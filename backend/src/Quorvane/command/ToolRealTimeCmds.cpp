/*
 * Answers live queries about the running job's tools in two steps: a core module hook collects the
 * data into the command, and ConvertToJsonValue later writes what was collected. Where a request
 * may name a tool, an empty GUID is replaced by the active tool's before the lookup. Most replies
 * carry their data as JSON text inside a string, so the receiver parses it a second time; the
 * result states are written as a real JSON array. In those text replies an empty string means that
 * nothing was collected, while the text "null" means that the collection ran and found no entries.
 */
#include "Quorvane/command/ToolRealTimeCmds.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolsManager.h"
#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/parameter/Parameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <memory>

namespace Quorvane::command {
namespace {

// The request's tool, else the active one.
void ChooseTool(std::string& runTimeGuid) {
    // The choice is written into the caller's own string. Once filled it is kept, so a later
    // change of the active tool does not affect this command.
    if (runTimeGuid.empty()) {
        runTimeGuid = ActiveToolRunTimeGuid::Get();
    }
}

// The chosen tool of the running job, or empty; an empty GUID chooses none.
std::shared_ptr<tools::Tool> ChosenTool(std::string& runTimeGuid) {
    ChooseTool(runTimeGuid);
    // A GUID that is not empty but matches no tool is not replaced by the active one; the caller
    // gets null and leaves its answer empty.
    return runTimeGuid.empty() ? nullptr : tools::ToolJobAccess::GetDefaultJobTool(runTimeGuid);
}

bool ReadOptionalToolGuid(Command& command, const Json::Value& value, const char* key, std::string& member) {
    // The qualified call runs the base class version directly. A plain virtual call would come
    // back to the override that called this helper and recurse without end.
    if (!command.Command::ConvertFromJsonValue(value)) {
        return false;
    }
    // A request without the key is still valid: the member stays empty, and the hook then takes
    // the active tool.
    reader::ReadIfCarried(value, key, member);
    return true;
}

}  // namespace

ToolRealTimePrimitive::ToolRealTimePrimitive(const std::string& guid)
    : VekCommand(guid, "ToolRealTimePrimitive", "ToolRealTimePrimitive!", 7, true, false, true, false, true) {
}

bool ToolRealTimePrimitive::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["primitive_batch"] = primitive_batch;
    // The GUID goes back with the drawing because the request may have left it out; the client
    // learns here which tool was chosen.
    value["tool_run_time_guid"] = tool_run_time_guid;
    return true;
}

bool ToolRealTimePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    return ReadOptionalToolGuid(*this, value, "tool_guid", tool_run_time_guid);
}

// Fixes the selection before the post hook draws. If the active tool changes between the two
// hooks, the drawing still belongs to the tool chosen here.
void ToolRealTimePrimitive::VekInCoreModulePre() {
    if (core_work_pending && tools::ToolJobAccess::HasJobs()) {
        ChooseTool(tool_run_time_guid);
    }
}

void ToolRealTimePrimitive::VekInCoreModulePost() {
    // Without a running job there is nothing to draw: the answer stays empty.
    if (!core_work_pending || !tools::ToolJobAccess::HasJobs()) {
        return;
    }
    // Does nothing if the pre hook already chose a tool. It matters when that hook did not run or
    // no tool was active at the time.
    ChooseTool(tool_run_time_guid);
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_run_time_guid);
    for (const auto& tool : tools::ToolJobAccess::GetDefaultJobTools()) {
        // A tool in state 0 is disabled and is skipped before its batch is opened, so not even its
        // pinned primitives appear.
        if (tool->GetState() == 0) {
            continue;
        }
        tool->BeginPrimitiveBatch();
        // With the first tool selected, the second enabled and the third disabled, the first draws
        // in full, the second adds its pinned primitives and the third adds nothing. If no tool is
        // selected, no GUID matches and the enabled tools add just their pinned ones.
        if (tool->GetRunTimeGuid() == tool_run_time_guid) {
            tool->UpdatePrimitiveBatch(batch);
        } else {
            tool->UpdatePinPrimitiveBatch(batch);
        }
        // The batch is closed whatever the update returned, so every begin in this loop has its
        // end.
        tool->EndPrimitiveBatch();
    }
    Json::Value written;
    // If the conversion fails, the text keeps its former value, which is empty for a new command.
    if (batch->ConvertToJsonValue(written)) {
        primitive_batch = utility::JsonToStdString(written);
    }
}

ToolRealOutputParameterCmd::ToolRealOutputParameterCmd(const std::string& guid)
    : VekCommand(guid, "ToolRealOutputParameterCmd", "ToolRealOutputParameterCmd!", 7, true, false, true,
                 false, false) {}

bool ToolRealOutputParameterCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "output_parameter_batch", output_parameter_batch);
}

bool ToolRealOutputParameterCmd::ConvertFromJsonValue(const Json::Value& value) {
    // The key here ends in an underscore, unlike the one ToolRealTimePrimitive reads. A request
    // that sends "tool_guid" is accepted, but its GUID is ignored and the active tool is used.
    return ReadOptionalToolGuid(*this, value, "tool_guid_", tool_run_time_guid);
}

void ToolRealOutputParameterCmd::VekInCoreModulePost() {
    if (!core_work_pending) {
        return;
    }
    const auto tool = ChosenTool(tool_run_time_guid);
    if (!tool) {
        return;
    }
    // The first append turns the null value into an array, so one output gives an array of one
    // element and no outputs give "null".
    Json::Value values;  // null until the first value
    for (const auto& entry : tool->GetOutputParameters()) {
        // Each value writes itself; its result does not filter it out.
        if (const auto parameter = tools::ParameterUtility::GetOutputValueParameter(entry.second)) {
            Json::Value written;
            parameter->ConvertToJsonValue(written);
            values.append(std::move(written));
        }
    }
    output_parameter_batch = utility::JsonToStdString(values);
}

ToolRealOutputFeatureCmd::ToolRealOutputFeatureCmd(const std::string& guid)
    : VekCommand(guid, "ToolRealOutputFeatureCmd", "ToolRealOutputFeatureCmd!", 7, true, false, true, false,
                 false) {}

bool ToolRealOutputFeatureCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "output_feature_batch", output_feature_batch);
}

bool ToolRealOutputFeatureCmd::ConvertFromJsonValue(const Json::Value& value) {
    return ReadOptionalToolGuid(*this, value, "tool_guid_", tool_run_time_guid);
}

void ToolRealOutputFeatureCmd::VekInCoreModulePost() {
    if (!core_work_pending) {
        return;
    }
    const auto tool = ChosenTool(tool_run_time_guid);
    if (!tool) {
        return;
    }
    Json::Value features;  // null until the first feature
    // Empty entries are passed over, so a position in the array need not match a position in the
    // tool's own list.
    for (const auto& entry : tool->GetOutputFeatures()) {
        if (!entry.second) {
            continue;
        }
        Json::Value written;
        entry.second->ConvertToJsonValue(written);
        features.append(std::move(written));
    }
    output_feature_batch = utility::JsonToStdString(features);
}

ToolsRealtimeVekResultState::ToolsRealtimeVekResultState(const std::string& guid)
    : VekCommand(guid, "ToolsRealtimeVekResultState", "ToolsRealtimeVekResultState!", 7, true, false, true,
                 false, true) {}

bool ToolsRealtimeVekResultState::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    Json::Value states;  // null for a job without tools
    // A pair of GUID G and code 4 becomes an object with run_time_guid G and value 4. The array
    // keeps the order of the pairs.
    for (const auto& [runTimeGuid, code] : vek_result_state) {
        Json::Value state;
        state["run_time_guid"] = runTimeGuid;
        // Codes are never negative; a stray one is shown as it is, never
        // wrapped into a large code.
        state["value"] = code < 0 ? Json::Value(code) : Json::Value(static_cast<Json::UInt>(code));
        states.append(std::move(state));
    }
    // The key is written even when there are no states, so a client finds null there and not a
    // missing member.
    value["vek_result_state"] = std::move(states);
    return true;
}

void ToolsRealtimeVekResultState::VekInCoreModulePost() {
    if (!core_work_pending) {
        return;
    }
    // Clearing first makes a repeated run replace the earlier codes; otherwise the tools would be
    // listed twice.
    vek_result_state.clear();
    // The tool's state is not looked at, so disabled tools are listed too, with whatever code they
    // hold.
    for (const auto& tool : tools::ToolJobAccess::GetDefaultJobRunSequence()) {
        vek_result_state.emplace_back(tool->GetRunTimeGuid(), tool->GetResult());
    }
}

ToolListCmd::ToolListCmd(const std::string& guid)
    : VekCommand(guid, "ToolListCmd", "ToolListCmd!", 7, true, false, true, false, false) {}

bool ToolListCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "tool_list_info", tool_list_info);
}

void ToolListCmd::VekInCoreModulePost() {
    // The started-up check comes before Instance() is used, so the manager is not touched until it
    // is running.
    if (!core_work_pending || !tools::ToolsManager::IsStartedUp()) {
        return;
    }
    Json::Value list;  // null for an empty catalogue
    for (const auto& info : tools::ToolsManager::Instance().GetAllValidTool()) {
        Json::Value written;
        if (!info || !info->ConvertToJsonValue(written)) {
            // One entry that cannot be written ends the whole collection. The text is assigned
            // only after the loop, so a client gets a full catalogue or none, not a shortened one.
            return;
        }
        list.append(std::move(written));
    }
    tool_list_info = utility::JsonToStdString(list);
}

}  // namespace Quorvane::command
