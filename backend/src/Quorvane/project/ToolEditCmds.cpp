/*
 * Carries out the edits a request can make to the tools of the default job and registers the
 * commands for them. A request is first read into the fields of a command, which refuses it when a
 * key is absent. The pre step then runs the command's Edit on the job, and the post step fills the
 * reply with a fresh description of that job. An applied edit is followed by refresh calls that
 * bring links, run order, statistics and protocols up to date. Effects outside the job go through
 * one shared set of hooks, each of which may be empty.
 */
#include "Quorvane/project/ToolEditCmds.h"

#include "Quorvane/Tools/framework/BlockData.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/StatusStaticsCmds.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Quorvane::job {

namespace {

using command::reader::CarriesAll;
using command::reader::Read;

// Reaches the commands through the ToolEditCmd constructor. RemoveToolCmd has another base and
// passes its own literal 7, so a change here does not reach it.
constexpr std::int32_t kToolEditGroup = 7;
// The core and batch modules.
constexpr std::uint32_t kActiveToolModules = 1 | 32;

// Holds the one set of hooks for the process, created at first use, so it does not depend on the
// initialisation order of other globals. No lock guards it, which is why Set and Clear belong on
// the core module's thread.
ToolEditHooks& Hooks() {
    static ToolEditHooks hooks;
    return hooks;
}

// Lets an edit work when an optional module was not started or is already gone: the callers skip
// their step instead of asking for the instance. JobManager, ToolParameterShareManager and
// CoreSettingManager are used below without this check.
template <class M>
bool Running() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

void UpdateProtocols() {
    if (Hooks().update_protocols) {
        Hooks().update_protocols();
    }
}

void UpdateStatistics() {
    if (Running<staticstics::StatusStaticsManager>()) {
        staticstics::StatusStaticsManager::Instance().UpdateStatusStatics();
    }
}

void AnnounceActiveTool(const std::string& runTimeGuid) {
    if (!Running<ActorManagerModule>()) {
        return;
    }
    ActorManagerModule::Instance().RouteMsg(kActiveToolModules,
                                            StateNotifySharePtr(std::make_shared<ActiveToolNotify>(runTimeGuid)));
}

// After a tool was added: wiring, order, output ids, statistics, protocols,
// and the new tool becomes the active one.
void AfterToolAdded(Job& job, const std::string& added) {
    // Expects the tool to be in the job already. Links are refreshed before the run order, as in
    // the other edits that refresh both, and the notice goes out last, when the job is wired and
    // ordered.
    job.UpdateToolsConfluence();
    job.UpdateToolVekOrder();
    JobUtility::UpdateJobOutputId(&job);
    UpdateStatistics();
    UpdateProtocols();
    AnnounceActiveTool(added);
}

// After a tool's parameters, a feature or a data block changed: the tool
// and the tools that depend on its kind re-read their parameters, then the
// job is wired and ordered again.
void AfterToolChanged(Job& job, tools::Tool& changed, bool parametersChanged) {
    // The changed tool re-reads its own parameters before the loop below, so the tools that depend
    // on it re-read theirs after it.
    changed.CacheParamers();
    changed.UpdateParams();
    const auto& dependents = changed.GetConfluenceToolTypes();
    for (const auto& [guid, entry] : job.GetTools()) {
        if (guid == changed.GetRunTimeGuid()) {
            continue;
        }
        auto& other = *entry.second;
        // Each entry pairs a tool type with a flag that says whether tools of that type re-read
        // their parameters. With {(A, false), (B, true)} a tool of type A is left alone and one of
        // type B re-reads. The break makes the first entry for a type decide, so a tool re-reads
        // at most once in this loop.
        for (const auto& dependent : dependents) {
            if (std::get<0>(dependent) == other.GetToolType()) {
                if (std::get<1>(dependent)) {
                    other.CacheParamers();
                    other.UpdateParams();
                }
                break;
            }
        }
    }
    tools::ToolParameterShareManager::Instance().ApplyInfluence(changed.GetRunTimeGuid());
    job.UpdateToolsConfluence();
    job.UpdateToolVekOrder();
    JobUtility::UpdateJobOutputId(&job);
    UpdateStatistics();
    // Only parameter edits pass true; switching a feature or a data block leaves the core settings
    // as they are.
    if (parametersChanged) {
        setting::CoreSettingManager::Instance().UpdateSettings(scan::ScanCommonGuid::ToolsParameterChangGuid_);
    }
    UpdateProtocols();
}

// One parameter object of the request applied to the tool; false when its
// GUID is unreadable, names no parameter of the tool or the object is refused.
bool ApplyParameter(tools::Tool& tool, const Json::Value& object) {
    // Comes before the GUID lookup because the caller hands over whatever the parsed text held,
    // such as a bare string or an array element that is a number.
    if (!object.isObject()) {
        return false;
    }
    const auto [found, runTimeGuid] = parameter::Parameter::GetRunTimeGuidByJsonValue(object);
    if (!found) {
        return false;
    }
    const auto parameter = tool.GetParameterByRunTimeGuid(runTimeGuid);
    if (!parameter) {
        return false;
    }
    // JsonCpp throws when a value cannot be converted to the type asked for. Catching it here
    // turns such a value into an ordinary refusal, so the caller can still refresh the tool for
    // the parameters applied before it. Nothing is rolled back, and exceptions of other types pass
    // through.
    try {
        if (!parameter->ConvertFromJsonValue(object)) {
            return false;
        }
    } catch (const Json::Exception&) {
        return false;
    }
    parameter->SetShowNameIdentify(parameter->GetShowNameIdentify());  // drops the old display text
    return true;
}

// Picks the first source available: the running FrontendProject, then the hook, then the default
// job's own JSON text. A running FrontendProject that returns null gives an empty text and does
// not fall through to the hook. The text is also empty when there is no default job or it cannot
// be converted.
std::string CurrentJobDescription() {
    if (Running<FrontendProject>()) {
        const auto text = FrontendProject::Instance().MakeJobUpdateInfo();
        return text ? *text : std::string();
    }
    if (Hooks().make_job_update_info) {
        return Hooks().make_job_update_info();
    }
    const auto job = JobManager::Instance().GetDefaultJob();
    Json::Value value;
    if (!job || !job->ConvertToJsonValue(value)) {
        return std::string();
    }
    return utility::JsonToStdString(value);
}

const char* const kNoSuchTool = "no tool of the job has that run-time GUID";

}  // namespace

// Replaces all three members at once, so a member left empty in the argument also drops the one
// set before.
void ToolEditHooks::Set(ToolEditHooks hooks) { Hooks() = std::move(hooks); }
void ToolEditHooks::Clear() { Hooks() = ToolEditHooks(); }
const ToolEditHooks& ToolEditHooks::Current() { return Hooks(); }

// The derived commands differ here in their names and in logicStep, which is true for AddToolCmd
// and RenameToolCmd and false for the others. The group and the remaining flags are the same for
// them all.
ToolEditCmd::ToolEditCmd(std::string guid, std::string name, std::string description, bool logicStep)
    : VekCommand(std::move(guid), std::move(name), std::move(description), kToolEditGroup, true, logicStep, true,
                 false, false) {}

// Adds the job description to the command's common fields. It is empty until VekInCoreModulePost
// has run, so the reply has to be written after that step.
bool ToolEditCmd::ConvertToJsonValue(Json::Value& value) const {
    return command::reader::WriteEnvelopeAnd(*this, value, "job_serialize_string", job_serialize_string);
}

void ToolEditCmd::VekInCoreModulePre() {
    // Once the core work is marked as finished, a repeated call must not edit again; a second
    // AddToolCmd run would append a second tool.
    if (!core_work_pending) {
        return;
    }
    const auto job = JobManager::Instance().GetDefaultJob();
    if (!job) {
        return;
    }
    // A refused edit ends silently: the reply's job description shows the
    // job as it stands.
    Edit(*job);
}

void ToolEditCmd::VekInCoreModulePost() {
    if (!core_work_pending) {
        return;
    }
    // Runs before the description is taken, and after a refused edit as well, because this step
    // does not know how Edit ended. RenameToolCmd opts out through CollectsBlockData.
    if (CollectsBlockData() && Hooks().update_block_data_collect) {
        Hooks().update_block_data_collect();
    }
    // Taken after the edit and its refreshes, so the reply shows their result. Without a default
    // job the pre step does nothing, yet this line still sets the text.
    job_serialize_string = CurrentJobDescription();
}

AddToolCmd::AddToolCmd(const std::string& guid) : ToolEditCmd(guid, "AddToolCmd", "AddToolCmd!", true) {}

// Checks the keys before reading, so a request without the GUID is refused as a whole and never
// reaches Edit. The other commands here follow the same pattern with their own keys.
bool AddToolCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"add_tool_guid"})) {
        return false;
    }
    Read(value["add_tool_guid"], "add_tool_guid", add_tool_guid);
    return true;
}

std::string AddToolCmd::Edit(Job& job) {
    const auto tool = tools::ToolFactory::Instance().CreateToolFromGuid(add_tool_guid);
    if (!tool) {
        return "no tool kind has that type GUID";
    }
    // The tool is initialised and reads its parameters while it is still outside the job. An
    // unknown type GUID or a refusal by AppendTool returns before any of the refreshes in
    // AfterToolAdded.
    tool->InitTool();
    tool->CacheParamers();
    tool->UpdateParams();
    if (!job.AppendTool(tool)) {
        return "the job refused the tool";
    }
    AfterToolAdded(job, tool->GetRunTimeGuid());
    return std::string();
}

DuplicationToolCmd::DuplicationToolCmd(const std::string& guid)
    : ToolEditCmd(guid, "DuplicationToolCmd", "DuplicationToolCmd!", false) {}

bool DuplicationToolCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"tool_run_time_guid"})) {
        return false;
    }
    Read(value["tool_run_time_guid"], "tool_run_time_guid", tool_run_time_guid);
    return true;
}

std::string DuplicationToolCmd::Edit(Job& job) {
    const auto source = job.GetToolByRunTimeGuid(tool_run_time_guid);
    if (!source) {
        return kNoSuchTool;
    }
    // The copy is a new tool of the source's type, filled by CopyTo. GetGuid names the type, while
    // GetRunTimeGuid names the single tool, so the two must not be swapped here.
    const auto copy = tools::ToolFactory::Instance().CreateToolFromGuid(source->GetGuid());
    if (!copy) {
        return "no tool kind has the source's type GUID";
    }
    source->CopyTo(copy);
    copy->CacheParamers();
    copy->UpdateParams();
    if (!job.AppendTool(copy)) {
        return "the job refused the copy";
    }
    // RenameTool looks the tool up in the job by its run-time GUID, so the copy has to be appended
    // first. The suffix goes through the localisation text class: a source shown as "test tool"
    // gives "test tool Copy" when the suffix is untranslated.
    const std::string copyName = copy->GetShowName() + localization::HString(" Copy").GetValue();
    if (!job.RenameTool(copy->GetRunTimeGuid(), copyName)) {
        return "the copy could not be renamed";
    }
    AfterToolAdded(job, copy->GetRunTimeGuid());
    return std::string();
}

RemoveToolCmd::RemoveToolCmd(const std::string& guid)
    : DataCommand(guid, "RemoveToolCmd", "RemoveToolCmd!", 7) {}

bool RemoveToolCmd::ConvertToJsonValue(Json::Value& value) const {
    // The pointer may be null, since nothing in this class fills it; the reply then carries an
    // empty text under the same key.
    return command::reader::WriteEnvelopeAnd(*this, value, "job_serialize_string",
                                             job_serialize_string ? *job_serialize_string : std::string());
}

bool RemoveToolCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"tool_run_time_guid"})) {
        return false;
    }
    Read(value["tool_run_time_guid"], "tool_run_time_guid", tool_run_time_guid);
    return true;
}

RenameToolCmd::RenameToolCmd(const std::string& guid) : ToolEditCmd(guid, "RenameToolCmd", "RenameToolCmd!", true) {}

bool RenameToolCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"tool_run_time_guid", "tool_new_name"})) {
        return false;
    }
    Read(value["tool_run_time_guid"], "tool_run_time_guid", tool_run_time_guid);
    Read(value["tool_new_name"], "tool_new_name", tool_new_name);
    return true;
}

std::string RenameToolCmd::Edit(Job& job) {
    if (!job.RenameTool(tool_run_time_guid, tool_new_name)) {
        return kNoSuchTool;
    }
    // A new name leaves the run order and the output ids alone, so this refreshes less than
    // AfterToolChanged does.
    job.UpdateToolsConfluence();
    UpdateStatistics();
    UpdateProtocols();
    return std::string();
}

UpOrDownToolOrderCmd::UpOrDownToolOrderCmd(const std::string& guid)
    : ToolEditCmd(guid, "UpOrDownToolIndexCmd", "UpOrDownToolIndexCmd!", false) {}

bool UpOrDownToolOrderCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"tool_run_time_guid", "tool_up_move"})) {
        return false;
    }
    Read(value["tool_run_time_guid"], "tool_run_time_guid", tool_run_time_guid);
    Read(value["tool_up_move"], "tool_up_move", tool_up_move);
    return true;
}

std::string UpOrDownToolOrderCmd::Edit(Job& job) {
    if (!job.UpOrDownMoveToolOrder(tool_run_time_guid, tool_up_move)) {
        // The move returns false both for an unknown GUID and for a tool with no neighbour on that
        // side; the second lookup tells the two apart.
        return job.GetToolByRunTimeGuid(tool_run_time_guid) ? "the tool is already at that end" : kNoSuchTool;
    }
    // The move changes a tool's position in the list. The run order is worked out again
    // afterwards, so a consumer moved ahead of its producer still runs after it.
    job.UpdateToolsConfluence();
    job.UpdateToolVekOrder();
    UpdateProtocols();
    return std::string();
}

UpdateToolParameter::UpdateToolParameter(const std::string& guid)
    : ToolEditCmd(guid, "UpdateToolParameter", "!", false) {}

bool UpdateToolParameter::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) ||
        !CarriesAll(value, {"tool_run_time_guid", "parameter_serialize_string"})) {
        return false;
    }
    Read(value["tool_run_time_guid"], "tool_run_time_guid", tool_run_time_guid);
    Read(value["parameter_serialize_string"], "parameter_serialize_string", parameter_serialize_string);
    return true;
}

std::string UpdateToolParameter::Edit(Job& job) {
    const auto tool = job.GetToolByRunTimeGuid(tool_run_time_guid);
    if (!tool) {
        return kNoSuchTool;
    }
    Json::Value parameters;
    // The parameters arrive as JSON text inside a string of the request, so they need a parse of
    // their own. It happens before anything is applied, and unreadable text leaves the tool
    // untouched.
    if (!utility::ParseJsonText(parameter_serialize_string, parameters)) {
        return "the parameter text is no JSON";
    }
    if (parameters.isArray()) {
        // The parameters before a refused one stay applied, and the tool
        // takes them in either case.
        std::string refused;
        for (const auto& object : parameters) {
            if (!ApplyParameter(*tool, object)) {
                refused = "a parameter was refused; the ones after it were not applied";
                break;
            }
        }
        // Runs for an array in any case, even an empty one or one whose first element was refused.
        // A refused single object, handled below, returns without this refresh.
        AfterToolChanged(job, *tool, true);
        return refused;
    }
    if (!ApplyParameter(*tool, parameters)) {
        return "the parameter was refused";
    }
    AfterToolChanged(job, *tool, true);
    return std::string();
}

UpdateToolOutputFeature::UpdateToolOutputFeature(const std::string& guid)
    : ToolEditCmd(guid, "UpdateToolOutputFeature", "UpdateToolOutputFeature", false) {}

bool UpdateToolOutputFeature::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) ||
        !CarriesAll(value, {"tool_run_time_guid", "feature_run_time_guid", "feature_active"})) {
        return false;
    }
    Read(value["tool_run_time_guid"], "tool_run_time_guid", tool_run_time_guid);
    Read(value["feature_run_time_guid"], "feature_run_time_guid", feature_run_time_guid);
    Read(value["feature_active"], "feature_active", feature_active);
    return true;
}

std::string UpdateToolOutputFeature::Edit(Job& job) {
    const auto tool = job.GetToolByRunTimeGuid(tool_run_time_guid);
    if (!tool) {
        return kNoSuchTool;
    }
    const auto feature = tool->GetFeatureByRuntimeGuid(feature_run_time_guid);
    if (!feature) {
        return "the tool has no output feature with that run-time GUID";
    }
    // The feature is switched before AfterToolChanged, so the tools re-read their parameters with
    // the new state in place.
    feature->SetActive(feature_active);
    AfterToolChanged(job, *tool, false);
    return std::string();
}

UpdateToolOutputBlockData::UpdateToolOutputBlockData(const std::string& guid)
    : ToolEditCmd(guid, "UpdateToolOutputBlockData", "UpdateToolOutputBlockData", false) {}

bool UpdateToolOutputBlockData::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) ||
        !CarriesAll(value,
                    {"tool_run_time_guid", "block_data_run_time_guid", "block_data_active", "block_data_name"})) {
        return false;
    }
    Read(value["tool_run_time_guid"], "tool_run_time_guid", tool_run_time_guid);
    Read(value["block_data_run_time_guid"], "block_data_run_time_guid", block_data_run_time_guid);
    Read(value["block_data_active"], "block_data_active", block_data_active);
    Read(value["block_data_name"], "block_data_name", block_data_name);
    return true;
}

std::string UpdateToolOutputBlockData::Edit(Job& job) {
    const auto tool = job.GetToolByRunTimeGuid(tool_run_time_guid);
    if (!tool) {
        return kNoSuchTool;
    }
    const auto block = tool->GetBlockDataByRuntimeGuid(block_data_run_time_guid);
    if (!block) {
        return "the tool has no output data block with that run-time GUID";
    }
    // State and name are both written on each request. A caller that changes just one of them has
    // to send the other with its present value, since the reader insists on both keys.
    block->SetActive(block_data_active);
    block->SetName(block_data_name);
    AfterToolChanged(job, *tool, false);
    return std::string();
}

namespace {

template <class T>
void Register(command::CommandFactory& factory, const char* guid) {
    // The lambda outlives this call, so it captures its own copy of the text. The same GUID serves
    // as the registry key and as the constructor argument, and each call of the lambda makes a new
    // command.
    const std::string text = guid;
    factory.RegisterCmd(text, [text] { return std::make_shared<T>(text); });
}

}  // namespace

// The GUIDs are the contract with the senders of requests: a changed one makes the factory miss
// the requests that carry the old one. The last two commands come from the statistics area and are
// registered here with the tool edits.
void RegisterProjectCmds(command::CommandFactory& factory) {
    Register<AddToolCmd>(factory, "6124235B-1777-46D0-8B3C-7158A8E48926");
    Register<DuplicationToolCmd>(factory, "78F9F7FE-ACF7-42C0-BE87-6A218103D850");
    Register<RemoveToolCmd>(factory, "8F9911BC-1BA5-49A6-98CA-E48F9E298E8A");
    Register<RenameToolCmd>(factory, "71277508-391A-4B99-B524-7DB3E1FE4915");
    Register<UpOrDownToolOrderCmd>(factory, "86F28DD3-6D49-4840-A074-0C97DCFEDDC0");
    Register<UpdateToolParameter>(factory, "9114511D-7FB2-4076-9519-3284229B8499");
    Register<UpdateToolOutputFeature>(factory, "FA4101AE-957F-49E2-9E04-9C9016EE1D50");
    Register<UpdateToolOutputBlockData>(factory, "BBB236D3-A38F-4D69-8E9F-898DE003C2FB");
    Register<staticstics::ParameterStatusStatics>(factory, "45818BBA-A308-48C6-B1C7-4DBCA213773A");
    Register<staticstics::ResetParameterStatusStaticsCmd>(factory, "801F3603-D655-4ED9-A141-3EFD71B75B0B");
}

}  // namespace Quorvane::job
