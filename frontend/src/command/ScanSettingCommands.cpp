/*
 * Implements the scan-setting requests and applies their replies to the models shown in the GUI.
 * ScanSettingCommand holds the common path: ConvertToJsonValue() adds the keys of the subclass to
 * the envelope, RunLogic() runs the request, and UpdateUI() walks the "models" list of the reply
 * and finishes the command. Subclasses mostly supply a request writer and a Form with the reply
 * key, the changed mark and the walk options; a few hook in before or after the walk.
 * ScanAlignmentCmd departs from this, as it stays open over many result messages.
 * RegisterScanSettingCommands() makes the classes known to the factory.
 */
#include "command/ScanSettingCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/ReplyReader.h"
#include "common/desktop/ErrorObject.h"
#include "common/desktop/TextUtility.h"
#include "shell/ModelGuids.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <algorithm>
#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

// The reply's "profile_show_control", when there is one; the switches'
// answer is not needed: the views redraw from what they hold.
void ApplyProfileShowMember(const Json::Value& text) {
    const Json::Value* show = FindMember(text, "profile_show_control");
    if (show == nullptr) {
        return;
    }
    // The project object may be missing. The signal below is sent all the same, so the views
    // refresh from what they hold.
    if (const auto project = CommandModels::Project()) {
        project->ApplyProfileShowControl(*show);
    }
    if (auto* hub = Hub()) {
        emit hub->UpdateProfileShowControlInfo();
    }
}

}  // namespace

// The form is fixed at construction and read again when the reply is applied, so a subclass
// describes its reply here instead of overriding UpdateUI().
ScanSettingCommand::ScanSettingCommand(std::string guid, std::int32_t group, std::string name,
                                       std::string description, Form form)
    : VekCommand(std::move(guid), group, std::move(name), std::move(description)), form_(form) {
    SetNeedRunLogic(true);
    SetNetType(NET_WRITE);
}

bool ScanSettingCommand::ConvertToJsonValue(Json::Value& value) const {
    if (!VekCommand::ConvertToJsonValue(value)) {
        return false;
    }
    // The subclass writes last, on top of a complete envelope; if the envelope fails, its keys are
    // not written at all.
    WriteRequestKeys(value);
    return true;
}

void ScanSettingCommand::RunLogic() {
    // The empty callback means that nothing is taken from the reply on this step. The text is
    // parsed in UpdateUI(), where the models are changed.
    RunRequestLogic({});
}

void ScanSettingCommand::UpdateUI() {
    // The number of models applied decides whether the sender's model still has to be put back, so
    // the reply is applied first.
    ShowSenderModelAgain(ApplyModelsReply());
    FinishUI();
}

// Puts the edited model back after a refusal. It acts only if the command failed, the reply
// applied no model and a sender is known: with applied = 1 the walk has already brought fresh
// values, and a second update is not needed.
void ScanSettingCommand::ShowSenderModelAgain(std::size_t applied) {
    if (!IsFailed() || applied != 0 || sender_model_guid_.empty()) {
        return;
    }
    // The edit wrote the model's fields before it was sent; its tree still
    // holds what the sensor last answered.
    const auto models = CommandModels::ScanModels();
    const auto model = models ? models->GetParameterModelByGuid(sender_model_guid_, std::string()) : nullptr;
    if (!model) {
        return;
    }
    // Must come before the signals, since the views they reach read the model's fields.
    model->UpdateParameterToModel();
    if (auto* hub = Hub()) {
        const QString guid = QString::fromStdString(sender_model_guid_);
        emit hub->UpdateScanSetting(guid);
        emit hub->ScanSettingRefused(guid, QString::fromStdString(GetFailureText()));
    }
}

// Empty hook: a subclass overrides it for work that has to be done before the scan models change.
void ScanSettingCommand::BeforeWalk(const Json::Value& /*text*/) {}

// Empty hook for members of the reply text beside "models". It runs after the walk and after the
// changed mark.
void ScanSettingCommand::AfterWalk(const Json::Value& /*text*/) {}

// Returns how many models the walk applied. Every early exit returns 0 and skips both hooks, so
// they can rely on a parsed text with a "models" array.
std::size_t ScanSettingCommand::ApplyModelsReply() {
    // Keeps the reply text alive during the parse, even if another reply takes its place
    // meanwhile.
    const auto reply = GetReplyText();
    Json::Value root;
    if (!ParseReply(reply.get(), root)) {
        return 0;
    }
    // A reply without its key or its list says nothing to apply.
    Json::Value text;
    // The key is looked up first, so ParseTextMember() is called only for a reply that has it. The
    // member is itself JSON packed into a string, hence the second parse.
    if (FindMember(root, form_.reply_key) == nullptr ||
        !ParseTextMember(GetName(), root, form_.reply_key, text)) {
        return 0;
    }
    const Json::Value* models = FindMember(text, "models");
    if (models == nullptr) {
        return 0;
    }
    // A missing list was passed over quietly above; one of the wrong type is logged, because such
    // a reply breaks the layout.
    if (!models->isArray()) {
        LogCommandProblem(GetName(), "reply has no \"models\" array; nothing of the reply applied");
        return 0;
    }
    BeforeWalk(text);
    const std::size_t applied = WalkScanModels(GetName(), *models, form_.walk);
    // A refusal answers the unchanged models: shown again, nothing changed.
    if (form_.marks_changed && !IsFailed()) {
        MarkSensorParamChanged();
    }
    AfterWalk(text);
    return applied;
}

ParameterTextCommand::ParameterTextCommand(std::string guid, std::int32_t group, std::string name,
                                           std::string description, const char* requestKey, Form form)
    : ScanSettingCommand(std::move(guid), group, std::move(name), std::move(description), form),
      request_key_(requestKey) {}

// The parameters travel as one member under the key given to the constructor. The text is sent as
// it was set, without a check here.
void ParameterTextCommand::WriteRequestKeys(Json::Value& value) const {
    value[request_key_] = parameter_text_;
}

namespace {

// Gives the defaults declared with Form, for commands whose reply needs nothing special.
ScanSettingCommand::Form RetForm() {
    return {};
}

}  // namespace

// Request and reply use different keys: the text goes out as "parameter_serialize_string" and the
// answer is read from "ret_param_serialize_string". The false keeps the common path from marking
// the sensor parameters as changed.
ModifyScanSettingCmd::ModifyScanSettingCmd(const std::string& guid)
    : ParameterTextCommand(guid, 6, "ModifyScanSettingCmd", "ModifyScanSettingCmd",
                           "parameter_serialize_string", {"ret_param_serialize_string", false, {}}) {}

// Reads its answer from the same key it sends and is the one command here that spells out walk
// options of its own.
FilterDataCmd::FilterDataCmd(const std::string& guid)
    : ParameterTextCommand(guid, 14, "FilterDataCmd", "FilterDataCmd", "parameter_serialize_string",
                           {"parameter_serialize_string", true, {true, true, false}}) {}

ScanUniformCmd::ScanUniformCmd(const std::string& guid)
    : ScanSettingCommand(guid, 16, "ScanUniformCmd", "ScanUniformCmd",
                         {"parameter_serialize_string", true, {}}) {}

void ScanUniformCmd::WriteRequestKeys(Json::Value& value) const {
    value["uniform"] = uniform_;
}

// Replaces the common GUI step because this reply has two parts. The show setting is the condition
// for both: if it is missing or does not parse, the models in the reply are left alone too.
void ScanUniformCmd::UpdateUI() {
    std::size_t applied = 0;
    const auto reply = GetReplyText();
    Json::Value root;
    Json::Value showSetting;
    // Without the show setting the reply changes nothing.
    if (ParseReply(reply.get(), root) && FindMember(root, "show_setting_serialize_string") != nullptr &&
        ParseTextMember(GetName(), root, "show_setting_serialize_string", showSetting, false)) {
        // Applied before the models, so that what is redrawn for them already follows the new show
        // setting.
        ApplyProfileShowControl(showSetting);
        if (FindMember(root, "parameter_serialize_string") != nullptr) {
            applied = ApplyModelsReply();
        }
    }
    // Also called when nothing was applied. With applied still 0, a failed command puts the
    // sender's model back as in the common path.
    ShowSenderModelAgain(applied);
    FinishUI();
}

ScanCollectIntensityCmd::ScanCollectIntensityCmd(const std::string& guid)
    : ScanSettingCommand(guid, 17, "ScanCollectIntensityCmd", "ScanCollectIntensityCmd",
                         {"parameter_serialize_string", true, {}}) {}

void ScanCollectIntensityCmd::WriteRequestKeys(Json::Value& value) const {
    value["collect_intensity"] = collect_;
}

ScanExposureCmd::ScanExposureCmd(const std::string& guid)
    : ParameterTextCommand(guid, 20, "ScanExposureCmd", "ScanExposureCmd", "exposure_param_serialize_string",
                           RetForm()) {}

// "profile_show_control" sits beside "models" in the same text. As a hook behind the walk it is
// read only from a reply that has a model list.
void ScanExposureCmd::AfterWalk(const Json::Value& text) {
    ApplyProfileShowMember(text);
}

ScanPartMatchingCmd::ScanPartMatchingCmd(const std::string& guid)
    : ParameterTextCommand(guid, 21, "ScanPartMatchingCmd", "ScanPartMatchingCmd!",
                           "part_matching_param_serialize_string", RetForm()) {}

// Takes one more text from the reply on top of the envelope. It is kept apart from the parameter
// text that was sent, and a false from the reader fails the conversion.
bool ScanPartMatchingCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!VekCommand::ConvertFromJsonValue(value)) {
        return false;
    }
    ReplyReader reader(value, GetName());
    return reader.String("part_matching_param_serialize_string", reply_parameter_text_);
}

ScanAdvanceCmd::ScanAdvanceCmd(const std::string& guid)
    : ScanSettingCommand(guid, 22, "ScanAdvanceCmd", "ScanAdvanceCmd", RetForm()) {}

// Five integers in a row, so the compiler cannot notice a swap. Mind that the maximum width comes
// third and the minimum width last, with the selection between them.
void ScanAdvanceCmd::SetValues(std::int32_t materialType, std::int32_t spotThreshold,
                               std::int32_t spotWidthMax, std::int32_t spotSelection,
                               std::int32_t spotWidthMin) {
    material_type_ = materialType;
    spot_threshold_ = spotThreshold;
    spot_width_max_ = spotWidthMax;
    spot_selection_ = spotSelection;
    spot_width_min_ = spotWidthMin;
}

// Sends all five values each time; there is no form of the request that carries only the changed
// ones.
void ScanAdvanceCmd::WriteRequestKeys(Json::Value& value) const {
    value["material_type"] = material_type_;
    value["spot_threshold"] = spot_threshold_;
    value["spot_width_max"] = spot_width_max_;
    value["spot_selection"] = spot_selection_;
    value["spot_width_min"] = spot_width_min_;
}

ScanSolutionCmd::ScanSolutionCmd(const std::string& guid)
    : ScanSettingCommand(guid, 23, "ScanSolutionCmd", "ScanSolutionCmd",
                         {"parameter_serialize_string", true, {}}) {}

void ScanSolutionCmd::WriteRequestKeys(Json::Value& value) const {
    // The cast makes this a JSON real, even for a whole number.
    value["solution"] = static_cast<double>(solution_);
}

SubSamplingCmd::SubSamplingCmd(const std::string& guid)
    : ScanSettingCommand(guid, 24, "SubSamplingCmd", "SubSamplingCmd", RetForm()) {}

void SubSamplingCmd::WriteRequestKeys(Json::Value& value) const {
    value["sub_sampling_state"] = state_;
}

// Sends "parameter_serialize_string" but uses the default form for the reply, unlike
// FilterDataCmd, which names the same key for both directions.
ScanTriggerSourceCmd::ScanTriggerSourceCmd(const std::string& guid)
    : ParameterTextCommand(guid, 25, "ScanTriggerSourceCmd", "ScanTriggerSourceCmd",
                           "parameter_serialize_string", RetForm()) {}

ScanAlignmentCmd::ScanAlignmentCmd(const std::string& guid)
    : ParameterTextCommand(guid, 26, "ScanAlignmentCmd", "ScanAlignmentCmd", "parameter_serialize_string",
                           RetForm()) {}

// The request either cancels or starts an alignment, never both: with cancel_ set the parameter
// text is left out.
void ScanAlignmentCmd::WriteRequestKeys(Json::Value& value) const {
    if (cancel_) {
        value["cancel_moving_align_vek"] = true;
    } else {
        value["parameter_serialize_string"] = parameter_text_;
    }
}

// Runs several times during the life of one command. The first pass sends the request, later
// passes hand new result messages to the GUI step, and the pass that finds FINISHED closes the
// logic work.
void ScanAlignmentCmd::RunLogic() {
    // Nothing but the creation has happened yet, so this is the one pass that sends.
    if (GetLastStep() == CREATED) {
        RunRequestLogic({});
        return;
    }
    if (HasStep(FINISHED)) {
        FinishRunLogic();
        return;
    }
    // Every result message (progress or final) goes to the GUI step once the
    // status answer is there; the command keeps its logic work until the end.
    const auto steps = GetSteps();
    // Results are counted from the step history rather than per call, so a pass without a new
    // message starts no GUI work. If one result was handed over and the history now shows three,
    // results_handed_ becomes 3 and one GUI turn is requested. Results that arrive before the
    // status answer stay uncounted until it is there.
    const auto results = static_cast<std::size_t>(std::count(steps.begin(), steps.end(), NET_RESULT_REPLY));
    if (HasStep(NET_STATUS_REPLY) && results > results_handed_) {
        results_handed_ = results;
        SetNeedUpdateUI(true);
    }
    AppendStep(LOGIC_FINISH);
}

// Applies the reply text held at this moment. Only a final message ends the command; after any
// other one just this GUI turn is finished and the command waits for more.
void ScanAlignmentCmd::UpdateUI() {
    // The logic thread may replace the text meanwhile; the pointer taken
    // under the reply mutex stays valid.
    const auto reply = GetReplyText();
    Json::Value message;
    if (ParseReply(reply.get(), message) && ApplyMessage(message)) {
        // Both sides are closed before the notice is shown. The notice needs only message, a local
        // value that does not depend on the command's state.
        FinishRunLogic();
        FinishUI();
        ShowNotice(message);
        return;
    }
    FinishUpdateUI();
    // A message that arrived while this one was applied gets its own turn.
    if (GetReplyText() != reply) {
        SetNeedUpdateUI(true);
    }
}

// Returns true only for a message whose "is_end" is true, which tells UpdateUI() to finish the
// command. A false leaves it open.
bool ScanAlignmentCmd::ApplyMessage(const Json::Value& message) {
    ReplyReader reader(message, GetName());
    bool isEnd = false;
    // A reply without this member is no alignment result, so it is passed over without a log
    // entry.
    if (!reader.Has("is_end")) {
        return false;
    }
    if (!reader.Bool("is_end", isEnd)) {
        reader.LogProblem();
        return false;
    }
    if (!isEnd) {
        std::int32_t total = 0;
        std::int32_t current = 0;
        // Progress needs both rows. If either is absent no progress is sent, but the notice below
        // is still shown.
        if (reader.Has("total_rows") && reader.Has("cur_row")) {
            if (reader.Int32("total_rows", total) && reader.Int32("cur_row", current)) {
                if (auto* hub = Hub()) {
                    emit hub->MovingAlignmentProgress(total, current);
                }
            } else {
                reader.LogProblem();
            }
        }
        // Progress messages show their notice here; for the final one UpdateUI() does it, so no
        // message shows it twice.
        ShowNotice(message);
        return false;
    }
    // The final message ends the command in every case: the channel must not stay busy.
    Json::Value text;
    // Points into text, which therefore has to stay in scope until the walk is done.
    const Json::Value* models = nullptr;
    if (ParseTextMember(GetName(), message, "ret_param_serialize_string", text)) {
        models = FindMember(text, "models");
    }
    if (models == nullptr || !models->isArray()) {
        if (auto* hub = Hub()) {
            emit hub->ShowLogMessage(error::ErrorObject(
                2, QStringLiteral("moving alignment ended without a readable model list")));
        }
        // Nothing can be applied, yet true is returned: the sensor sends nothing further after its
        // final message, so waiting would never end.
        return true;
    }
    WalkScanModels(GetName(), *models);
    // The error comes on top of the models, which have been applied by now. It is only reported,
    // and level 0 means there is nothing to report.
    if (const Json::Value* error = FindMember(message, "error")) {
        if (!error_.ConvertFromJsonValue(*error)) {
            if (auto* hub = Hub()) {
                emit hub->ShowLogMessage(
                    error::ErrorObject(2, QStringLiteral("moving alignment ended with an unreadable error")));
            }
        } else if (error_.error_level != 0) {
            if (auto* hub = Hub()) {
                emit hub->ShowLogMessage(
                    error::ErrorObject(error_.error_level, QString::fromStdString(error_.error_msg)));
            }
        }
    }
    MarkSensorParamChanged();
    return true;
}

// Shows the optional notice of a message. A missing or unreadable record and level 0 are all
// passed over in silence.
void ScanAlignmentCmd::ShowNotice(const Json::Value& message) {
    const Json::Value* notice = FindMember(message, "align_notify_msg");
    error::ErrorMsg record;
    if (notice == nullptr || !record.ConvertFromJsonValue(*notice) || record.error_level == 0) {
        return;
    }
    if (auto* hub = Hub()) {
        emit hub->ShowLogMessage(
            error::ErrorObject(record.error_level, QString::fromStdString(record.error_msg)));
    }
}

ScanTransformCmd::ScanTransformCmd(const std::string& guid)
    : ScanSettingCommand(guid, 27, "ScanTransformCmd", "ScanTransformCmd", RetForm()) {}

void ScanTransformCmd::WriteRequestKeys(Json::Value& value) const {
    // Assigning an array first makes the member an empty list, not null, if there are no numbers.
    // The reference then appends in place.
    Json::Value& transform = value["transform"] = Json::Value(Json::arrayValue);
    for (const float number : transform_) {
        transform.append(static_cast<double>(number));
    }
}

// The false switches off the changed mark of the common path, because AfterWalk() below decides
// about it.
ScanROICmd::ScanROICmd(const std::string& guid)
    : ScanSettingCommand(guid, 33, "ScanROICmd", "ScanROICmd", {"ret_param_serialize_string", false, {}}) {}

void ScanROICmd::WriteRequestKeys(Json::Value& value) const {
    // The position in this table ties each key to its value: roi_values_[4] goes out as
    // "measurement_range_min_value". The loop runs over roi_values_, so that may hold no more than
    // the 12 entries named here, and both orders must change together.
    static constexpr const char* kKeys[12] = {
        "x_field_view_cur_value",      "x_field_view_min_value",      "x_field_view_max_value",
        "measurement_range_cur_value", "measurement_range_min_value", "measurement_range_max_value",
        "x_start_cur_value",           "x_start_min_value",           "x_start_max_value",
        "z_start_cur_value",           "z_start_min_value",           "z_start_max_value"};
    value["roi_operation_type"] = roi_operation_type_;
    Json::Value& values = value["roi_values"] = Json::Value(Json::objectValue);
    for (std::size_t i = 0; i < roi_values_.size(); ++i) {
        values[kKeys[i]] = static_cast<double>(roi_values_[i]);
    }
}

void ScanROICmd::AfterWalk(const Json::Value& text) {
    // An edit of the region still in progress keeps the job's saved state.
    const auto scanModels = CommandModels::ScanModels();
    // Asked after the walk, so the models of this reply are already in place. Only type 0 marks
    // the parameters as changed.
    if (scanModels && scanModels->GetRoiOperationType() == 0) {
        MarkSensorParamChanged();
    }
    ApplyProfileShowMember(text);
}

MulitExposureActiveIndexCmd::MulitExposureActiveIndexCmd(const std::string& guid)
    : ScanSettingCommand(guid, 37, "MulitExposureActiveIndexCmd", "MulitExposureActiveIndexCmd", RetForm()) {}

void MulitExposureActiveIndexCmd::WriteRequestKeys(Json::Value& value) const {
    value["active_index"] = active_index_;
}

ScanPointCloudGenCmd::ScanPointCloudGenCmd(const std::string& guid)
    : ParameterTextCommand(guid, 40, "ScanPointCloudGenCmd", "ScanPointCloudGenCmd!",
                           "parameter_serialize_string", RetForm()) {}

// Updates the motion calibration model, which belongs to the global models and is not covered by
// the walk over the scan models. If the models or this one are not there, the step is skipped and
// the walk goes on.
void ScanPointCloudGenCmd::BeforeWalk(const Json::Value& text) {
    const auto globalModels = CommandModels::GlobalModels();
    if (!globalModels) {
        return;
    }
    const auto model = globalModels->GetParameterModelByGuid(
        project::GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_);
    if (!model) {
        return;
    }
    const Json::Value* global = FindMember(text, "global_model");
    // Without "global_model" the model is given a null value instead of being left out of the
    // update.
    model->ConvertFromJsonValue(global != nullptr ? *global : Json::Value());
    // Follows the conversion because it carries the newly read tree over into the model's fields.
    model->UpdateParameterToModel();
}

ScanPartDetectionCmd::ScanPartDetectionCmd(const std::string& guid)
    : ParameterTextCommand(guid, 41, "ScanPartDetectionCmd", "ScanPartDetectionCmd!",
                           "parameter_serialize_string", RetForm()) {}

// Differs from its neighbours only in the request key; the answer takes the default form.
ScanHDRCmd::ScanHDRCmd(const std::string& guid)
    : ParameterTextCommand(guid, 50, "ScanHDRCmd", "ScanHDRCmd!", "hdr_param_serialize_string", RetForm()) {}

// Registers a creator for each command class. The GUID appears twice on purpose: once as the key
// the factory looks up and once for the constructor, so the command carries the GUID it was found
// by. A new class needs its own entry here, with the same GUID in both places.
void RegisterScanSettingCommands(CommandFactory& factory) {
    factory.RegisterCmd(ModifyScanSettingCmd::kGuid,
                        CommandFactory::MakeCreator<ModifyScanSettingCmd>(ModifyScanSettingCmd::kGuid));
    factory.RegisterCmd(FilterDataCmd::kGuid,
                        CommandFactory::MakeCreator<FilterDataCmd>(FilterDataCmd::kGuid));
    factory.RegisterCmd(ScanUniformCmd::kGuid,
                        CommandFactory::MakeCreator<ScanUniformCmd>(ScanUniformCmd::kGuid));
    factory.RegisterCmd(ScanCollectIntensityCmd::kGuid,
                        CommandFactory::MakeCreator<ScanCollectIntensityCmd>(ScanCollectIntensityCmd::kGuid));
    factory.RegisterCmd(ScanExposureCmd::kGuid,
                        CommandFactory::MakeCreator<ScanExposureCmd>(ScanExposureCmd::kGuid));
    factory.RegisterCmd(ScanPartMatchingCmd::kGuid,
                        CommandFactory::MakeCreator<ScanPartMatchingCmd>(ScanPartMatchingCmd::kGuid));
    factory.RegisterCmd(ScanAdvanceCmd::kGuid,
                        CommandFactory::MakeCreator<ScanAdvanceCmd>(ScanAdvanceCmd::kGuid));
    factory.RegisterCmd(ScanSolutionCmd::kGuid,
                        CommandFactory::MakeCreator<ScanSolutionCmd>(ScanSolutionCmd::kGuid));
    factory.RegisterCmd(SubSamplingCmd::kGuid,
                        CommandFactory::MakeCreator<SubSamplingCmd>(SubSamplingCmd::kGuid));
    factory.RegisterCmd(ScanTriggerSourceCmd::kGuid,
                        CommandFactory::MakeCreator<ScanTriggerSourceCmd>(ScanTriggerSourceCmd::kGuid));
    factory.RegisterCmd(ScanAlignmentCmd::kGuid,
                        CommandFactory::MakeCreator<ScanAlignmentCmd>(ScanAlignmentCmd::kGuid));
    factory.RegisterCmd(ScanTransformCmd::kGuid,
                        CommandFactory::MakeCreator<ScanTransformCmd>(ScanTransformCmd::kGuid));
    factory.RegisterCmd(ScanROICmd::kGuid, CommandFactory::MakeCreator<ScanROICmd>(ScanROICmd::kGuid));
    factory.RegisterCmd(
        MulitExposureActiveIndexCmd::kGuid,
        CommandFactory::MakeCreator<MulitExposureActiveIndexCmd>(MulitExposureActiveIndexCmd::kGuid));
    factory.RegisterCmd(ScanPointCloudGenCmd::kGuid,
                        CommandFactory::MakeCreator<ScanPointCloudGenCmd>(ScanPointCloudGenCmd::kGuid));
    factory.RegisterCmd(ScanPartDetectionCmd::kGuid,
                        CommandFactory::MakeCreator<ScanPartDetectionCmd>(ScanPartDetectionCmd::kGuid));
    factory.RegisterCmd(ScanHDRCmd::kGuid, CommandFactory::MakeCreator<ScanHDRCmd>(ScanHDRCmd::kGuid));
}

}  // namespace Quorvane::command
