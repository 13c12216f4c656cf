/*
 * Carries one region of interest change through the local modules and, when there are assist
 * sensors, through them and the master as well. Start posts a visitor for the first pass, and from
 * then on Update moves the work along as notifies arrive. A first pass either ends with a report
 * or asks for the assist sensors; their answers are collected and handed to a second visitor,
 * which ends with a report or asks for a frame rate exchange. The phase decides which notifies
 * count, so it has to be set with each wait. Fail and Finish return it to idle and tell the host
 * the outcome.
 */
#include "Quorvane/route/geometry/ScanRoiExchange.h"

#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/CommonControlBase.h"
#include "Quorvane/route/control/GeometryVisitorSteps.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::route {
namespace {

const char* const kScanRoiForAssistGuid = "4D617C6B-FC30-4E7C-A20A-791C71106308";
const char* const kRoiAssistSensorFpsGuid = "3906FEF2-00E7-4E84-9719-2794652CACF8";

// A whole number within 0 and the largest 32-bit signed value.
std::optional<std::int32_t> ImageExtent(const Json::Value& value) {
    // A missing key reads as a null value, which is not numeric, so an absent width or height ends
    // here too.
    if (!value.isNumeric()) {
        return std::nullopt;
    }
    const double number = value.asDouble();
    // The negated comparison also catches NaN, for which every ordering test is false. The range
    // test has to come before the cast, since converting a double outside the target range is
    // undefined. A value of 640.0 passes and gives 640, while 640.5 differs from its floor of 640
    // and is refused.
    if (!(number >= 0.0) || number > static_cast<double>(std::numeric_limits<std::int32_t>::max()) ||
        number != std::floor(number)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace

// All or nothing: one value of the wrong kind gives an empty optional, so a caller does not see a
// half-filled result.
std::optional<RoiAssistResult> RoiAssistResult::Read(const Json::Value& extension) {
    namespace Keys = AssistAnswerKeys;
    // Looking up a key is valid for a JSON object but not for a number, string or array, so the
    // kind is checked first.
    if (!extension.isObject()) {
        return std::nullopt;
    }
    const Json::Value& measure = extension[Keys::kCurrentMeasure];
    const Json::Value& size = extension[Keys::kCurImgSize];
    const Json::Value& offset = extension[Keys::kSensorsYOffset];
    if (!measure.isArray() || !size.isObject() || !offset.isNumeric() || !std::isfinite(offset.asDouble())) {
        return std::nullopt;
    }
    RoiAssistResult result;
    // The shorter length bounds the loop, so a longer answer cannot write past the fixed array;
    // its surplus values are ignored.
    const Json::ArrayIndex count =
        std::min<Json::ArrayIndex>(measure.size(), static_cast<Json::ArrayIndex>(result.measure.size()));
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if (!measure[i].isNumeric() || !std::isfinite(measure[i].asDouble())) {
            return std::nullopt;
        }
        result.measure[i] = measure[i].asDouble();
    }
    const auto width = ImageExtent(size[Keys::kCurImgWidth]);
    const auto height = ImageExtent(size[Keys::kCurImgHeight]);
    if (!width || !height) {
        return std::nullopt;
    }
    result.image_size = {*width, *height};
    result.y_offset = offset.asDouble();
    return result;
}

// Writes the form that Read takes apart, under the same keys, so the two must change together.
// Width and height should stay at or below 2147483647, because Read refuses anything larger.
std::string RoiAssistResult::Write(const setting::MeasurementAreaSetting& measure, std::uint32_t width,
                                   std::uint32_t height, double yOffset) {
    namespace Keys = AssistAnswerKeys;
    Json::Value result(Json::objectValue);
    Json::Value& values = result[Keys::kCurrentMeasure] = Json::Value(Json::arrayValue);
    for (double value : measure) {
        values.append(value);
    }
    result[Keys::kCurImgSize][Keys::kCurImgWidth] = width;
    result[Keys::kCurImgSize][Keys::kCurImgHeight] = height;
    result[Keys::kSensorsYOffset] = yOffset;
    return utility::JsonToStdString(result);
}

// Answers and results of an earlier exchange are dropped first, so they cannot mix with this one.
// The region goes to the visitors of both passes, while the requested values are kept for the
// command to the assist sensors.
void ScanRoiExchange::Start(const std::string& controlId, const SensorLayoutInfoType& layout,
                            bool hasAssistSensors, std::int32_t operation, const RoiRegion& region,
                            const command::RoiValues& requested) {
    control_id_ = controlId;
    layout_ = layout;
    has_assist_sensors_ = hasAssistSensors;
    operation_ = operation;
    region_ = region;
    requested_ = requested;
    assist_results_.clear();
    answers_.Stop();
    PostVisitor(
        std::make_shared<ScanRoiControlVisitor>(control_id_, has_assist_sensors_, operation_, region_));
    AwaitReport(Phase::FirstPass);
}

// Returns true when the name of the notify belongs to this exchange, even if it was ignored
// because of its phase or control id; false leaves it to the caller.
bool ScanRoiExchange::Update(const IStateNotify& notify) {
    const std::string& name = notify.GetNotifyName();
    if (name == CommonNotifyName::scan_roi_control_vek_finish_notify_) {
        OnRegionDone(notify);
    } else if (name == roi_need_assist_process_notify_) {
        const auto* need = dynamic_cast<const RoiNeedAssistProcessNotify*>(&notify);
        if (need != nullptr && need->control_id == control_id_ && has_assist_sensors_ &&
            phase_ == Phase::FirstPass) {
            StartRegionExchange(*need);
        }
    } else if (name == CommonNotifyName::need_master_and_assist_adjust_fps_notify_) {
        if (has_assist_sensors_ && phase_ == Phase::SecondPass) {
            StartFrameRateExchange(notify);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        OnAnswer(notify);
    } else {
        return false;
    }
    return true;
}

void ScanRoiExchange::OnRegionDone(const IStateNotify& notify) {
    const auto* done = dynamic_cast<const ScanRoiControlNotify*>(&notify);
    // Reports of another control are ignored, and so are those arriving while answers are awaited
    // or after the work ended. Otherwise a late report could finish the wrong step.
    if (done == nullptr || done->control_id != control_id_ ||
        (phase_ != Phase::FirstPass && phase_ != Phase::SecondPass)) {
        return;
    }
    // A failure text takes precedence over the refusal code. Code 0 without a failure means the
    // region was applied.
    if (!done->failure.empty()) {
        Fail(done->failure);
        return;
    }
    Finish(done->refusal_code);
}

void ScanRoiExchange::StartRegionExchange(const RoiNeedAssistProcessNotify& need) {
    auto forward = MakeCommandAs<command::ScanROIForAssistCmd>(kScanRoiForAssistGuid);
    if (!forward) {
        Fail("the region cannot be handed to the assist sensors");
        return;
    }
    forward->run_time_guid = control_id_;
    forward->active_device_id = need.active_device_id;
    forward->roi_operation_type = operation_;
    forward->roi_values = requested_;
    forward->is_sub_sampling = need.sub_sampling;
    forward->init_point_space = need.init_point_space;
    forward->cur_point_space = need.cur_point_space;
    for (const auto& [device, values] : need.alignment) {
        forward->alignment[device] = {values[0], values[1], values[2], values[3], values[4], values[5]};
    }
    forward->roi_for_cancel.roi_is_valid = need.stored_region_valid;
    forward->roi_for_cancel.values = need.stored_region;
    forward->loop_count = need.loop_count;
    const std::string text = CommandToText(*forward);
    if (text.empty()) {
        Fail("the region cannot be handed to the assist sensors");
        return;
    }
    assist_results_.clear();
    answers_.Begin(control_id_, layout_, true, false);
    answers_.Send(text);
    Await(Phase::RegionExchange, CommonControlBase::WaitTimeout());
    // If nothing is outstanding after sending, no answer will come to trigger OnAnswer, so the
    // second pass has to be started from here.
    if (answers_.Complete()) {
        answers_.Stop();
        RunSecondPass();
    }
}

// Sorts the collected answers into three tables with the same device ids, then posts a fresh
// visitor carrying them. The tables can be empty when all answers were skipped; the pass still
// runs.
void ScanRoiExchange::RunSecondPass() {
    RoiAreaTable areas;
    RoiImageSizeTable sizes;
    RoiYOffsetTable offsets;
    for (const auto& [device, extension] : assist_results_) {
        // An answer without a readable result has nothing to combine.
        if (extension.isNull()) {
            continue;
        }
        // Zeros marked as no measurement (a switched-off sensor) must not
        // replace that sensor's area: it keeps what it had.
        if (!AnswerMarkedMeasured(extension)) {
            spdlog::warn("region: assist sensor {} did not measure; its area is kept", device);
            continue;
        }
        const auto result = RoiAssistResult::Read(extension);
        // Unlike the skipped answers above, one that claims a measurement but cannot be read ends
        // the whole exchange before the second visitor is posted.
        if (!result) {
            Fail("assist sensor " + device +
                 " answered the region without a usable measurement area, image size or y offset");
            return;
        }
        areas[device] = result->measure;
        sizes[device] = result->image_size;
        offsets[device] = result->y_offset;
    }
    auto visitor =
        std::make_shared<ScanRoiControlVisitor>(control_id_, has_assist_sensors_, operation_, region_);
    // A count of 1 marks the visitor as the second pass; a new visitor starts at 0 and would be
    // taken for the first.
    visitor->pass_counter = 1;
    visitor->assist_results_present = true;
    visitor->measurement_areas = std::move(areas);
    visitor->image_sizes = std::move(sizes);
    visitor->y_offsets = std::move(offsets);
    PostVisitor(std::move(visitor));
    AwaitReport(Phase::SecondPass);
}

void ScanRoiExchange::StartFrameRateExchange(const IStateNotify& notify) {
    const auto* adjust = dynamic_cast<const MultiSensorNeedAdjustFpsNotify*>(&notify);
    if (adjust == nullptr) {
        return;
    }
    // Rounds up to a whole rate: 120.2 becomes 121, and 0.3 becomes 1 instead of 0. Zero, negative
    // and non-finite rates are refused below, before the conversion to an integer.
    const double rate = std::ceil(adjust->frame_rate);
    if (!std::isfinite(rate) || rate <= 0.0 ||
        rate > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        Fail("the new region gives no frame rate; the other sensors were not changed");
        return;
    }
    // Both master commands and the assist text are built before the first send, so a conversion
    // that fails leaves the other sensors unchanged.
    Json::Value masterCommands(Json::arrayValue);
    command::MasterGroupConfigCmd groups;
    groups.run_time_guid = control_id_;
    groups.SetGroupConfig(adjust->group_config);
    groups.need = true;
    // The master takes the low 32 bits.
    groups.value = static_cast<std::uint32_t>(adjust->frame_distance);
    command::MasterSetTriggerDistanceCmd distance;
    distance.run_time_guid = control_id_;
    distance.trigger_distance = adjust->trigger_distance;
    for (const command::Command* master :
         {static_cast<const command::Command*>(&groups), static_cast<const command::Command*>(&distance)}) {
        Json::Value value;
        if (!master->ConvertToJsonValue(value)) {
            Fail("the scan speed cannot be handed to the master");
            return;
        }
        masterCommands.append(value);
    }
    command::AssistSensorFpsCmd fps(kRoiAssistSensorFpsGuid);
    fps.run_time_guid = control_id_;
    fps.fps = static_cast<std::uint64_t>(rate);
    const std::string fpsText = CommandToText(fps);
    if (fpsText.empty()) {
        Fail("the scan speed cannot be handed to the assist sensors");
        return;
    }
    answers_.Begin(control_id_, layout_, true, true);
    answers_.Send(utility::JsonToStdString(masterCommands));
    answers_.Send(fpsText);
    Await(Phase::FrameRateExchange, CommonControlBase::WaitTimeout());
    if (answers_.Complete()) {
        answers_.Stop();
        Finish(0);
    }
}

void ScanRoiExchange::OnAnswer(const IStateNotify& notify) {
    if (!answers_.Running()) {
        return;
    }
    // Take can yield nothing for a notify, yet completeness is still checked afterwards. A second
    // answer from the same device replaces its first, and answers from the master are not stored.
    const auto answer = answers_.Take(notify);
    if (answer && answer->from == ControlAnswer::From::Assist && phase_ == Phase::RegionExchange) {
        assist_results_[answer->device_id] = answer->extension;
    }
    if (!answers_.Complete()) {
        return;
    }
    // Stopped before moving on, because the next step may change the phase or call back into the
    // host.
    answers_.Stop();
    if (phase_ == Phase::RegionExchange) {
        RunSecondPass();
    } else if (phase_ == Phase::FrameRateExchange) {
        Finish(0);
    }
}

void ScanRoiExchange::Await(Phase phase, std::chrono::milliseconds timeout) {
    phase_ = phase;
    host_.AwaitExchange(timeout);
}

// Waits for a report from the modules, without a timeout of its own, unlike the waits for other
// sensors.
void ScanRoiExchange::AwaitReport(Phase phase) {
    phase_ = phase;
    host_.AwaitExchangeReport();
}

// The host is called last, when the phase is already idle. Were the phase reset afterwards, a
// Start made from within that call would lose its phase.
void ScanRoiExchange::Fail(const std::string& reason) {
    phase_ = Phase::Idle;
    answers_.Stop();
    host_.EndExchangeWait();
    host_.ExchangeFailed(reason);
}

// Does not stop the answers itself: each path leading here has already done so, and a new caller
// must do the same.
void ScanRoiExchange::Finish(std::uint16_t refusalCode) {
    phase_ = Phase::Idle;
    host_.EndExchangeWait();
    host_.ExchangeFinished(refusalCode);
}

// During an exchange the text comes from the answers still awaited. The default covers the first
// pass and also the idle phase.
std::string ScanRoiExchange::DescribeWait() const {
    switch (phase_) {
        case Phase::RegionExchange:
        case Phase::FrameRateExchange:
            return answers_.Silent();
        case Phase::SecondPass:
            return "the modules combining the assist sensors' regions";
        default:
            return "the modules applying the region";
    }
}

}  // namespace Quorvane::route
