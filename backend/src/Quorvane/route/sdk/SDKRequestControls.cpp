/*
 * Turns SDK requests into visitors and their finish notifications into result codes.
 * MakeSDKControl picks the control by GUID; the control's maker checks the request record, builds
 * the visitor and copies the record's value into it. SDKVisitorControl posts that visitor, arms a
 * time-out and ends through FinishWork on whichever comes first, the report or the time-out. Most
 * controls differ just in their constructor arguments. The region request replaces the single
 * visitor with an exchange that calls back into the control, yet it ends through the same
 * FinishWork.
 */
#include "Quorvane/route/sdk/SDKRequestControls.h"

#include "Quorvane/route/acquisition/ScanModelControl.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/geometry/ScanRoiControlVisitor.h"
#include "Quorvane/route/sdk/SDKSwitchJobControl.h"
#include "Quorvane/sdk_server/ChangeExposureVisitor.h"
#include "Quorvane/sdk_server/ChangeLaserStateVisitor.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ExtTriggerControlVisitor.h"
#include "Quorvane/sdk_server/FramePeriodToggleVisitor.h"
#include "Quorvane/sdk_server/IOLevelSignalTriggerVisitor.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/PlayTriggerVisitor.h"
#include "Quorvane/sdk_server/PointCloudLengthVisitor.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/ScanFpsControlVisitor.h"
#include "Quorvane/sdk_server/ScanModelControlVisitor.h"
#include "Quorvane/sdk_server/SdkRebootVekVisitor.h"
#include "Quorvane/sdk_server/SoftTriggerVisitor.h"
#include "Quorvane/sdk_server/TriggerSourceControlVisitor.h"

#include <spdlog/spdlog.h>

#include <cmath>

namespace Quorvane::route {
namespace {

// Names for the base constructor's bool. A direct control starts at once, a bracketed one runs
// between the base's preparation and restoring steps.
constexpr bool kDirect = true;
constexpr bool kBracketed = false;

// The record as the class its GUID names; the routing made it from the same
// GUID, so a mismatch means a foreign record (answered as bad arguments).
template <class Info>
const Info* As(const ISDkControlInfo& info) {
    return dynamic_cast<const Info*>(&info);
}

// Builds the maker for visitors that can be default-constructed and then filled from the record.
// Info and Visitor are named by the caller, Fill is deduced from the lambda. A record of another
// class yields null, which VekControlLogic answers as refused. The fill function is captured by
// value because the maker outlives the constructor call that created it.
template <class Info, class Visitor, class Fill>
SDKVisitorControl::VisitorMaker Maker(Fill fill) {
    return [fill](const ISDkControlInfo& info) -> std::shared_ptr<IModuleVisitor> {
        const Info* record = As<Info>(info);
        if (record == nullptr) {
            return nullptr;
        }
        auto visitor = std::make_shared<Visitor>();
        fill(*record, *visitor);
        return visitor;
    };
}

// Gives every control class the same function signature, so that the addresses fit into one table
// in MakeSDKControl.
template <class Control>
std::shared_ptr<IStateControlForSDK> Create(const SensorLayoutInfoType& layout) {
    return std::make_shared<Control>(layout);
}

}  // namespace

SDKVisitorControl::SDKVisitorControl(SensorLayoutInfoType layout, bool direct, std::string finishNotifyName,
                                     VisitorMaker maker)
    : IStateControlForSDK(std::move(layout), direct),
      finish_notify_name_(std::move(finishNotifyName)),
      make_visitor_(std::move(maker)) {}

// A missing request ends as failed, whereas a request for which no visitor can be made ends as
// refused. The request's GUID is stored before the visitor is made, so a refusal already has it.
void SDKVisitorControl::VekControlLogic() {
    if (!control_info) {
        spdlog::error("SDK control started without its request");
        FinishWork(SdkResultCode::kFailed);
        return;
    }
    result_guid = control_info->control_guid_;
    // An empty maker is tested first, since calling an empty std::function throws.
    std::shared_ptr<IModuleVisitor> visitor = make_visitor_ ? make_visitor_(*control_info) : nullptr;
    if (!visitor) {
        FinishWork(SdkResultCode::kRefused);
        return;
    }
    PostVisitor(std::move(visitor));
    ArmWaitTimeout(VisitorWaitTimeout());
}

void SDKVisitorControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    // After the work is done, late reports and time-outs must not change the result code already
    // set.
    if (!notify || work_done_) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == finish_notify_name_) {
        // A finish notification that is not an SdkVisitorFinishNotify has no code to read and
        // counts as applied.
        const auto* finished = dynamic_cast<const SdkVisitorFinishNotify*>(notify.get());
        FinishWork(finished != nullptr ? finished->result_code_ : SdkResultCode::kApplied);
        return;
    }
    // The name alone is not enough: IsWaitTimeout must also accept the notification, otherwise it
    // is ignored and the wait goes on.
    if (name == sdk_control_wait_timeout_notify_ && IsWaitTimeout(*notify)) {
        spdlog::error("SDK request {}: no answer in time from the modules", result_guid);
        FinishWork(SdkResultCode::kTimedOut);
    }
}

// The first caller decides the code; a later call returns without effect. The flag is set before
// anything else is called, and the code is stored before the control asks to be ended, so the end
// finds it in place.
void SDKVisitorControl::FinishWork(std::uint16_t code) {
    if (work_done_) {
        return;
    }
    work_done_ = true;
    CancelWaitTimeout();
    result_code = code;
    ToFinishControlLogic();
}

// This visitor takes its value in the constructor, so the generic Maker does not fit. A play state
// of true becomes 1, false becomes 0.
SDKPlayStateControl::SDKPlayStateControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kDirect, CommonNotifyName::play_trigger_vistor_vek_finish_notify_,
          [](const ISDkControlInfo& info) -> std::shared_ptr<IModuleVisitor> {
              const auto* record = As<PlayStateControlInfo>(info);
              return record ? std::make_shared<PlayTriggerVisitor>(record->play_state_ ? 1u : 0u) : nullptr;
          }) {}

// The request has no value to copy, hence the empty fill function. The record's class is still
// checked, so a foreign record is refused here too.
SDKSoftTriggerControl::SDKSoftTriggerControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(std::move(layout), kDirect, CommonNotifyName::soft_trigger_visitor_vek_finish_notify_,
                        Maker<SoftTriggerControlInfo, SoftTriggerVisitor>([](const auto&, auto&) {})) {}

// The awaited name comes from the visitor's own class, not from CommonNotifyName. It must be the
// one that visitor sends, or the request would end by time-out.
SDKRebootSensorControl::SDKRebootSensorControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(std::move(layout), kBracketed, SdkRebootVekVisitor::reboot_command_returned_notify_,
                        Maker<RebootSensorControlInfo, SdkRebootVekVisitor>([](const auto&, auto&) {})) {}

SDKFramePeriodControl::SDKFramePeriodControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kBracketed, CommonNotifyName::frame_period_toggle_vek_finish_notify_,
          Maker<FramePeriodControlInfo, FramePeriodToggleVisitor>([](const auto& record, auto& visitor) {
              visitor.frame_period_state_ = record.period_flag_;
          })) {}

SDKScanExposureControl::SDKScanExposureControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kBracketed, CommonNotifyName::exposure_change_finish_notify_,
          Maker<ScanExposureControlInfo, ChangeExposureVisitor>(
              [](const auto& record, auto& visitor) { visitor.exposure_time_ = record.exposure_; })) {}

SDKLaserStateControl::SDKLaserStateControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kBracketed, CommonNotifyName::laser_state_change_finish_notify_,
          Maker<LaserStateControlInfo, ChangeLaserStateVisitor>(
              [](const auto& record, auto& visitor) { visitor.laser_state_ = record.laser_state_; })) {}

// Written out without Maker because the visitor receives full_image_ through its constructor.
SDKFullImageModelControl::SDKFullImageModelControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kBracketed, CommonNotifyName::full_image_model_change_finish_notify_,
          [](const ISDkControlInfo& info) -> std::shared_ptr<IModuleVisitor> {
              const auto* record = As<FullImageControlInfo>(info);
              return record ? std::make_shared<FullImageModelVekVisitor>(record->full_image_) : nullptr;
          }) {}

IOLevelSignalControl::IOLevelSignalControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kBracketed, CommonNotifyName::io_level_signal_state_change_finish_notify_,
          Maker<IOLevelSignalControlInfo, IOLevelSignalTriggerVisitor>(
              [](const auto& record, auto& visitor) { visitor.io_level_ = record.io_level_; })) {}

SDKPointCloudLenthControl::SDKPointCloudLenthControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(std::move(layout), kDirect, CommonNotifyName::point_cloud_length_vek_finish_notify_,
                        Maker<PointCloudLengthControlInfo, PointCloudLengthVisitor>(
                            [](const auto& record, auto& visitor) { visitor.length_ = record.length_; })) {}

// Besides the requested mode the visitor is given the address of SetBatchScanMode, a function from
// the route side that it could not otherwise be told about through the record.
SDKScanModelControl::SDKScanModelControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kDirect, CommonNotifyName::sdk_scan_model_vek_finish_notify_,
          Maker<ScanModelControlInfo, ScanModelControlVisitor>([](const auto& record, auto& visitor) {
              visitor.scan_model_ = record.scan_model_;
              visitor.apply_in_batch_ = &SetBatchScanMode;
          })) {}

SDKScanFpsControl::SDKScanFpsControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(std::move(layout), kDirect, CommonNotifyName::sdk_scan_fps_vek_finish_notify_,
                        Maker<ScanFpsControlInfo, ScanFpsControlVisitor>(
                            [](const auto& record, auto& visitor) { visitor.frame_rate_ = record.fps_; })) {}

SDKExtTriggerControl::SDKExtTriggerControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kDirect, CommonNotifyName::sdk_ext_trigger_vek_finish_notify_,
          Maker<ExtTriggerControlInfo, ExtTriggerControlVisitor>(
              [](const auto& record, auto& visitor) { visitor.gate_enable_ = record.ext_trigger_; })) {}

SDKTriggerSourceControl::SDKTriggerSourceControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(
          std::move(layout), kDirect, CommonNotifyName::sdk_trigger_source_vek_finish_notify_,
          Maker<TriggerSourceControlInfo, TriggerSourceControlVisitor>(
              [](const auto& record, auto& visitor) { visitor.trigger_source_ = record.trigger_source_; })) {}

// No maker is passed because VekControlLogic is overridden and never asks for one. The finish name
// and the time-out handling of the base stay in use through UpdateControlLogic.
SDKScanROIControl::SDKScanROIControl(SensorLayoutInfoType layout)
    : SDKVisitorControl(std::move(layout), kDirect, CommonNotifyName::scan_roi_control_vek_finish_notify_,
                        nullptr) {}

// Checks run from cheap to specific, and each failing one ends the request before the exchange has
// started. A missing record or one of another class is answered as failed; a bad selector, a
// non-finite value or a faulty region is answered as refused.
void SDKScanROIControl::VekControlLogic() {
    const auto* record = control_info ? As<ScanRoiControlInfo>(*control_info) : nullptr;
    if (record == nullptr) {
        spdlog::error("SDK region request started without its request");
        FinishWork(SdkResultCode::kFailed);
        return;
    }
    result_guid = control_info->control_guid_;
    const std::int32_t operation = record->roi_selector_;
    // Both ends are allowed: 1 and 5 pass, 0 and 6 are refused.
    if (operation < ScanRoiControlVisitor::kFullArea || operation > ScanRoiControlVisitor::kFullImage) {
        spdlog::warn("SDK region request refused: operation {} is not one of 1 to 5", operation);
        FinishWork(SdkResultCode::kRefused);
        return;
    }
    if (operation == ScanRoiControlVisitor::kFullImage && has_assist_sensors) {
        spdlog::warn("SDK region request refused: the full image is for a sensor without assist sensors");
        FinishWork(SdkResultCode::kRefused);
        return;
    }
    // Applies to all operations, not just kApply. It has to come before the region check, since
    // comparisons with NaN are false and a range test could let one through.
    for (double value : record->roi_) {
        if (!std::isfinite(value)) {
            spdlog::warn("SDK region request refused: a region value is not a finite number");
            FinishWork(SdkResultCode::kRefused);
            return;
        }
    }
    // Only the current values come with the request; the limits stay 0.
    RoiRegion region{};
    command::RoiValues requested;
    // Each quantity takes three slots with its current value first, so the four request values
    // land at 0, 3, 6 and 9; roi_[2], the x start, goes to slot 6. The same layout is filled
    // twice, as double for the local check and as float for the command.
    for (std::size_t n = 0; n < record->roi_.size(); ++n) {
        region[3 * n] = record->roi_[n];
        requested.values[3 * n] = static_cast<float>(record->roi_[n]);
    }
    // The region is tested here for kApply alone; the other operations go on with whatever finite
    // values came along.
    if (operation == ScanRoiControlVisitor::kApply) {
        if (const std::string fault = ScanRoiControlVisitor::RegionFault(region); !fault.empty()) {
            spdlog::warn("SDK region request refused: {}", fault);
            FinishWork(SdkResultCode::kRefused);
            return;
        }
    }
    // No time-out is armed at this point. The waits are set through AwaitExchange and
    // AwaitExchangeReport, which the exchange reaches by its host reference.
    exchange_.Start(ControlIdentity(), layout, has_assist_sensors, operation, region, requested);
}

// The exchange sees each notification first. What it does not take goes to the base, which still
// recognises the finish name and an expired wait. The pointer is moved only after the exchange has
// finished reading it.
void SDKScanROIControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    if (notify && exchange_.Update(*notify)) {
        return;
    }
    SDKVisitorControl::UpdateControlLogic(std::move(notify));
}

// Uses the base's time-out, so an expiry the exchange does not take itself ends the request with
// the time-out code.
void SDKScanROIControl::AwaitExchange(std::chrono::milliseconds timeout) {
    ArmWaitTimeout(timeout);
}

void SDKScanROIControl::AwaitExchangeReport() {
    // The SDK request keeps its bound on the whole request.
    ArmWaitTimeout(CommonControlBase::ModuleWaitTimeout());
}

void SDKScanROIControl::EndExchangeWait() {
    CancelWaitTimeout();
}

// The reason goes to the log only; the SDK client gets the plain refused code.
void SDKScanROIControl::ExchangeFailed(const std::string& reason) {
    spdlog::error("SDK region request not carried out: {}", reason);
    FinishWork(SdkResultCode::kRefused);
}

// Zero means the region was accepted. Any other value is the number of the check that failed,
// which is logged and not passed on to the client.
void SDKScanROIControl::ExchangeFinished(std::uint16_t refusalCode) {
    if (refusalCode != 0) {
        spdlog::warn("SDK region request refused: the region lies outside the measuring area (check {})",
                     refusalCode);
        FinishWork(SdkResultCode::kRefused);
        return;
    }
    FinishWork(SdkResultCode::kApplied);
}

// Returns a new control for each call, so no state such as work_done_ carries over between
// requests. The caller must handle null for an unknown GUID.
std::shared_ptr<IStateControlForSDK> MakeSDKControl(const std::string& controlGuid,
                                                    const SensorLayoutInfoType& layout) {
    using Id = CommonSDKControlID;
    using Make = std::shared_ptr<IStateControlForSDK> (*)(const SensorLayoutInfoType&);
    // Built once, on the first call. It holds the addresses of the ID strings, so the strings
    // themselves are read at each lookup. A new SDK control needs a row here to be reachable
    // through this function.
    static const std::pair<const std::string*, Make> table[] = {
        {&Id::play_state_control_, &Create<SDKPlayStateControl>},
        {&Id::soft_trigger_control_, &Create<SDKSoftTriggerControl>},
        {&Id::frame_period_control_, &Create<SDKFramePeriodControl>},
        {&Id::reboot_sensor_control_, &Create<SDKRebootSensorControl>},
        {&Id::full_image_model_control_, &Create<SDKFullImageModelControl>},
        {&Id::switch_job_control_, &Create<SDKSwitchJobControl>},
        {&Id::change_laser_state_control_, &Create<SDKLaserStateControl>},
        {&Id::change_exposure_control_, &Create<SDKScanExposureControl>},
        {&Id::io_trigger_state_control_, &Create<IOLevelSignalControl>},
        {&Id::point_cloud_length_control_, &Create<SDKPointCloudLenthControl>},
        {&Id::scan_model_control_, &Create<SDKScanModelControl>},
        {&Id::ext_trigger_control_, &Create<SDKExtTriggerControl>},
        {&Id::scan_fps_control_, &Create<SDKScanFpsControl>},
        {&Id::trigger_source_control_, &Create<SDKTriggerSourceControl>},
        {&Id::scan_roi_control_, &Create<SDKScanROIControl>},
    };
    for (const auto& [guid, make] : table) {
        if (*guid == controlGuid) {
            return make(layout);
        }
    }
    return nullptr;
}

}  // namespace Quorvane::route
