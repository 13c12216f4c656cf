/*
 * Turns published tool results into updates of the GUI. RunLogic parses the message and hands it
 * to the concrete command's ReadPublication, which stores what it can use in members; UpdateUI
 * later passes these members to the models or emits them through the signal hub. The members are
 * thus the only link between the two steps, and a message that cannot be read leaves them at their
 * initial values. Each UpdateUI ends with FinishUI, whether or not there was something to show.
 */
#include "command/ToolResultCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/PrimitiveObject.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include "command/DisplayBatchTextReader.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Quorvane::command {

using namespace CommandObjectType;

ToolResultCmd::ToolResultCmd(const std::string& guid, const char* name) : VekCommand(guid, 7, name, name) {
    SetNeedRunLogic(true);
    SetNetType(NET_READ);
}

// The step history decides among three cases: a command just created sends its request, one that
// went on without a NET_SUB step closes its logic unread, and one with that step reads its
// publication. CREATED must be tested first, since a fresh command has no NET_SUB step either and
// would be closed without being sent.
void ToolResultCmd::RunLogic() {
    if (GetLastStep() == CREATED) {
        RunRequestLogic(nullptr);
        return;
    }
    if (!HasStep(NET_SUB)) {
        AppendStep(LOGIC_FINISH);
        return;
    }
    RunPublicationLogic([this](const std::string& text) {
        Json::Value publication;
        // On text that does not parse, ReadPublication is not called.
        if (ParseReply(&text, publication)) {
            ReadPublication(publication);
        }
    });
}

// The key is kept as a bare pointer, not copied, so it must outlive the command; the constructors
// below pass string literals.
ToolBatchTextCmd::ToolBatchTextCmd(const std::string& guid, const char* name, const char* batchKey)
    : ToolResultCmd(guid, name), batch_key_(batchKey) {}

bool ToolBatchTextCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!VekCommand::ConvertToJsonValue(value)) {
        return false;
    }
    // Without an active tool the key is left out altogether, not sent as empty text.
    if (!active_tool_.empty()) {
        value["active_tool_run_time_guid"] = active_tool_;
    }
    return true;
}

// The batch stays text here; what it contains is first looked at in the GUI step. A refused value
// is logged and the command carries on with an empty batch.
void ToolBatchTextCmd::ReadPublication(const Json::Value& publication) {
    ReplyReader reader(publication, GetName());
    if (!reader.OptString(batch_key_, batch_text_)) {
        reader.LogProblem();
    }
}

ToolRealOutputFeatureCmd::ToolRealOutputFeatureCmd(const std::string& guid)
    : ToolBatchTextCmd(guid, "ToolRealOutputFeatureCmd", "output_feature_batch") {}

void ToolRealOutputFeatureCmd::UpdateUI() {
    const auto mapping = CommandModels::FeatureMapping();
    if (!batch_text_.empty() && mapping) {
        // The values go into the mapping before the signal, so that its receivers find the new
        // ones. Without a hub the mapping is still updated; without a mapping there is no signal.
        mapping->UpdateRealFeatureValues(batch_text_);
        if (auto* hub = Hub()) {
            emit hub->UpdateToolFeatureRealInfo(true);
        }
    }
    FinishUI();
}

ToolRealOutputParameterCmd::ToolRealOutputParameterCmd(const std::string& guid)
    : ToolBatchTextCmd(guid, "ToolPrimitivesCmd", "output_parameter_batch") {}

void ToolRealOutputParameterCmd::UpdateUI() {
    const auto editors = CommandModels::ParameterEditors();
    if (!batch_text_.empty() && editors) {
        // The flag has to be tested before the pointer is used. Text that fails to parse, or holds
        // something other than an array, changes no editor.
        const auto [ok, parsed] = utility::StdStringToJson(batch_text_);
        if (ok && parsed->isArray()) {
            for (const Json::Value& element : *parsed) {
                // An element without a text GUID is passed over and the rest still apply: if the
                // second of three has a number there, the first and third reach the editors. The
                // editor gets the whole element, not just a value.
                const Json::Value* runTimeGuid = FindMember(element, "run_time_guid");
                if (runTimeGuid != nullptr && runTimeGuid->isString()) {
                    editors->ApplyRealTimeParameter(runTimeGuid->asString(), element);
                }
            }
        }
    }
    FinishUI();
}

ToolRealTimePrimitive::ToolRealTimePrimitive(const std::string& guid)
    : ToolResultCmd(guid, "ToolPrimitivesCmd") {}

ToolRealTimePrimitive::~ToolRealTimePrimitive() = default;

bool ToolRealTimePrimitive::ConvertToJsonValue(Json::Value& value) const {
    if (!VekCommand::ConvertToJsonValue(value)) {
        return false;
    }
    // The request names the tool under "tool_guid", while the publication names it under
    // "tool_run_time_guid".
    if (!tool_run_time_guid_.empty()) {
        value["tool_guid"] = tool_run_time_guid_;
    }
    return true;
}

void ToolRealTimePrimitive::ReadPublication(const Json::Value& publication) {
    ReplyReader reader(publication, GetName());
    // Held locally until the batch has been read, so that the GUID and batch members are set
    // together or not at all.
    std::string toolGuid;
    if (!reader.OptString("primitive_batch", batch_text_) ||
        !reader.OptString("tool_run_time_guid", toolGuid)) {
        reader.LogProblem();
        return;
    }
    // "null": the tool drew nothing this frame.
    if (batch_text_.empty() || batch_text_ == "null" || !publication.isMember("tool_run_time_guid")) {
        // Leaves the batch unset, which makes the GUI step clear the primitives.
        return;
    }
    // A batch can carry a cloud of a hundred thousand points.
    std::shared_ptr<primitive::PrimitiveBatch> batch;
    if (!DisplayBatchTextReader::Read(GetName(), batch_text_, batch)) {
        return;
    }
    tool_run_time_guid_ = toolGuid;
    batch_ = std::move(batch);
}

// A missing batch and an empty one differ: the first sends the clear signal, which names no tool,
// the second an update with no primitives under the given GUID.
void EmitToolPrimitives(const std::shared_ptr<primitive::PrimitiveBatch>& batch,
                        const std::string& toolRunTimeGuid) {
    auto* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    if (!batch) {
        emit hub->ClearToolPrimitives();
        return;
    }
    primitive::PrimitiveObject object;
    const auto& primitives = batch->GetPrimitives();
    // Copies shared pointers, not the primitives, so a large cloud is not duplicated and stays
    // alive after the batch is gone.
    object.primitives = QVector<std::shared_ptr<primitive::Primitive>>(primitives.begin(), primitives.end());
    object.id = QString::fromStdString(toolRunTimeGuid);
    emit hub->UpdateToolPrimitivs(object);
}

void ToolRealTimePrimitive::UpdateUI() {
    // Called even if nothing was read, so a frame in which the tool drew nothing removes what the
    // last one showed.
    EmitToolPrimitives(batch_, tool_run_time_guid_);
    FinishUI();
}

ToolsRealtimeVekResultState::ToolsRealtimeVekResultState(const std::string& guid)
    : ToolResultCmd(guid, "ToolsRealtimeVekResultStateCmd") {}

// A missing list is accepted silently and a list of the wrong type is logged. A bad element costs
// only itself; the others are kept in their order, with repeated GUIDs as separate entries.
void ToolsRealtimeVekResultState::ReadPublication(const Json::Value& publication) {
    const Json::Value* list = FindMember(publication, "vek_result_state");
    if (list == nullptr) {
        return;
    }
    if (!list->isArray()) {
        LogCommandProblem(GetName(), "\"vek_result_state\" is no array; nothing read");
        return;
    }
    for (const Json::Value& element : *list) {
        const Json::Value* guid = FindMember(element, "run_time_guid");
        const Json::Value* value = FindMember(element, "value");
        // JsonCpp's isInt tests the value as well as the type: 2.0 passes, while 2.5 and
        // 3000000000 are skipped. This makes the asInt below valid.
        if (guid == nullptr || value == nullptr || !guid->isString() || !value->isInt()) {
            LogCommandProblem(GetName(),
                              "a result state without a text \"run_time_guid\" and an integer "
                              "\"value\" is skipped");
            continue;
        }
        // Widened with its sign: -1 reads as the largest count.
        states_.emplace_back(guid->asString(),
                             static_cast<std::size_t>(static_cast<std::int64_t>(value->asInt())));
    }
}

void ToolsRealtimeVekResultState::UpdateUI() {
    // No signal is sent for an empty list, so receivers are not told to replace their states with
    // nothing.
    if (!states_.empty()) {
        if (auto* hub = Hub()) {
            emit hub->UpdateToolsResultState(states_);
        }
    }
    FinishUI();
}

// Each GUID is given twice, as the key and as the creator's argument, so a command carries the
// GUID under which it was looked up. The two must stay equal.
void RegisterToolResultCommands(CommandFactory& factory) {
    factory.RegisterCmd(ToolRealTimePrimitive::kGuid,
                        CommandFactory::MakeCreator<ToolRealTimePrimitive>(ToolRealTimePrimitive::kGuid));
    factory.RegisterCmd(
        ToolRealOutputFeatureCmd::kGuid,
        CommandFactory::MakeCreator<ToolRealOutputFeatureCmd>(ToolRealOutputFeatureCmd::kGuid));
    factory.RegisterCmd(
        ToolRealOutputParameterCmd::kGuid,
        CommandFactory::MakeCreator<ToolRealOutputParameterCmd>(ToolRealOutputParameterCmd::kGuid));
    factory.RegisterCmd(
        ToolsRealtimeVekResultState::kGuid,
        CommandFactory::MakeCreator<ToolsRealtimeVekResultState>(ToolsRealtimeVekResultState::kGuid));
}

}  // namespace Quorvane::command
