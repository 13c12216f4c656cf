#include "Quorvane/route/control/JobSyncExchange.h"

#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/route/control/AssistInfoText.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <limits>

namespace Quorvane::route {
namespace {

const char* const kScanAllParamsSyncForAssistGuid = "7F86D48C-EA48-4CF7-8994-62E08AB0AB12";
const char* const kAssistSensorFpsGuid = "3906FEF2-00E7-4E84-9719-2794652CACF8";

}  // namespace

std::string JobSyncExchange::SendJob(const IStateNotify& generated, const std::string& correlationGuid,
                                     const SensorLayoutInfoType& layout) {
    const auto* made = dynamic_cast<const GenAssistAndMasterInfoFinishedNotify*>(&generated);
    if (made == nullptr || made->parameter_text.empty()) {
        return "the job has no settings for the assist sensors; nothing was sent, their job is kept";
    }
    auto parameters = MakeCommandAs<command::ScanAllParamsSyncForAssistCmd>(kScanAllParamsSyncForAssistGuid);
    if (!parameters) {
        return "the job cannot be handed to the assist sensors";
    }
    parameters->run_time_guid = correlationGuid;
    parameters->ret_param_serialize_string = made->parameter_text;
    const std::string text = CommandToText(*parameters);
    if (text.empty()) {
        return "the job cannot be handed to the assist sensors";
    }
    measurement_areas_.clear();
    image_sizes_.clear();
    y_offsets_.clear();
    answers_.Begin(correlationGuid, layout, true, true);
    answers_.Send(text);
    return "";
}

std::string JobSyncExchange::SendScanSpeed(const IStateNotify& adjust, const std::string& correlationGuid,
                                           const SensorLayoutInfoType& layout) {
    const auto* speed = dynamic_cast<const MultiSensorNeedAdjustFpsNotify*>(&adjust);
    if (speed == nullptr) {
        return "the job's scan speed did not come with its frame rate; the other sensors were not changed";
    }
    const auto rate = WholeFrameRate(speed->frame_rate);
    if (!rate) {
        return "the job gives no frame rate; the other sensors were not changed";
    }
    command::MasterSetTriggerDistanceCmd distance;
    distance.run_time_guid = correlationGuid;
    distance.trigger_distance = speed->trigger_distance;
    command::AssistSensorFpsCmd fps(kAssistSensorFpsGuid);
    fps.run_time_guid = correlationGuid;
    fps.fps = *rate;
    const std::string distanceText = CommandToText(distance);
    const std::string fpsText = CommandToText(fps);
    if (distanceText.empty() || fpsText.empty()) {
        return "the scan speed cannot be handed to the master and the assist sensors";
    }
    answers_.Begin(correlationGuid, layout, true, true);
    answers_.Send(distanceText);
    answers_.Send(fpsText);
    return "";
}

bool JobSyncExchange::Take(const IStateNotify& notify) {
    if (!answers_.Running()) {
        return false;
    }
    if (const auto answer = answers_.Take(notify); answer && answer->from == ControlAnswer::From::Assist) {
        const AssistInfoText::Current current = AssistInfoText::ReadCurrent(
            answer->extension.isNull() ? std::string() : utility::JsonToStdString(answer->extension));
        // Keys an answer leaves out keep what an earlier answer gave.
        if (current.measure) {
            measurement_areas_[answer->device_id] = *current.measure;
        }
        // The core settings keep image extents as signed 32-bit numbers.
        constexpr auto kLargestExtent = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
        if (current.image_size && current.image_size->first <= kLargestExtent &&
            current.image_size->second <= kLargestExtent) {
            image_sizes_[answer->device_id] = *current.image_size;
        } else if (current.image_size) {
            spdlog::warn(
                "job synchronisation: assist sensor {} reports an image size beyond range, not taken",
                answer->device_id);
        }
        if (current.y_offset) {
            y_offsets_[answer->device_id] = *current.y_offset;
        }
    }
    return EndIfComplete();
}

bool JobSyncExchange::EndIfComplete() {
    if (!answers_.Running() || !answers_.Complete()) {
        return false;
    }
    answers_.Stop();
    return true;
}

std::shared_ptr<SyncAllAssistCurInfoVekVisitor> JobSyncExchange::StoreAssistData() const {
    auto visitor = std::make_shared<SyncAllAssistCurInfoVekVisitor>();
    visitor->SetAssistSensorsInfo(measurement_areas_, image_sizes_, y_offsets_);
    return visitor;
}

}  // namespace Quorvane::route
