/*
 * Serves an SDK client's request to switch the job, as a chain of steps driven by notifications. A
 * visitor switches the job; on a system with assist sensors the new settings are then generated
 * and sent to the other sensors, whose answers are collected and given to the modules. After that
 * the modules are synchronised, and if this changes the frame rate a second exchange sends trigger
 * distance and rate around. The switch's own code is kept through all steps and answered at the
 * end, unless a step fails or times out.
 */
#include "Quorvane/route/sdk/SDKSwitchJobControl.h"

#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/JobOperations.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/JobSwitchVisitor.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>
#include <optional>

namespace Quorvane::route {
namespace {

// The first two guids head commands sent from here, the last two identify the answers to them.
// They are compared as plain text, including upper and lower case.
const char* const kScanAllParamsSyncForAssistGuid = "7F86D48C-EA48-4CF7-8994-62E08AB0AB12";
const char* const kAssistSensorFpsGuid = "3906FEF2-00E7-4E84-9719-2794652CACF8";
const char* const kMasterSettingNotifyGuid = "400C46D4-3876-4A1F-B532-A485BD47C60C";
const char* const kAssistSettingNotifyGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";

// A missing member and one of another type both give an empty string, so callers need no checks of
// their own. The value passed in must be an object or null, since jsoncpp does not allow looking
// up a key in anything else.
std::string TextMember(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    return member.isString() ? member.asString() : std::string();
}

// An image extent: a whole number from 0 to what the core settings hold.
std::optional<std::uint32_t> ImageExtent(double extent) {
    // Accepts 0 and 640.0, refuses -1, 640.5, NaN and infinity. The range is checked before the
    // cast because converting a double that does not fit the integer type is undefined.
    if (!std::isfinite(extent) || extent < 0.0 ||
        extent > static_cast<double>(std::numeric_limits<std::int32_t>::max()) ||
        std::trunc(extent) != extent) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(extent);
}

void SendCommand(const command::Command& command) {
    Json::Value value;
    command.ConvertToJsonValue(value);
    SendToOtherBackends(utility::JsonToStdString(value));
}

}  // namespace

SDKSwitchJobControl::SDKSwitchJobControl(SensorLayoutInfoType layout)
    : IStateControlForSDK(std::move(layout), false) {}

// Starts the chain and returns; the rest happens in UpdateControlLogic as the notifications come
// in. Without a usable request the control ends at once, so the client is not left waiting for a
// timeout.
void SDKSwitchJobControl::VekControlLogic() {
    const auto* request = dynamic_cast<const SwitchJobControlInfo*>(control_info.get());
    if (request == nullptr) {
        spdlog::error("SDK job switch started without its request");
        Finish(SdkResultCode::kFailed);
        return;
    }
    result_guid = request->control_guid_;
    auto visitor = std::make_shared<JobSwitchVisitor>(request->job_index_);
    // The new job's tools are set up to measure and the statistics, protocols
    // and records follow, as in the desktop program's switch; a sensor that
    // measures live goes on measuring.
    visitor->switcher_ = [](const std::string& jobGuid) {
        return JobOperations(ImportingSensor{}).Switch(jobGuid, JobOperations::PlayBack::Keep).empty();
    };
    PostVisitor(std::move(visitor));
    ArmWaitTimeout();
}

void SDKSwitchJobControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    // Once the request is finished, late answers and timeouts must not start further steps or
    // change the code.
    if (!notify || done_) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::switch_job_vek_finish_notify_) {
        const auto* finished = dynamic_cast<const SdkVisitorFinishNotify*>(notify.get());
        // The code is stored and not answered yet. Even after a failed switch the following steps
        // run, and the last one finishes with this value.
        result_code = finished != nullptr ? finished->result_code_ : SdkResultCode::kFailed;
        // The modules follow whatever the switch did.
        if (has_assist_sensors) {
            PostVisitor(std::make_shared<GenAssistAndMasterInfoVisitor>());
        } else {
            SyncModules();
        }
        ArmWaitTimeout();
    } else if (name == CommonNotifyName::gen_assist_and_master_info_finished_notify_) {
        // Each of the next handlers either starts the next wait or ends the request, so the chain
        // always has a timeout or a result behind it.
        OnParameterText(*notify);
    } else if (name == CommonNotifyName::backend_request_notify_) {
        OnOtherBackendAnswer(*notify);
    } else if (name == CommonNotifyName::need_master_and_assist_adjust_fps_notify_) {
        OnFrameRateAdjustment(*notify);
    } else if (name == CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_) {
        SyncModules();
        ArmWaitTimeout();
    } else if (name == CommonNotifyName::sync_job_info_to_all_modules_finished_notify_) {
        Finish(result_code);
    } else if (name == sdk_control_wait_timeout_notify_ && IsWaitTimeout(*notify)) {
        spdlog::error("SDK job switch: no answer in time{}", waiting_ ? " from the other sensors" : "");
        Finish(SdkResultCode::kTimedOut);
    }
}

// Runs directly after the switch on a single sensor, but on a system only after the assist
// sensors' data has reached the modules. Its end is reported by the notification that finishes the
// request.
void SDKSwitchJobControl::SyncModules() {
    // Without the layout the modules would take an empty one: the
    // reconstruction would then hand its profiles to an absent main sensor
    // and the capture loop would take no frame again.
    auto visitor = std::make_shared<SyncJobInfoToAllModulesVekVisitor>(EModuleTyp_Logic);
    visitor->has_assist_sensors = has_assist_sensors;
    visitor->SetSensorLayout(layout);
    PostVisitor(std::move(visitor));
}

void SDKSwitchJobControl::OnParameterText(const IStateNotify& notify) {
    const auto* generated = dynamic_cast<const GenAssistAndMasterInfoFinishedNotify*>(&notify);
    // Empty settings would wipe the other sensors' job.
    if (generated == nullptr || generated->parameter_text.empty()) {
        spdlog::error("SDK job switch: the job has no settings for the other sensors; nothing was sent");
        Finish(SdkResultCode::kFailed);
        return;
    }
    // Records what to do when this exchange is complete. CheckCompletion serves both exchanges and
    // tells them apart by this flag and finish_pending_, so one of them must be set before the
    // answers arrive.
    sync_assists_pending_ = true;
    StartExchange();
    command::ScanAllParamsSyncForAssistCmd parameters(kScanAllParamsSyncForAssistGuid);
    parameters.run_time_guid = control_run_time_guid;
    parameters.ret_param_serialize_string = generated->parameter_text;
    SendCommand(parameters);
}

void SDKSwitchJobControl::OnFrameRateAdjustment(const IStateNotify& notify) {
    const auto* adjust = dynamic_cast<const MultiSensorNeedAdjustFpsNotify*>(&notify);
    if (adjust == nullptr) {
        return;
    }
    // A rate of 0 would stop the other sensors' cameras: nothing is sent then.
    const auto rate = WholeFrameRate(adjust->frame_rate);
    // Refusing the rate ends the request as failed although the job itself has been switched on
    // this sensor.
    if (!rate) {
        spdlog::error(
            "SDK job switch: the new job gives no usable frame rate ({}); the other sensors keep theirs",
            adjust->frame_rate);
        Finish(SdkResultCode::kFailed);
        return;
    }
    // This exchange is the last step: once it is answered, the request ends without another
    // visitor. Both commands carry the control's run time guid, by which their answers are
    // recognised.
    finish_pending_ = true;
    StartExchange();
    command::MasterSetTriggerDistanceCmd distance;
    distance.run_time_guid = control_run_time_guid;
    distance.trigger_distance = adjust->trigger_distance;
    SendCommand(distance);
    command::AssistSensorFpsCmd fps(kAssistSensorFpsGuid);
    fps.run_time_guid = control_run_time_guid;
    fps.fps = *rate;
    SendCommand(fps);
}

// Clears the book-keeping before the commands are sent, so answers counted in the parameter
// exchange do not complete the frame rate exchange. With three assist sensors of which one is
// disabled, the map holds two entries, both false.
void SDKSwitchJobControl::StartExchange() {
    answered_.clear();
    // A disabled assist sensor does not run and never answers.
    for (const auto& [deviceId, entry] : std::get<3>(layout)) {
        if (std::get<0>(entry)) {
            answered_[deviceId] = false;
        }
    }
    waiting_ = true;
    master_expected_ = MasterExists();
    master_answered_ = false;
    ArmWaitTimeout();
}

void SDKSwitchJobControl::OnOtherBackendAnswer(const IStateNotify& notify) {
    const auto* request = dynamic_cast<const BackendRequstNotify*>(&notify);
    Json::Value value;
    if (request == nullptr || !request->request || !utility::ParseJsonText(*request->request, value) ||
        !value.isObject()) {
        return;
    }
    const std::string guid = TextMember(value, "guid");
    // Other controls' answers arrive under the same notification name. Only those that repeat this
    // control's run time guid count towards its exchange.
    const bool ours = TextMember(value, "feed_back_cmd_run_time_guid") == control_run_time_guid;
    if (guid == kMasterSettingNotifyGuid) {
        if (!ours) {
            return;
        }
        master_answered_ = true;
    } else if (guid == kAssistSettingNotifyGuid) {
        // A device that was not entered by StartExchange is ignored. A second answer from a known
        // one sets the same flag again and does not count twice.
        const auto device = answered_.find(TextMember(value, "device_id"));
        if (!ours || device == answered_.end()) {
            return;
        }
        device->second = true;
        Json::Value extension;
        // The extension is optional: if it is missing or cannot be parsed as an object, the sensor
        // still counts as having answered. Only numbers out of range end the request.
        if (utility::ParseJsonText(TextMember(value, "ext_str"), extension) && extension.isObject() &&
            !TakeAssistInfo(device->first, extension)) {
            spdlog::error(
                "SDK job switch: assist sensor {} reports a range, image size or y offset out of range",
                device->first);
            Finish(SdkResultCode::kFailed);
            return;
        }
    }
    CheckCompletion();
}

// Everything is read into local optionals first and stored only when all of it has passed. An
// answer refused for its y offset therefore leaves no range or image size behind.
bool SDKSwitchJobControl::TakeAssistInfo(const std::string& deviceId, const Json::Value& extension) {
    // Members of another type than expected are passed over; numbers out of range refuse the answer.
    std::optional<std::array<double, 8>> range;
    if (const Json::Value& measure = extension["current_measure"]; measure.isArray()) {
        range.emplace();
        // A shorter array is filled up with zeros, so three numbers give those three and five
        // zeros, and elements after the eighth are ignored. One element that is no number drops
        // the range as a whole.
        range->fill(0.0);
        for (Json::ArrayIndex i = 0; i < range->size() && i < measure.size(); ++i) {
            if (!measure[i].isNumeric()) {
                range.reset();
                break;
            }
            if (!std::isfinite(measure[i].asDouble())) {
                return false;
            }
            (*range)[i] = measure[i].asDouble();
        }
    }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    if (const Json::Value& image = extension["cur_img_size"];
        image.isObject() && image["cur_img_width"].isNumeric() && image["cur_img_height"].isNumeric()) {
        const auto width = ImageExtent(image["cur_img_width"].asDouble());
        const auto height = ImageExtent(image["cur_img_height"].asDouble());
        if (!width || !height) {
            return false;
        }
        size.emplace(*width, *height);
    }
    std::optional<double> offset;
    if (const Json::Value& y = extension["y_offset"]; y.isNumeric()) {
        if (!std::isfinite(y.asDouble())) {
            return false;
        }
        offset = y.asDouble();
    }
    if (range) {
        measure_ranges_[deviceId] = *range;
    }
    if (size) {
        image_sizes_[deviceId] = *size;
    }
    if (offset) {
        y_offsets_[deviceId] = *offset;
    }
    return true;
}

// Called after each accepted answer and returns early until every enabled assist sensor, and the
// master where one is expected, has answered.
void SDKSwitchJobControl::CheckCompletion() {
    for (const auto& [deviceId, done] : answered_) {
        if (!done) {
            return;
        }
    }
    if (waiting_ && master_expected_ && !master_answered_) {
        return;
    }
    waiting_ = false;
    if (sync_assists_pending_) {
        // The flag is cleared before the visitor is posted, so a repeated answer coming in later
        // finds nothing pending and does not post it again.
        sync_assists_pending_ = false;
        auto visitor = std::make_shared<SyncAllAssistCurInfoVekVisitor>();
        visitor->SetAssistSensorsInfo(measure_ranges_, image_sizes_, y_offsets_);
        PostVisitor(std::move(visitor));
        ArmWaitTimeout();
    }
    if (finish_pending_) {
        finish_pending_ = false;
        // Goes through the hub with the notification that also ends a plain synchronisation, so
        // both ways finish in UpdateControlLogic with the stored code of the switch.
        NotifyHub(std::make_shared<IStateNotify>(CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
    }
}

void SDKSwitchJobControl::Finish(std::uint16_t code) {
    // The first outcome wins: a timeout that meets a result already given changes nothing. The
    // flag is set before the wait is cancelled and the ending steps run, so that nothing they
    // trigger can finish the request twice.
    if (done_) {
        return;
    }
    done_ = true;
    CancelWaitTimeout();
    result_code = code;
    ToFinishControlLogic();
}

}  // namespace Quorvane::route
