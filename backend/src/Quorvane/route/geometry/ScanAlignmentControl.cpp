/*
 * Carries out a request to align the sensors or to clear their alignment, up to the reply to the
 * frontend. A control posts a visitor that walks the reconstruction, core and point cloud modules;
 * a sensor on its own captures and calculates within that one walk. With assist sensors a walk can
 * end in a notice asking for the assists or the master. The control then sends that step out,
 * collects the answers and posts a new visitor that resumes with them, so results pass between
 * walks through the settings. A process-wide holder admits one alignment at a time.
 */
#include "Quorvane/route/geometry/ScanAlignmentControl.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/MovingCalibration.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/GeometryVisitorSteps.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

namespace Quorvane {
namespace {

const char* const kAlignmentGuid = "50303EF1-633D-4CD5-A58F-91B4AD1651B0";
const char* const kAlignmentForAssistGuid = "8E9FADA6-316A-488F-9C98-46C0960CC8F2";
const char* const kMasterAnswerGuid = "400C46D4-3876-4A1F-B532-A485BD47C60C";
const char* const kAssistAnswerGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";
const char* const kFailureKey = "Current alignment failed, align status already restored!";
const char* const kUnreadable = "the alignment settings of the request cannot be read; nothing changed";

constexpr std::int32_t kStationary = 0;
constexpr std::int32_t kMoving = 1;
// Values of the request code; 0 stands for no pending request, and the code is set back to 0 once
// an alignment or a clearing has been taken into the settings.
constexpr std::int32_t kAlign = 1;
constexpr std::int32_t kClear = 2;
constexpr int kSingleFrameTries = 20;
// Together with the pause this bounds the wait for one frame: 100 tries of 100 ms are about 10
// seconds.
constexpr int kCaptureTries = 100;
constexpr auto kTryPause = std::chrono::milliseconds(100);
constexpr auto kProgressInterval = std::chrono::milliseconds(1000);

using Transform = setting::SensorTransformationSetting;

// The one slot for a running alignment, shared by all controls in the process. It is returned by
// reference, so assigning or resetting the result changes the slot itself. Just the visitor of the
// first walk is put here; resumed visitors are not.
std::shared_ptr<ScanAlignmentVekVisitor>& RunningHolder() {
    static std::shared_ptr<ScanAlignmentVekVisitor> holder;
    return holder;
}

std::string Localised(const char* key) {
    return localization::HString(key).GetValue();
}

// (row, column) of a device in the layout; none when it is not part of it.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PlaceOf(const SensorLayoutInfoType& layout,
                                                               const std::string& device) {
    // The layout is a tuple: element 2 is the main sensor as (id, row, column), element 3 maps an
    // assist's id to (enabled, row, column).
    const MainSensorEntry& main = std::get<2>(layout);
    if (std::get<0>(main) == device) {
        return std::make_pair(std::get<1>(main), std::get<2>(main));
    }
    const auto& assists = std::get<3>(layout);
    const auto found = assists.find(device);
    if (found == assists.end()) {
        return std::nullopt;
    }
    return std::make_pair(std::get<1>(found->second), std::get<2>(found->second));
}

// A whole number within 16 bits, as the wire carries profile codes.
bool ReadCodes(const Json::Value& array, std::vector<std::int16_t>& codes) {
    // An absent array is not an error: the profile keeps its default, which is how a sender can
    // leave an array out.
    if (array.isNull()) {
        return true;
    }
    if (!array.isArray()) {
        return false;
    }
    codes.clear();
    codes.reserve(array.size());
    for (const Json::Value& value : array) {
        // One bad entry refuses the whole array: 32767 is accepted, 32768 or a text is not. The
        // range is checked before the cast, which would otherwise wrap the value silently. Codes
        // read so far stay in the vector, so a caller has to discard the profile on false.
        if (!value.isInt() || value.asInt() < std::numeric_limits<std::int16_t>::min() ||
            value.asInt() > std::numeric_limits<std::int16_t>::max()) {
            return false;
        }
        codes.push_back(static_cast<std::int16_t>(value.asInt()));
    }
    return true;
}

// A number the profile can hold (its values are single precision); none for
// text, or for a value a float cannot hold, which would decode as infinity.
std::optional<double> ProfileNumber(const Json::Value& value) {
    if (!value.isNumeric()) {
        return std::nullopt;
    }
    // The limit is tested on the double, before the cast. 1e39 is finite as a double but beyond
    // the largest float, about 3.4e38, and is refused; 0.1 is accepted and comes back rounded to
    // the nearest float.
    const double wide = value.asDouble();
    if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<double>(static_cast<float>(wide));
}

// Follows the same rules as ReadCodes for single-precision values: null keeps the default, and one
// unusable entry fails the array.
bool ReadValues(const Json::Value& array, std::vector<double>& values) {
    if (array.isNull()) {
        return true;
    }
    if (!array.isArray()) {
        return false;
    }
    values.clear();
    values.reserve(array.size());
    for (const Json::Value& value : array) {
        const auto number = ProfileNumber(value);
        if (!number) {
            return false;
        }
        values.push_back(*number);
    }
    return true;
}

// Leaves the target untouched when the key is absent or its value unusable, so the profile's
// default stands.
void ReadNumber(const Json::Value& object, const char* key, double& into) {
    if (const auto number = ProfileNumber(object[key])) {
        into = *number;
    }
}

// An assist's profile; none when its arrays are malformed or disagree in length.
std::shared_ptr<scan::ProfileData> ReadProfile(const Json::Value& object) {
    if (!object.isObject()) {
        return nullptr;
    }
    auto profile = std::make_shared<scan::ProfileData>();
    ReadNumber(object, "x_begin", profile->x_begin);
    ReadNumber(object, "x_end", profile->x_end);
    ReadNumber(object, "z_top", profile->z_top);
    ReadNumber(object, "z_bottom", profile->z_bottom);
    ReadNumber(object, "resolution", profile->resolution);
    ReadNumber(object, "resolution_z", profile->resolution_z);
    if (object["uniform_sampling"].isBool()) {
        profile->uniform_sampling = object["uniform_sampling"].asBool();
    }
    if (object["order_"].isBool()) {
        profile->order_ = object["order_"].asBool();
    }
    // The scalar fields fall back to defaults, but a malformed array drops the whole profile, as
    // heights and positions only make sense together.
    if (!ReadCodes(object["profile_data_z"], profile->profile_data_z) ||
        !ReadCodes(object["profile_data_x"], profile->profile_data_x) ||
        !ReadValues(object["profile_data_x32"], profile->profile_data_x32) ||
        !ReadValues(object["profile_data_z32"], profile->profile_data_z32)) {
        return nullptr;
    }
    // A uniform profile has no X array; an X array has one value per height.
    const auto agree = [](std::size_t x, std::size_t z) { return x == 0 || x == z; };
    // With 5 heights, 0 or 5 X values pass and 4 do not. The two pairs of arrays are checked
    // separately.
    if (!agree(profile->profile_data_x.size(), profile->profile_data_z.size()) ||
        !agree(profile->profile_data_x32.size(), profile->profile_data_z32.size())) {
        return nullptr;
    }
    // Runs last, once the arrays have been found to agree in length.
    profile->DecodeData32();
    return profile;
}

}  // namespace

ScanAlignmentVekNotify::ScanAlignmentVekNotify(std::string controlId)
    : ControlStepNotify(route::ScanAlignmentControl::scan_alignment_vek_notify_name_, std::move(controlId)) {}

ScanAlignmentNeedAssistVekNotify::ScanAlignmentNeedAssistVekNotify(std::string controlId)
    : ControlStepNotify(route::ScanAlignmentControl::scan_alignment_need_assist_vek_notify_,
                        std::move(controlId)) {}

ScanAlignmentNeedMasterVekNotify::ScanAlignmentNeedMasterVekNotify(std::string controlId)
    : ControlStepNotify(route::ScanAlignmentControl::scan_alignment_need_master_vek_notify_,
                        std::move(controlId)) {}

// --- The alignment visitor ---

ScanAlignmentVekVisitor::ScanAlignmentVekVisitor(EModuleTyp initialModule) : IModuleVisitor(initialModule) {}

// The first walk goes reconstruction, core, reconstruction, core, point clouds. A resumed one
// starts at the core and goes on from there in the same way. pass_ tells the two core visits
// apart: 0 leads back to the reconstruction, 1 on to the point clouds. Once a step has set end_,
// the chain stops wherever it is.
EModuleTyp ScanAlignmentVekVisitor::GetNexVekModule() {
    EModuleTyp next = EModuleTyp_None;
    if (!end_) {
        if (cur_module_ == EModuleTyp_ReConstruction) {
            next = EModuleTyp_Core;
        } else if (cur_module_ == EModuleTyp_Core) {
            next = pass_ == 0   ? EModuleTyp_ReConstruction
                   : pass_ == 1 ? EModuleTyp_PointCloudGen
                                : EModuleTyp_None;
        }
    }
    if (next == EModuleTyp_None) {
        chain_ended_.store(true, std::memory_order_seq_cst);
    }
    // Recorded so that OnDropped can tell which module the chain was on its way to.
    next_module_ = next;
    return next;
}

void ScanAlignmentVekVisitor::OnDropped() {
    // A chain that ends without its notice would leave the control waiting;
    // a sensor without point clouds has nothing more to refresh.
    if (!end_) {
        // An empty text reports success. Before the first core visit failure_text_ is still empty,
        // so the untranslated key serves as the text.
        Finish(next_module_ == EModuleTyp_PointCloudGen ? std::string()
               : failure_text_.empty()                  ? kFailureKey
                                                        : failure_text_);
    }
    chain_ended_.store(true, std::memory_order_seq_cst);
}

void ScanAlignmentVekVisitor::PreUpdate() {
    if (end_) {
        return;
    }
    // An exception in a step is turned into a failed finish; otherwise the control would wait for
    // a notice that never comes.
    try {
        switch (cur_module_) {
            case EModuleTyp_ReConstruction:
                Reconstruction();
                break;
            case EModuleTyp_Core:
                if (pass_ == 0) {
                    CoreFirstPass();
                } else if (pass_ == 1) {
                    CoreSecondPass();
                }
                break;
            case EModuleTyp_PointCloudGen:
                PointCloudGeneration();
                break;
            default:
                break;
        }
    } catch (const std::exception& error) {
        spdlog::error("alignment step failed: {}", error.what());
        Finish(failure_text_.empty() ? kFailureKey : failure_text_);
    }
}

// Ends this walk with a result for the control; an empty text means success. Setting end_ makes
// later PreUpdate calls return at once and keeps OnDropped from sending a second notice.
void ScanAlignmentVekVisitor::Finish(const std::string& error) {
    auto notify = std::make_shared<ScanAlignmentVekNotify>(control_id);
    notify->error_text = error;
    end_ = true;
    route::NotifyHub(std::move(notify));
}

// Ends this walk and asks the control to send the step to the assists. The results and the success
// flag travel in the notice, because the visitor that continues after the answers is a new object.
void ScanAlignmentVekVisitor::NeedAssist(AlignmentAction action) {
    auto notify = std::make_shared<ScanAlignmentNeedAssistVekNotify>(control_id);
    notify->action = static_cast<std::uint8_t>(action);
    for (const auto& [device, result] : calibration_results_) {
        notify->calibration_results[device] = result;
    }
    notify->calculation_result = success;
    end_ = true;
    route::NotifyHub(std::move(notify));
}

// Ends this walk and asks for the master's trigger. The action is the step just done, from which
// the control derives the next one.
void ScanAlignmentVekVisitor::NeedMaster(std::uint8_t action) {
    auto notify = std::make_shared<ScanAlignmentNeedMasterVekNotify>(control_id);
    notify->action = action;
    end_ = true;
    route::NotifyHub(std::move(notify));
}

void ScanAlignmentVekVisitor::Reconstruction() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    // The visit before the core has read the request. It takes one frame when there are other
    // devices and does none of the alignment work, which needs the settings that CoreFirstPass
    // loads.
    if (first_reconstruction_pass) {
        if (has_other_devices && recon != nullptr) {
            recon->SingleFrameVek();
        }
        first_reconstruction_pass = false;
        return;
    }
    // Counted before the readiness check. If pass_ stayed 0, GetNexVekModule would send the chain
    // from the core back here again and again.
    ++pass_;
    if (recon == nullptr || !recon->IsReconstructionReady()) {
        return;
    }
    auto& manager = scan::ReConstructionLightLineManager::Instance();
    if (!has_other_devices) {
        ReconstructionAlone();
        return;
    }
    // The action comes from the assists' answers, so this sensor carries out the same step that
    // they have just done.
    switch (static_cast<AlignmentAction>(action_)) {
        case AlignmentAction::ClearAlignmentBeforeRequestProfile:
            manager.ClearAlignmentParams();
            recon->SetFpgaParam();
            return;
        case AlignmentAction::RequestProfile:
            route::RunReconstructionSingleFrames(kSingleFrameTries);
            // Remembered for the core visit, which must not calculate without this sensor's
            // profile when the sensor is part of the matrix.
            own_profile_taken_ = TakeOwnProfile();
            return;
        case AlignmentAction::ApplyAlignment: {
            // On success the new transform is taken from the table; on failure the parameters are
            // refreshed from what was there before. Both paths then write to the FPGA and keep the
            // measuring range that results.
            if (success) {
                // A sensor the table has no entry for takes no transform.
                manager.SetAlignmentParms(alignment_table_[own_device_id_]);
            } else {
                manager.RefreshAlignmentParams();
            }
            recon->SetFpgaParam();
            KeepOwnMeasure();
            return;
        }
        case AlignmentAction::ClearAlignment:
            manager.SetAlignmentParms(Transform{});
            recon->SetFpgaParam();
            KeepOwnMeasure();
            return;
        case AlignmentAction::VekSingleFrameCapture:
            route::RunReconstructionSingleFrames(kSingleFrameTries);
            return;
        default:
            return;
    }
}

// Does the whole request for a sensor without assists: capture and calculation for an alignment,
// an empty transform for a clearing. In both cases it then writes the parameters, takes new frames
// and keeps the measuring range those leave behind. CoreSecondPassAlone stores the result
// afterwards.
void ScanAlignmentVekVisitor::ReconstructionAlone() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    auto& manager = scan::ReConstructionLightLineManager::Instance();
    if (settings_.requestCode == kAlign) {
        // Read before anything is changed, so that global control is switched off again only if
        // this method switched it on.
        const bool globalControlOff = recon->GetCameraGlobalControlState() == 0;
        // The old transform is cleared and written out before the capture, so the frames for the
        // calculation are taken without it.
        manager.ClearAlignmentParams();
        recon->SetFpgaParam();
        bool enabledHere = false;
        if (settings_.alignmentType == kStationary) {
            recon->SingleFrameVek();
        } else if (settings_.alignmentType == kMoving && globalControlOff) {
            recon->EnableCameraGlobalControl();
            enabledHere = true;
        }
        ReconstructionCaptureLoop();
        // Sends the last state regardless of the one-second interval, and before the row counter
        // is set back to 0 below.
        SendProgress();
        if (enabledHere) {
            recon->DisableCameraGlobalControl();
        }
        calculation_.row_counter = 0;
        const auto own = calibration_results_.find(own_device_id_);
        // Success alone is not enough for a stationary target: there must also be a result for
        // this very sensor. Otherwise the last branch turns the attempt into a failure.
        if (success && settings_.alignmentType == kStationary && own != calibration_results_.end()) {
            const auto& [angle, x, z] = own->second;
            // The result is (angle, x, z), while the transform takes x first, z third and the
            // angle fifth. A result of (2, 10, 5) becomes {10, 0, 5, 0, 2, 0}.
            manager.SetAlignmentParms({x, 0.0, z, 0.0, angle, 0.0});
        } else if (success && settings_.alignmentType == kMoving) {
            // The moving result has its own order: (speed, zAngle, z, yAngle, x). From (100, 0.5,
            // 5, 2, 10) comes {10, 0, 5, 0, 2, 0.5}; the speed is not part of the transform.
            const auto& [speed, zAngle, z, yAngle, x] = calculation_.moving_result;
            manager.SetAlignmentParms({x, 0.0, z, 0.0, yAngle, zAngle});
        } else {
            // What this sensor had before the attempt comes back.
            success = false;
            manager.RefreshAlignmentParams();
        }
        if (enabledHere) {
            recon->DisableCameraGlobalControl();
        }
    } else if (settings_.requestCode == kClear) {
        // A default transform stands for no alignment; the common steps below write it out.
        manager.SetAlignmentParms(Transform{});
    }
    recon->SetFpgaParam();
    recon->SingleFrameVek();
    route::RunReconstructionSingleFrames(kSingleFrameTries);
    KeepOwnMeasure();
}

// Captures frame after frame and feeds each to the calculation until that reports done. success is
// true on return only if the last calculation was done and in order; a time-out, a frame without a
// profile, a cancel and the frame limit all leave it false.
void ScanAlignmentVekVisitor::ReconstructionCaptureLoop() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    // A moving target that never reports done still ends: a few times the
    // frames its rows need, or one frame for a stationary target.
    const std::int64_t frameLimit = settings_.alignmentType == kMoving
                                        ? 4 * static_cast<std::int64_t>(std::max(total_rows_, 0)) + 100
                                        : 1;
    success = false;
    for (std::int64_t frame = 0;; ++frame) {
        bool captured = false;
        // IsSingleFrame gives a reference to the module's flag. It is set here, and the capture
        // logic clearing it is the sign that a frame has arrived.
        recon->IsSingleFrame() = true;
        for (int i = 0; i < kCaptureTries; ++i) {
            recon->VekCaptureLogic();
            if (!recon->IsSingleFrame()) {
                captured = true;
                break;
            }
            std::this_thread::sleep_for(kTryPause);
        }
        if (!captured) {
            // Nobody waits for the frame any more, so the request for it is withdrawn before
            // giving up.
            recon->IsSingleFrame() = false;
            success = false;
            return;
        }
        if (!TakeOwnProfile()) {
            success = false;
            return;
        }
        // Returns whether the target is complete and whether the values are usable. For a moving
        // target this can take many frames, with calculation_ keeping its state between them.
        const auto [done, ok] = calculation_.Calculate(settings_, profiles_, calibration_results_);
        success = ok;
        // Checked after the calculation and before done, so a cancel wins even over a frame that
        // would have completed the target. It is seen once per frame, not during the wait for one.
        if (Cancelled()) {
            success = false;
            return;
        }
        if (done) {
            return;
        }
        // With 200 rows the limit is 4 * 200 + 100 = 900 frames; a row count below 0 is taken as 0
        // and gives 100. The 64-bit product cannot overflow for any row count.
        if (frame + 1 >= frameLimit) {
            success = false;
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        // At most about one message per second, however fast the frames come in.
        if (now - last_progress_ > kProgressInterval) {
            last_progress_ = now;
            SendProgress();
        }
    }
}

// Stores the profile of the current frame under this sensor's id. False means there was no module
// or no profile; the entry in profiles_ is then left as it was.
bool ScanAlignmentVekVisitor::TakeOwnProfile() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        return false;
    }
    auto& mat = recon->GetRunTimeMat();
    if (!mat.profile) {
        return false;
    }
    // PlaceOf gives (row, column), but the profile entry has the column before the row: a place of
    // (1, 2) is stored as 2, 1. A device outside the layout is put at (0, 0).
    const auto place = PlaceOf(layout_copy_, own_device_id_).value_or(std::make_pair(0U, 0U));
    profiles_[own_device_id_] = std::make_tuple(std::uint64_t{0}, place.second, place.first,
                                                scan::ScanAlignmentCalculation::TakeOwnProfile(*mat.profile));
    calculation_.frame_key = {mat.encoder_value, mat.time_stamp, mat.frame_number};
    return true;
}

// Copies the range and offset that the manager holds now, so it has to run after the alignment
// parameters were set. The core visit then takes them into the settings.
void ScanAlignmentVekVisitor::KeepOwnMeasure() {
    const auto& manager = scan::ReConstructionLightLineManager::Instance();
    measurement_areas_[own_device_id_] = manager.current_measuring_area_;
    y_offsets_[own_device_id_] = manager.alignment_y_extent_;
}

// Tells the frontend how many rows are done. is_end is false and the run-time id is that of the
// request, so the message counts as an intermediate state and not as the reply.
void ScanAlignmentVekVisitor::SendProgress() {
    command::ScanAlignmentCmd progress(kAlignmentGuid);
    progress.is_end = false;
    progress.total_rows = total_rows_;
    progress.cur_row = calculation_.row_counter;
    progress.run_time_guid = request_run_time_guid;
    if (!calculation_.error_text.empty()) {
        progress.error.error_level = 4;
        progress.error.error_code = 0;
        progress.error.error_msg = calculation_.error_text;
    }
    if (!calculation_.information_text.empty()) {
        progress.align_notify_msg.error_level = 2;
        progress.align_notify_msg.error_code = 0;
        progress.align_notify_msg.error_msg = calculation_.information_text;
    }
    const std::string text = route::CommandToText(progress);
    if (!text.empty()) {
        route::SendToFrontend(text);
    }
}

// Runs in the first core visit of a walk and has two uses: with first_run it reads the request and
// decides how to go on, with resume it takes in the assists' answers. The part before that is done
// for both, since a resumed visitor is a new object without the layout, the device id or the
// trigger data.
void ScanAlignmentVekVisitor::CoreFirstPass() {
    if (auto* core = route::RunningModule<CoreModule>()) {
        layout_copy_ = core->GetSensorLayout();
    }
    {
        auto& application = utility::Module<APPSettingManager>::Instance();
        auto lock = application.Lock();
        own_device_id_ = application.device_id_;
    }
    failure_text_ = Localised(kFailureKey);
    const auto trigger = CameraUtility::GetTriSourceSettingInfo();
    calculation_.trigger = {trigger.source.triggerSource, trigger.encoder.traceMode,
                            CameraUtility::CalcTriggerSpaceByTriggerMode()};
    calculation_.own_device_id = own_device_id_;
    calculation_.moving_calibration = moving_calibration;
    auto& settings = setting::CoreSettingManager::Instance();

    if (first_run) {
        first_run = false;
        Json::Value parameters;
        // A request that cannot be read changes nothing and is answered so.
        if (!command || !utility::ParseJsonText(command->parameter_serialize_string, parameters)) {
            Finish(kUnreadable);
            return;
        }
        auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
        auto* jobs = route::RunningModule<job::JobManager>();
        const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
        const auto model = scanParameters != nullptr && job
                               ? scanParameters->GetParameterModelByGuid(
                                     job->GetGuid(), scan::ScanCommonGuid::SensorAlignmentGuid_, "")
                               : nullptr;
        if (!model || !model->ConvertJsonToParameter(parameters)) {
            Finish(kUnreadable);
            return;
        }
        // Has to come before the copy below: the request reaches settings.Alignment through the
        // model, and settings_ is taken from there.
        model->UpdateParameterToSetting();
        double pointSpacing = 0.0;
        {
            auto lock = settings.Lock();
            settings_ = settings.Alignment;
            if (!settings.PointSpacingTable.empty()) {
                pointSpacing = settings.PointSpacingTable.begin()->second.spacing;
            }
        }
        // Code 0 only stores parameters. The walk ends here with success, without a capture, after
        // sample method 0 has been brought back to the stationary type and target key 0.
        if (settings_.requestCode == 0) {
            {
                auto lock = settings.Lock();
                if (settings.SampleMethod == 0 &&
                    (settings.Alignment.alignmentType != 0 || settings.Alignment.stationaryTargetKey != 0)) {
                    settings.Alignment.alignmentType = 0;
                    settings.Alignment.stationaryTargetKey = 0;
                }
            }
            Finish("");
            return;
        }
        if (settings_.requestCode != kAlign && settings_.requestCode != kClear) {
            return;
        }
        if (auto* project = route::RunningModule<project::AppProject>()) {
            project->is_save_job = false;
        }
        // A moving target needs the point spacing and the Y step before its first frame. The row
        // total set here also feeds the progress messages and the frame limit of the capture loop.
        if (settings_.alignmentType == kMoving && moving_calibration) {
            double yStep = 0.0;
            if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
                auto lock = coreSettings->Lock();
                yStep = coreSettings->PointCloudYResolution;
            }
            calculation_.y_step = yStep;
            moving_calibration->SetInputPara(scan::ScanAlignmentCalculation::MovingInput(
                settings_, pointSpacing, yStep, calculation_.trigger.source));
            total_rows_ = moving_calibration->MaxNumofFrame();
            std::cout << "total_rows_=" << total_rows_ << '\n';
        }
        // With assists this walk ends here and goes on in another visitor once they have answered.
        // Without them end_ stays false and the chain moves to the reconstruction, which does the
        // work alone.
        if (has_other_devices) {
            NeedAssist(settings_.requestCode == kAlign ? AlignmentAction::ClearAlignmentBeforeRequestProfile
                                                       : AlignmentAction::ClearAlignment);
        }
        return;
    }
    if (!resume) {
        return;
    }
    // Cleared at once, so that the answers are taken in one time only.
    resume = false;
    std::unordered_map<std::string, Transform> table;
    {
        auto lock = settings.Lock();
        settings_ = settings.Alignment;
        table = settings.SensorTransformationTable;
    }
    AssistReadings readings = ReadAssistAnswers(assist_answers, layout_copy_);
    action_ = readings.action;
    for (auto& [device, entry] : readings.profiles) {
        profiles_[device] = std::move(entry);
    }
    {
        auto lock = settings.Lock();
        // This visitor keeps each range it was given, but in the settings only sensors that
        // already have an entry are updated. The offsets below follow the same rule.
        for (const auto& [device, area] : readings.measurement_areas) {
            measurement_areas_[device] = area;
            if (const auto existing = settings.MeasurementAreaTable.find(device);
                existing != settings.MeasurementAreaTable.end()) {
                existing->second = area;
            }
        }
    }
    if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = coreSettings->Lock();
        for (const auto& [device, offset] : readings.y_offsets) {
            y_offsets_[device] = offset;
            if (const auto existing = coreSettings->YOffsetTable.find(device);
                existing != coreSettings->YOffsetTable.end()) {
                existing->second = offset;
            }
        }
    }
    // The table read above already holds the transforms that the calculation step wrote there in
    // the walk before. The coming reconstruction visit takes this sensor's own entry from it.
    if (action_ == static_cast<std::uint8_t>(AlignmentAction::ApplyAlignment)) {
        alignment_table_ = table;
    }
}

// Turns the answer texts into typed readings and touches no settings, so the caller can apply them
// under its own locks. What is read from an answer depends on the step it reports: a profile for
// RequestProfile, a range and offset for ApplyAlignment and ClearAlignment.
ScanAlignmentVekVisitor::AssistReadings ScanAlignmentVekVisitor::ReadAssistAnswers(
    const AlignmentAssistAnswers& answers, const SensorLayoutInfoType& layout) {
    AssistReadings readings;
    for (const auto& [device, answer] : answers) {
        const auto& [answered, text] = answer;
        const auto place = PlaceOf(layout, device);
        Json::Value value;
        if (text.empty() || std::get<3>(layout).count(device) == 0 || !place ||
            !utility::ParseJsonText(text, value) || !value.isObject()) {
            break;
        }
        const Json::Value& action = value[route::AssistAnswerKeys::kActionType];
        // Compared with the range of a byte before the cast, as 257 would otherwise turn into 1
        // and name a different step.
        if (action.isUInt() && action.asUInt() <= std::numeric_limits<std::uint8_t>::max()) {
            readings.action = static_cast<std::uint8_t>(action.asUInt());
        }
        if (readings.action == static_cast<std::uint8_t>(AlignmentAction::RequestProfile) &&
            value.isMember(route::AssistAnswerKeys::kCalProfile)) {
            // A malformed profile is logged and left out; the readings of the other sensors remain
            // usable.
            if (auto profile = ReadProfile(value[route::AssistAnswerKeys::kCalProfile])) {
                readings.profiles[device] =
                    std::make_tuple(std::uint64_t{0}, place->second, place->first, profile);
            } else {
                spdlog::warn("alignment: the profile of assist sensor {} is malformed and not used", device);
            }
        } else if (readings.action == static_cast<std::uint8_t>(AlignmentAction::ApplyAlignment) ||
                   readings.action == static_cast<std::uint8_t>(AlignmentAction::ClearAlignment)) {
            // Zeros marked as no measurement (the step did not run there) must
            // not replace that sensor's range: it keeps what it had.
            if (!route::AnswerMarkedMeasured(value)) {
                spdlog::warn("alignment: assist sensor {} did not measure; its range is kept", device);
                continue;
            }
            const Json::Value& id = value[route::AssistAnswerKeys::kCurDeviceId];
            const std::string key = id.isString() ? id.asString() : std::string();
            if (value.isMember(route::AssistAnswerKeys::kCurrentMeasure)) {
                if (const auto area = route::ReadMeasure(value[route::AssistAnswerKeys::kCurrentMeasure])) {
                    readings.measurement_areas[key] = *area;
                } else {
                    spdlog::warn(
                        "alignment: the measuring range of assist sensor {} is malformed and not used",
                        device);
                }
            }
            const Json::Value& offset = value[route::AssistAnswerKeys::kSensorsYOffset];
            // NaN and infinity are not taken over, so the offset held so far for that sensor stays
            // in place.
            if (offset.isNumeric() && std::isfinite(offset.asDouble())) {
                readings.y_offsets[key] = offset.asDouble();
            }
        }
    }
    return readings;
}

void ScanAlignmentVekVisitor::CoreSecondPass() {
    if (has_other_devices) {
        CoreSecondPassWithOthers();
    } else {
        CoreSecondPassAlone();
    }
}

// Takes this sensor's new range and offset into the settings and then recalculates the combined
// range. The order matters: the combination is formed after the tables hold the values of this
// round, and UpdateSettings runs after the combined range is stored.
void ScanAlignmentVekVisitor::RefreshOwnMeasureInSettings(bool clearSyncBuffer) {
    auto& settings = setting::CoreSettingManager::Instance();
    {
        auto lock = settings.Lock();
        const auto own = measurement_areas_.find(own_device_id_);
        const auto existing = settings.MeasurementAreaTable.find(own_device_id_);
        if (own != measurement_areas_.end() && existing != settings.MeasurementAreaTable.end()) {
            existing->second = own->second;
        }
    }
    if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = coreSettings->Lock();
        const auto own = y_offsets_.find(own_device_id_);
        const auto existing = coreSettings->YOffsetTable.find(own_device_id_);
        if (own != y_offsets_.end() && existing != coreSettings->YOffsetTable.end()) {
            existing->second = own->second;
        }
    }
    // Called between the two locked blocks, so the settings lock taken by this method is not held
    // during the calculation.
    main_measurement_area_ = CameraUtility::CalMultiSensorMainCombinedMeasure();
    {
        auto lock = settings.Lock();
        settings.MainMeasurementArea.second = main_measurement_area_;
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    // Applying an alignment asks for this, so that frames gathered under the old transforms are
    // not paired with new ones; clearing does not.
    if (clearSyncBuffer) {
        if (auto* memory = route::RunningModule<FrameMemoryManager>()) {
            memory->ClearMultiSensorSyncFrameBuffer();
        }
    }
}

// Closes a step shared with the assists and names the next. An alignment goes through
// ClearAlignmentBeforeRequestProfile, RequestProfile, ApplyAlignment and VekSingleFrameCapture; a
// clearing through ClearAlignment and VekSingleFrameCapture. Where the master has to trigger in
// between, NeedMaster is used and the control picks the step that follows.
void ScanAlignmentVekVisitor::CoreSecondPassWithOthers() {
    auto& settings = setting::CoreSettingManager::Instance();
    switch (static_cast<AlignmentAction>(action_)) {
        case AlignmentAction::ClearAlignmentBeforeRequestProfile:
            NeedMaster(action_);
            return;
        case AlignmentAction::RequestProfile: {
            bool member = false;
            {
                auto lock = settings.Lock();
                const auto own = settings.MatrixEditTable.find(own_device_id_);
                // Whether this sensor is enabled in the matrix. If it is, its own profile is
                // required; if not, the calculation goes ahead with the profiles of the others.
                member = own != settings.MatrixEditTable.end() && own->second.enabled;
            }
            if (!own_profile_taken_ && member) {
                success = false;
            } else {
                success = calculation_.Calculate(settings_, profiles_, calibration_results_).second;
            }
            {
                auto lock = settings.Lock();
                if (success) {
                    // Only sensors that already have a table entry get a transform. The order of
                    // values is the one used in ReconstructionAlone.
                    for (const auto& [device, result] : calibration_results_) {
                        const auto entry = settings.SensorTransformationTable.find(device);
                        if (entry != settings.SensorTransformationTable.end()) {
                            const auto& [angle, x, z] = result;
                            entry->second = {x, 0.0, z, 0.0, angle, 0.0};
                        }
                    }
                    settings.Alignment.aligned = true;
                }
                // A failed attempt does not touch aligned, so sensors that were aligned before
                // still show ALIGNED.
                settings.Alignment.statusText =
                    Localised(settings.Alignment.aligned ? "ALIGNED" : "UNALIGNED");
                settings.Alignment.requestCode = 0;
            }
            // Sent after a failure too. The notice then carries a false result, and the next walk
            // refreshes the earlier parameters before it reports the failure.
            NeedAssist(AlignmentAction::ApplyAlignment);
            return;
        }
        case AlignmentAction::ApplyAlignment:
            RefreshOwnMeasureInSettings(true);
            // The failure is reported only now, after the reconstruction has brought the earlier
            // parameters back and the range has been refreshed.
            if (success) {
                NeedMaster(action_);
            } else {
                Finish(failure_text_);
            }
            return;
        case AlignmentAction::ClearAlignment: {
            // The lock lasts to the end of this inner block, because RefreshOwnMeasureInSettings
            // takes the same lock itself.
            auto lock = settings.Lock();
            settings.Alignment.aligned = false;
            settings.Alignment.statusText = Localised("UNALIGNED");
            settings.Alignment.requestCode = 0;
            for (auto& [device, entry] : settings.SensorTransformationTable) {
                entry = Transform{};
            }
        }
            RefreshOwnMeasureInSettings(false);
            NeedMaster(action_);
            return;
        case AlignmentAction::VekSingleFrameCapture: {
            {
                // This visitor is new and has none of the tables yet. They are loaded from the
                // settings here for the point cloud visit, which follows because this step sends
                // no notice.
                auto lock = settings.Lock();
                alignment_table_ = settings.SensorTransformationTable;
                main_measurement_area_ = settings.MainMeasurementArea.second;
                measurement_areas_ = settings.MeasurementAreaTable;
            }
            if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
                auto lock = coreSettings->Lock();
                y_offsets_ = {coreSettings->YOffsetTable.begin(), coreSettings->YOffsetTable.end()};
            }
            route::RunCoreSingleFrames(kSingleFrameTries);
            return;
        }
        default:
            return;
    }
}

// Stores what ReconstructionAlone found and settles the status. A failed alignment ends the walk
// here; success and a clearing go on to the point clouds.
void ScanAlignmentVekVisitor::CoreSecondPassAlone() {
    auto& settings = setting::CoreSettingManager::Instance();
    std::int32_t requested = 0;
    {
        auto lock = settings.Lock();
        // Copied before it is set back to 0 further down, as the decision about the failure is
        // made after the lock is released.
        requested = settings.Alignment.requestCode;
        auto& table = settings.SensorTransformationTable;
        if (requested == kAlign && success) {
            if (settings_.alignmentType == kMoving) {
                const auto& [speed, zAngle, z, yAngle, x] = calculation_.moving_result;
                // A moving target writes this sensor's entry and creates it if there is none; the
                // stationary branch updates existing entries only.
                table[own_device_id_] = {x, 0.0, z, 0.0, yAngle, zAngle};
            } else if (settings_.alignmentType == kStationary) {
                for (const auto& [device, result] : calibration_results_) {
                    if (const auto entry = table.find(device); entry != table.end()) {
                        const auto& [angle, x, z] = result;
                        entry->second = {x, 0.0, z, 0.0, angle, 0.0};
                    }
                }
            }
        } else if (requested == kClear) {
            for (auto& [device, entry] : table) {
                entry = Transform{};
            }
            settings.Alignment.aligned = false;
        }
        if (requested == kClear) {
            settings.Alignment.statusText = Localised("UNALIGNED");
        } else {
            // aligned is set on success and otherwise keeps its value, so a failed attempt does
            // not hide an earlier alignment.
            if (success) {
                settings.Alignment.aligned = true;
            }
            settings.Alignment.statusText = Localised(settings.Alignment.aligned ? "ALIGNED" : "UNALIGNED");
        }
        settings.Alignment.requestCode = 0;
        // Only a measure the reconstruction took: zeros would stand as the
        // measuring range.
        if (const auto own = measurement_areas_.find(own_device_id_); own != measurement_areas_.end()) {
            settings.MeasurementAreaTable[own_device_id_] = own->second;
            main_measurement_area_ = own->second;
            settings.MainMeasurementArea.second = own->second;
        }
        // Copied after the changes above, so the point cloud generator gets the new transforms and
        // not those from before the request.
        alignment_table_ = table;
    }
    if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = coreSettings->Lock();
        if (const auto own = y_offsets_.find(own_device_id_); own != y_offsets_.end()) {
            coreSettings->YOffsetTable[own_device_id_] = own->second;
        }
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    // By now the request code has been reset and the status text updated, so the settings are
    // consistent even though the walk stops.
    if (requested == kAlign && !success) {
        Finish(failure_text_);
        return;
    }
    route::RunCoreSingleFrames(kSingleFrameTries);
    route::RunCoreSingleFrames(kSingleFrameTries);
}

// Last station of a successful walk: hands over the transforms, ranges and offsets that the core
// visit gathered, then reports success.
void ScanAlignmentVekVisitor::PointCloudGeneration() {
    route::HandTablesToPointCloudGenerator(alignment_table_, measurement_areas_, y_offsets_);
    Finish("");
}

// --- The reply ---

SendScanAlignmentResultToFrontend::SendScanAlignmentResultToFrontend(std::string requestRunTimeGuid,
                                                                     error::ErrorMsg error)
    : IModuleVisitor(EModuleTyp_Core),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      error_(std::move(error)) {}

// The reply goes core, reconstruction, core. On the first core visit the flag is still set and
// PostUpdate copies the outputs; clearing it here makes the second core visit send the answer and
// ends the chain after it.
EModuleTyp SendScanAlignmentResultToFrontend::GetNexVekModule() {
    if (cur_module_ == EModuleTyp_Core && go_to_reconstruction_) {
        go_to_reconstruction_ = false;
        return EModuleTyp_ReConstruction;
    }
    if (cur_module_ == EModuleTyp_ReConstruction) {
        return EModuleTyp_Core;
    }
    return EModuleTyp_None;
}

void SendScanAlignmentResultToFrontend::PostUpdate() {
    if (cur_module_ == EModuleTyp_ReConstruction) {
        DriveOutputs();
        return;
    }
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    if (go_to_reconstruction_) {
        TakeOutputs();
        return;
    }
    if (answered_) {
        return;
    }
    const Json::Value models = route::RelatedModelsJson(scan::ScanCommonGuid::SensorAlignmentGuid_);
    // Refreshing the sensors' models may fail without costing the frontend its reply: the error is
    // logged, and the models collected above are sent.
    try {
        route::RefreshLayoutDeviceModels(scan::ScanCommonGuid::SensorAlignmentGuid_);
    } catch (const std::exception& error) {
        spdlog::error("alignment reply: refreshing the sensors' models: {}", error.what());
    }
    Answer(utility::JsonToStdString(models));
}

// Copies the output table and the state under the lock, so that the reconstruction visit can drive
// the outputs without holding it.
void SendScanAlignmentResultToFrontend::TakeOutputs() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr) {
        return;
    }
    auto lock = settings->Lock();
    digital_outputs_ = settings->DigitalOutputTable;
    aligned_ = settings->Alignment.aligned;
}

void SendScanAlignmentResultToFrontend::DriveOutputs() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        return;
    }
    for (const auto& [channel, output] : digital_outputs_) {
        // Only enabled outputs bound to the alignment event are driven; the others are left as
        // they are.
        if (output.enable && output.trigger_event == setting::DigitalOutputSetting::kAlignmentStateEvent) {
            recon->DigitalAlignmentOutput(channel, aligned_);
        }
    }
}

void SendScanAlignmentResultToFrontend::OnDropped() {
    // Without the core module the reply still goes out, without models.
    Answer(R"({"models":[]})");
}

// Sends the final message at most once, whether it is reached through the normal walk or through
// OnDropped. is_end true sets it apart from the progress messages with the same GUID.
void SendScanAlignmentResultToFrontend::Answer(const std::string& models) {
    if (answered_) {
        return;
    }
    answered_ = true;
    command::ScanAlignmentCmd reply(kAlignmentGuid);
    reply.is_end = true;
    reply.parameter_serialize_string = models;
    reply.run_time_guid = request_run_time_guid_;
    reply.error = error_;
    route::SendToFrontend(route::CommandToText(reply));
}

// --- The control ---

namespace route {

const std::string ScanAlignmentControl::scan_alignment_vek_notify_name_ =
    "C4BF2547-FEFE-4AC5-A1DA-AF99D5C706AD";
const std::string ScanAlignmentControl::scan_alignment_need_assist_vek_notify_ =
    "13ECA977-AA61-473F-9CF8-78BCF61D5715";
const std::string ScanAlignmentControl::scan_alignment_need_master_vek_notify_ =
    "B9B23C86-3DBC-4437-BBAB-B4AFEFFBFAD3";

ScanAlignmentControl::ScanAlignmentControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

ScanAlignmentControl::~ScanAlignmentControl() {
    ReleaseRunningAlignment();
}

std::shared_ptr<ScanAlignmentVekVisitor> ScanAlignmentControl::RunningAlignment() {
    return RunningHolder();
}

void ScanAlignmentControl::ReleaseRunningAlignment() {
    // A control that was refused because another alignment was running does not own the slot.
    // Without this test its destructor would cancel the other one's work.
    if (owns_running_) {
        auto& holder = RunningHolder();
        if (holder) {
            // A capture loop of a control that is gone has nobody to report to.
            holder->Cancel();
        }
        holder.reset();
        owns_running_ = false;
    }
}

void ScanAlignmentControl::InitCmd(std::shared_ptr<command::Command> cmd) {
    // A request reaching the running control becomes the request the final
    // reply answers; the correlation GUID stays, so answers already on their
    // way still count.
    if (started_) {
        follow_up_ = cmd;
    }
    RunTimeControlBase::InitCmd(std::move(cmd));
}

// The first call starts the request; later calls come from follow-up requests and can only cancel.
void ScanAlignmentControl::VekControl() {
    if (!started_) {
        started_ = true;
        RunTimeControlBase::VekControl();
        return;
    }
    // Only a cancel acts, and at once.
    const auto followUp =
        std::dynamic_pointer_cast<command::ScanAlignmentCmd>(std::exchange(follow_up_, nullptr));
    // A local copy keeps the visitor alive during the cancel even if the slot is emptied
    // meanwhile. Ownership is checked as well, so that a control cannot cancel an alignment it did
    // not start.
    const auto running = RunningHolder();
    if (followUp && followUp->cancel_moving_align_vek && running && owns_running_) {
        running->Cancel();
    }
}

void ScanAlignmentControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::ScanAlignmentCmd>(command);
    if (!request_) {
        FailControl("the request is not an alignment request");
        return;
    }
    moving_calibration_ = std::make_shared<scan::MovingCalibration>();
    auto& holder = RunningHolder();
    // A visitor whose walk has ended no longer blocks the slot, even if its control has not
    // released it yet.
    if (holder && holder->Ended()) {
        holder.reset();
    }
    if (holder) {
        FailControl("another alignment is running");
        return;
    }
    auto visitor = std::make_shared<ScanAlignmentVekVisitor>(EModuleTyp_ReConstruction);
    visitor->moving_calibration = moving_calibration_;
    visitor->command = request_;
    visitor->first_run = true;
    visitor->has_other_devices = has_assist_sensors;
    visitor->request_run_time_guid = request_run_time_guid;
    visitor->control_id = control_run_time_guid;
    // Put into the slot before it is posted, so that a cancel finds the visitor as soon as its
    // walk can start.
    holder = visitor;
    owns_running_ = true;
    PostVisitor(visitor);
    AwaitOwnReport();
}

// Names what the control is waiting for: first the master, then the first assist without an
// answer, and otherwise the walk through the modules.
std::string ScanAlignmentControl::DescribeOwnWait() const {
    if (master_awaited_ && !master_answered_) {
        return "the master's software trigger for the alignment";
    }
    for (const auto& [device, answer] : assist_answers_) {
        if (!answer.first) {
            return "assist sensor " + device + " in the alignment";
        }
    }
    return "the alignment in the modules";
}

void ScanAlignmentControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    // Step notices carry the id of the control they belong to, and those of other controls are
    // dropped here. Backend answers are of another type and are matched by id in OnBackendAnswer.
    if (step != nullptr && step->control_id != control_run_time_guid) {
        return;
    }
    if (name == scan_alignment_vek_notify_name_) {
        const auto* finished = dynamic_cast<const ScanAlignmentVekNotify*>(notify.get());
        if (finished == nullptr) {
            return;
        }
        error_text_ = finished->error_text;
        warning_text_ = finished->warning_text;
        // The wait is stopped before finishing, so it cannot run out on a request that already has
        // its result.
        StopOwnWait();
        ToFinishControlLogic();
    } else if (name == scan_alignment_need_assist_vek_notify_) {
        const auto* need = dynamic_cast<const ScanAlignmentNeedAssistVekNotify*>(notify.get());
        if (need != nullptr && has_assist_sensors) {
            OnNeedAssist(*need);
        }
    } else if (name == scan_alignment_need_master_vek_notify_) {
        const auto* need = dynamic_cast<const ScanAlignmentNeedMasterVekNotify*>(notify.get());
        if (need != nullptr && has_assist_sensors) {
            OnNeedMaster(*need);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        OnBackendAnswer(*notify);
    }
}

void ScanAlignmentControl::OnNeedAssist(const ScanAlignmentNeedAssistVekNotify& need) {
    assist_answers_.clear();
    // A disabled assist sensor never answers.
    for (const auto& [device, entry] : std::get<3>(layout)) {
        if (std::get<0>(entry)) {
            assist_answers_[device] = {false, std::string()};
        }
    }
    // These flags choose the way on in ProceedIfComplete: after this round a visitor resumes with
    // the answers. OnNeedMaster sets them the other way round, so only one of the two ways is
    // open.
    master_awaited_ = false;
    assists_after_master_ = false;
    resume_visitor_ = true;
    last_calculation_result_ = need.calculation_result;
    command::ScanAlignmentForAssistCmd forward(kAlignmentForAssistGuid);
    // The control's own id goes out, not the request's. Answers bring it back as
    // feed_back_cmd_run_time_guid, and OnBackendAnswer accepts no other.
    forward.run_time_guid = control_run_time_guid;
    forward.action = need.action;
    for (const auto& [device, result] : need.calibration_results) {
        forward.cal_params[device] = {std::get<0>(result), std::get<1>(result), std::get<2>(result)};
    }
    forward.calc_result = need.calculation_result;
    const std::string text = CommandToText(forward);
    if (text.empty()) {
        FailControl("the alignment step cannot be sent to the assist sensors");
        return;
    }
    SendToOtherBackends(text);
    StartOwnWait(ModuleWaitTimeout() * 2);
    // With all assists disabled no answer will arrive to move things on, so the round is completed
    // at once.
    if (assist_answers_.empty()) {
        ProceedIfComplete();
    }
}

void ScanAlignmentControl::OnNeedMaster(const ScanAlignmentNeedMasterVekNotify& need) {
    // Emptied so that only the master counts in this round; answers from the step before must not
    // be taken for new ones.
    assist_answers_.clear();
    master_awaited_ = true;
    // Without a master nobody triggers; the step goes on as if it had.
    master_answered_ = !ControlAnswerCollector::LayoutHasMaster();
    assists_after_master_ = true;
    resume_visitor_ = false;
    master_action_ = need.action;
    command::MasterSoftWareTriggerCmd trigger;
    trigger.run_time_guid = control_run_time_guid;
    trigger.software_trigger = true;
    const std::string text = CommandToText(trigger);
    if (text.empty()) {
        FailControl("the master trigger for the alignment cannot be sent");
        return;
    }
    SendToOtherBackends(text);
    StartOwnWait(ModuleWaitTimeout() * 2);
    if (master_answered_) {
        ProceedIfComplete();
    }
}

void ScanAlignmentControl::OnBackendAnswer(const IStateNotify& notify) {
    const std::string* text = NotifyText(notify);
    Json::Value answer;
    if (text == nullptr || text->empty() || !utility::ParseJsonText(*text, answer) || !answer.isObject()) {
        return;
    }
    // Gives an empty text for an absent key or a value that is not a string, so a malformed answer
    // fails the comparisons below and is ignored.
    const auto field = [&answer](const char* key) {
        return answer[key].isString() ? answer[key].asString() : std::string();
    };
    if (field("feed_back_cmd_run_time_guid") != control_run_time_guid) {
        return;
    }
    const std::string guid = field("guid");
    if (guid == kMasterAnswerGuid) {
        if (!master_awaited_) {
            return;
        }
        master_answered_ = true;
    } else if (guid == kAssistAnswerGuid) {
        const auto entry = assist_answers_.find(field("device_id"));
        // Answers from devices that were not asked, and second answers from the same device, are
        // ignored; the first one stands.
        if (entry == assist_answers_.end() || entry->second.first) {
            return;
        }
        entry->second = {true, field("ext_str")};
    } else {
        return;
    }
    ProceedIfComplete();
}

// Called after each accepted answer, and goes on only when nothing is outstanding. The flags are
// cleared as they are used, so a further call in the same round does nothing.
void ScanAlignmentControl::ProceedIfComplete() {
    for (const auto& [device, answer] : assist_answers_) {
        if (!answer.first) {
            return;
        }
    }
    if (master_awaited_ && !master_answered_) {
        return;
    }
    if (!resume_visitor_ && !assists_after_master_) {
        return;  // this round was already taken
    }
    StopOwnWait();
    if (resume_visitor_) {
        resume_visitor_ = false;
        auto visitor = std::make_shared<ScanAlignmentVekVisitor>(EModuleTyp_Core);
        visitor->moving_calibration = moving_calibration_;
        visitor->has_other_devices = has_assist_sensors;
        visitor->first_reconstruction_pass = false;
        visitor->assist_answers = assist_answers_;
        // Makes the visitor read the answers instead of the request. It starts at the core module,
        // as the request has already been taken into the settings by the first walk.
        visitor->resume = true;
        visitor->success = last_calculation_result_;
        visitor->request_run_time_guid = request_run_time_guid;
        visitor->control_id = control_run_time_guid;
        PostVisitor(visitor);
        AwaitOwnReport();
    }
    if (assists_after_master_) {
        assists_after_master_ = false;
        master_awaited_ = false;
        // Derives the step after the master's trigger: clearing before the profiles leads to
        // RequestProfile, while applying or clearing an alignment leads to VekSingleFrameCapture.
        // Other actions send nothing.
        AlignmentAction next = AlignmentAction::None;
        if (master_action_ ==
            static_cast<std::uint8_t>(AlignmentAction::ClearAlignmentBeforeRequestProfile)) {
            next = AlignmentAction::RequestProfile;
        } else if (master_action_ == static_cast<std::uint8_t>(AlignmentAction::ApplyAlignment) ||
                   master_action_ == static_cast<std::uint8_t>(AlignmentAction::ClearAlignment)) {
            next = AlignmentAction::VekSingleFrameCapture;
        }
        if (next != AlignmentAction::None) {
            // Sent through the hub with this control's id, so it comes back through
            // UpdateControlLogic to OnNeedAssist like a notice from a visitor. The result is false
            // because neither of the two steps uses it.
            auto notice = std::make_shared<ScanAlignmentNeedAssistVekNotify>(control_run_time_guid);
            notice->action = static_cast<std::uint8_t>(next);
            notice->calculation_result = false;
            NotifyHub(std::move(notice));
        }
    }
}

void ScanAlignmentControl::SendResultMsgToFrontend() {
    // The slot is freed before the reply is posted, so a request sent on receipt of the reply does
    // not find this alignment still in it.
    ReleaseRunningAlignment();
    error::ErrorMsg error;
    // An error takes precedence over a warning. With neither text the error stays at its defaults
    // apart from the code 0 set below.
    if (!error_text_.empty()) {
        error.error_level = 4;
        error.error_msg = error_text_;
    } else if (!warning_text_.empty()) {
        error.error_level = 2;
        error.error_msg = warning_text_;
    }
    error.error_code = 0;
    PostVisitor(std::make_shared<SendScanAlignmentResultToFrontend>(request_run_time_guid, error));
    PostVisitor(std::make_shared<ToolReRunVisitor>());
}

}  // namespace route
}  // namespace Quorvane
