/*
 * Turns messages published by the sensor into signals on the GUI hub. The logic step comes first
 * and waits for NET_SUB to be among the command's steps; UpdateUI then parses the message, emits
 * at most one signal and closes the command. The parameter statistics differ in one point: their
 * text is taken out of the message during the logic step and kept in a member for UpdateUI.
 * Messages that can't be read are not shown, yet the command still finishes. The statistics reset
 * is an ordinary request with a result, and the function at the end makes the commands known to
 * the factory.
 */
#include "command/StatusCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "command/SystemRealTimeInfo.h"
#include "command/StatusStaticsObject.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

// The counters a pipeline publication must hold (the other seven read as 0).
const char* const kRequiredCounters[] = {
    "profile_call_back_trigger",
    "profile_reconstruction_trigger_drop",
    "profile_reconstruction_trigger",
    "profile_measure_drop_trigger",
    "profile_measure_trigger",
    "point_cloud_enq_job_trigger",
    "point_cloud_enq_job_drop_trigger",
    "profile_call_back_drop",
    "camera_strip_drop",
    "point_cloud_gen_trigger_drop",
    "ethernet_protocol_output_result_input_queue",
    "ethernet_protocol_output_result_drop_input_queue",
    "digital1_output_result_input_queue",
    "digital1_output_result_drop_input_queue",
    "digital2_output_result_input_queue",
    "digital2_output_result_drop_input_queue",
    "sdk_real_time_send_success_count",
    "sdk_real_time_send_dropp_count",
};

}  // namespace

// The one name serves for both name arguments of VekCommand. Derived classes supply guid, group
// and name, so the settings below hold for each publication command.
StatusPublicationCmd::StatusPublicationCmd(const std::string& guid, std::int32_t group, const char* name)
    : VekCommand(guid, group, name, name) {
    // The logic step has to run for a publication too, since RunLogic is where the command gets
    // from its message to the GUI step.
    SetNeedRunLogic(true);
    SetNetType(NET_READ);
}

// Both conversions report false because there is no request body to write and no member to fill:
// the derived UpdateUI reads the message itself through Publication. A subclass that needs a body
// overrides this, as ParameterStatusStaticsCmd does.
bool StatusPublicationCmd::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool StatusPublicationCmd::ConvertFromJsonValue(const Json::Value& /*value*/) {
    return false;
}

// Without NET_SUB in the step list no published message has come in yet, so the pass just closes
// with LOGIC_FINISH. With it, the publication logic runs.
void StatusPublicationCmd::RunLogic() {
    if (!HasStep(NET_SUB)) {
        AppendStep(LOGIC_FINISH);
        return;
    }
    // The null callback means that nothing is extracted at this point; UpdateUI parses the message
    // later.
    RunPublicationLogic(nullptr);
}

// The local keeps hold of the reply text while ParseReply works on the bare pointer. Callers must
// test the return value before they use root.
bool StatusPublicationCmd::Publication(Json::Value& root) const {
    const auto reply = GetReplyText();
    return ParseReply(reply.get(), root);
}

ScanSystemStatusCmd::ScanSystemStatusCmd(const std::string& guid)
    : StatusPublicationCmd(guid, 28, "ScanSystemStatusCmd") {}

// Shows the figures all or nothing: one that can't be read withholds the whole update and is
// logged instead. FinishUI stands outside the condition, so the command also ends when nothing was
// shown.
void ScanSystemStatusCmd::UpdateUI() {
    Json::Value root;
    // The sensor_temperature key marks a usable message. It must be present but may be null,
    // because isMember is also true for a null member. Without the key nothing is shown or logged.
    if (Publication(root) && root.isMember("sensor_temperature")) {
        SystemRealTimeInfo info;
        ReplyReader reader(root, GetName());
        // Each row ties a message key to the field it fills, so a new float figure needs just one
        // more row. The keys must match the message letter for letter, including the spelling
        // "dowm".
        const struct {
            const char* key;
            float* field;
        } floats[] = {{"cpu_usage", &info.cpu_usage},
                      {"memory_usage", &info.memory_usage},
                      {"sensor_temperature", &info.sensor_temperature},
                      {"storage_used", &info.storage_used},
                      {"storage_all", &info.storage_all},
                      {"net_up_current", &info.net_up_current},
                      {"net_up_avg", &info.net_up_avg},
                      {"net_up_max_speed", &info.net_up_max_speed},
                      {"net_up_total", &info.net_up_total},
                      {"net_dowm_current", &info.net_dowm_current},
                      {"net_dowm_avg", &info.net_dowm_avg},
                      {"net_dowm_max_speed", &info.net_dowm_max_speed},
                      {"net_dowm_total", &info.net_dowm_total}};
        const struct {
            const char* key;
            std::uint64_t* field;
        } counts[] = {{"up_time", &info.up_time},
                      {"net_up_error_total", &info.net_up_error_total},
                      {"net_up_drop_total", &info.net_up_drop_total},
                      {"net_down_error_total", &info.net_down_error_total},
                      {"net_down_drop_total", &info.net_down_drop_total}};
        // The reads are chained with &&, so the first failure skips the later ones and reaches
        // LogProblem below.
        bool ok = reader.OptString("camera_sdk_version", info.camera_sdk_version) &&
                  reader.OptString("main_program_version", info.main_program_version);
        // A figure the backend has not got comes as null (an emulator has no head
        // temperature); the JSON conversion reads it as 0, like an absent one.
        for (const auto& entry : floats) {
            // isMember has to come first: operator[] on a non-const Json::Value inserts a null
            // member for a missing key, which would change root and make an absent figure look
            // like a null one.
            if (root.isMember(entry.key) && root[entry.key].isNull()) {
                *entry.field = 0;
                continue;
            }
            ok = ok && reader.OptFloat(entry.key, *entry.field);
        }
        for (const auto& entry : counts) {
            if (root.isMember(entry.key) && root[entry.key].isNull()) {
                *entry.field = 0;
                continue;
            }
            ok = ok && reader.OptUInt64(entry.key, *entry.field);
        }
        // The two usages are scaled only after all reads succeeded: a received 0.25 is handed on
        // as 25. The other figures go out as received.
        if (ok) {
            info.cpu_usage *= 100;
            info.memory_usage *= 100;
            // Without a hub the figures are dropped and the command still finishes normally.
            if (auto* hub = Hub()) {
                emit hub->UpdateSystemRealTimeInfo(info);
            }
        } else {
            reader.LogProblem();
        }
    }
    FinishUI();
}

TrackStatisCmd::TrackStatisCmd(const std::string& guid) : StatusPublicationCmd(guid, 28, "TrackStatisCmd") {}

// Demands the 18 required counters before it reads anything, so a message lacking one of them
// shows nothing. The values may be zero; only the presence of the keys is tested here.
void TrackStatisCmd::UpdateUI() {
    Json::Value root;
    if (Publication(root) && std::all_of(std::begin(kRequiredCounters), std::end(kRequiredCounters),
                                         [&root](const char* key) { return root.isMember(key); })) {
        auto info = std::make_shared<staticstics::TraceStatusInfo>();
        ReplyReader reader(root, GetName());
        bool ok = true;
        // Index i links key and slot: kKeys[2] is "camera_strip_drop", so its value lands in
        // counters[2]. The loop stops at the first counter that can't be read, and the partly
        // filled record is then discarded.
        for (std::size_t i = 0; i < staticstics::TraceStatusInfo::kCounterCount && ok; ++i) {
            ok = reader.OptUInt64(staticstics::TraceStatusInfo::kKeys[i], info->counters[i]);
        }
        if (!ok) {
            reader.LogProblem();
        } else if (auto* hub = Hub()) {
            // The carrier shares this record with its receivers instead of copying it, so it must
            // not be written to after the emit.
            emit hub->UpdateTrackStatisRealTimeInfo(staticstics::TrackStaticsObject(info));
        }
    }
    FinishUI();
}

SdkServerStatisCmd::SdkServerStatisCmd(const std::string& guid)
    : StatusPublicationCmd(guid, 45, "SdkServerStatisCmd") {}

// Collects the client addresses of three lists into the member sets. A set keeps one entry per
// address, so a client listed twice under the same key is reported once.
void SdkServerStatisCmd::UpdateUI() {
    Json::Value root;
    if (Publication(root)) {
        // sets and keys run in parallel: position i in one belongs to position i in the other, and
        // the loop bound of 3 must change along with them.
        std::set<std::string>* sets[] = {&control_clients_, &data_clients_, &notify_clients_};
        const char* keys[] = {"control_clients", "data_clients", "notify_clients"};
        bool ok = true;
        for (std::size_t i = 0; i < 3 && ok; ++i) {
            const Json::Value* list = FindMember(root, keys[i]);
            // A missing list is no error; its set just gains nothing and the other lists are still
            // read.
            if (list == nullptr) {
                continue;
            }
            if (!list->isArray()) {
                ok = false;
                break;
            }
            for (const Json::Value& element : *list) {
                // An element without "ip_port" stands for the empty text.
                const Json::Value* address = FindMember(element, "ip_port");
                if (address != nullptr && !address->isString()) {
                    // The break leaves only the inner loop; ok being false then ends the outer
                    // one. Addresses inserted before that stay in the sets, but the signal is not
                    // emitted.
                    ok = false;
                    break;
                }
                sets[i]->insert(address != nullptr ? address->asString() : std::string());
            }
        }
        if (!ok) {
            LogCommandProblem(GetName(), "a client list is not an array of texts; nothing shown");
        } else if (auto* hub = Hub()) {
            emit hub->SdkServiceConnClients(control_clients_, data_clients_, notify_clients_);
        }
    }
    FinishUpdateUI();
    AppendStep(FINISHED);
}

ParameterStatusStaticsCmd::ParameterStatusStaticsCmd(const std::string& guid)
    : StatusPublicationCmd(guid, 8, "ParameterStatusStaticsCmd") {}

// Goes past the base class, which refuses to write a body, straight to the VekCommand version.
bool ParameterStatusStaticsCmd::ConvertToJsonValue(Json::Value& value) const {
    return VekCommand::ConvertToJsonValue(value);
}

// Same gate as in the base class, but with a callback that saves the statistics text in
// status_text_ for UpdateUI.
void ParameterStatusStaticsCmd::RunLogic() {
    if (!HasStep(NET_SUB)) {
        AppendStep(LOGIC_FINISH);
        return;
    }
    RunPublicationLogic([this](const std::string& text) {
        Json::Value root;
        // An unreadable message leaves status_text_ as it was; if that is empty, UpdateUI shows
        // nothing.
        if (!ParseReply(&text, root)) {
            return;
        }
        ReplyReader reader(root, GetName());
        if (!reader.OptString("status_string", status_text_)) {
            reader.LogProblem();
        }
    });
}

// The statistics are JSON inside JSON: status_string is itself a text that has to be parsed a
// second time. An empty text, a failed parse or a refused conversion shows nothing, and the
// command finishes all the same.
void ParameterStatusStaticsCmd::UpdateUI() {
    if (!status_text_.empty()) {
        const auto [ok, parsed] = utility::StdStringToJson(status_text_);
        auto info = std::make_shared<staticstics::ToolsStatusInfo>();
        // ok is tested first because parsed may be dereferenced only after a successful parse.
        if (ok && info->ConvertFromJsonValue(*parsed)) {
            if (auto* hub = Hub()) {
                emit hub->UpdateStatusSatics(staticstics::StatusStaticsObject(info));
            }
        }
    }
    FinishUI();
}

ResetParameterStatusStaticsCmd::ResetParameterStatusStaticsCmd(const std::string& guid)
    : ResultReadingCommand(guid, 19, "ResetParameterStatusStaticsCmd", "ResetParameterStatusStaticsCmd") {}

// The sensor refuses a reset without this key (it answers with it empty).
void ResetParameterStatusStaticsCmd::WriteRequestKeys(Json::Value& value) const {
    value["parameter_serialize_string"] = "";
}

// Nothing of the result is displayed here; the GUI step only closes the command.
void ResetParameterStatusStaticsCmd::UpdateUI() {
    FinishUI();
}

// Pairs each class with its own kGuid, given once as the factory's key and once to the creator.
// The two must agree, or a command would be made under a guid it is not registered for.
void RegisterStatusCommands(CommandFactory& factory) {
    factory.RegisterCmd(ScanSystemStatusCmd::kGuid,
                        CommandFactory::MakeCreator<ScanSystemStatusCmd>(ScanSystemStatusCmd::kGuid));
    factory.RegisterCmd(TrackStatisCmd::kGuid,
                        CommandFactory::MakeCreator<TrackStatisCmd>(TrackStatisCmd::kGuid));
    factory.RegisterCmd(SdkServerStatisCmd::kGuid,
                        CommandFactory::MakeCreator<SdkServerStatisCmd>(SdkServerStatisCmd::kGuid));
    factory.RegisterCmd(
        ParameterStatusStaticsCmd::kGuid,
        CommandFactory::MakeCreator<ParameterStatusStaticsCmd>(ParameterStatusStaticsCmd::kGuid));
    factory.RegisterCmd(
        ResetParameterStatusStaticsCmd::kGuid,
        CommandFactory::MakeCreator<ResetParameterStatusStaticsCmd>(ResetParameterStatusStaticsCmd::kGuid));
}

}  // namespace Quorvane::command
