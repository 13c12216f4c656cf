/*
 * Carries out, on an assist sensor, the setting changes forwarded to it. A control's StartWork
 * casts the forwarded command to the type it handles, checks the numbers that need it, and posts a
 * visitor with the values and the control's identity. A returned text is the reason for refusing;
 * an empty one means there is none. The two frame-rate controls post no visitor: TellFrameRate
 * passes the rate on and sends the closing notice itself.
 */
#include "Quorvane/route/assist/AcquisitionAssistControls.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/route/assist/AcquisitionAssistVisitors.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace Quorvane::route {

// A control gives its name from this list to AssistControlBase, and TellFrameRate puts the same
// name into its notice, so the two must stay equal. The strings are built at program start; a
// static object in another source file should not create a control, as they may still be empty
// then.
const std::string AcquisitionAssistNotifyNames::trigger_source_ = "A16B4757-4AC6-4D28-8428-D1F97ACB6ED8";
const std::string AcquisitionAssistNotifyNames::scan_model_ = "BAB98B8D-BB22-4612-9DF7-350E86467655";
const std::string AcquisitionAssistNotifyNames::switch_device_ = "2E5360A4-463C-4EBB-90D7-B87863AE282A";
const std::string AcquisitionAssistNotifyNames::uniform_ = "E3F6AE1C-DDF7-474E-B6F2-9E6ABCC1D76F";
const std::string AcquisitionAssistNotifyNames::intensity_ = "C97B2A5F-2AAE-4DC6-BA8B-439BCA61422B";
const std::string AcquisitionAssistNotifyNames::advance_ = "7D983FC5-FF55-4050-B3D1-83EBBC8CA7F5";
const std::string AcquisitionAssistNotifyNames::solution_ = "42229C1B-0F20-4FC1-8AF0-3B821F1F2039";
const std::string AcquisitionAssistNotifyNames::multi_exposure_ = "FAD32DD7-3965-4745-91D8-EED3CABC0FD0";
const std::string AcquisitionAssistNotifyNames::point_cloud_gen_ =
    "C8262688 - EC15 - 4295 - 8B7E-5A4DD91ABBAE";
const std::string AcquisitionAssistNotifyNames::part_detection_ = "32621607-DEF0-4883-89C5-62D01D520EE5";
const std::string AcquisitionAssistNotifyNames::laser_ = "F183741B-7AA3-4146-B49C-9C9C60524191";
const std::string AcquisitionAssistNotifyNames::sub_sampling_ = "FBD64278-4DC5-4139-9786-4B9B068651AE";
const std::string AcquisitionAssistNotifyNames::motion_calibration_ = "006144A1-1419-447C-90F7-0E91F19A322C";
const std::string AcquisitionAssistNotifyNames::transform_ = "26F3D7BA-FD7E-4588-B38E-ED93343BC0EC";

namespace {

using Names = AcquisitionAssistNotifyNames;

// Gives an empty pointer both for no command and for one of another type, so the callers need a
// single check. The result shares ownership with the command.
template <class CmdT>
std::shared_ptr<CmdT> Forwarded(const std::shared_ptr<command::DataCommand>& cmd) {
    return std::dynamic_pointer_cast<CmdT>(cmd);
}

const char* const kNotThisCommand = "the forwarded command is not the one this control carries out";

std::string FpsRefusal(double fps) {
    return "the forwarded frame rate " + std::to_string(fps) + " is out of range";
}

// Rates the reconstruction and capture side take rounded up.
std::optional<std::uint32_t> CeiledFps(double fps) {
    // Rounds up before the range check, so 12.2 is judged and used as 13. Infinity and
    // not-a-number go on as they are, and ModuleFps has the say on them.
    return AssistControlBase::ModuleFps(std::isfinite(fps) ? std::ceil(fps) : fps);
}

// The capture throttle divides by the spacing.
std::string TriggerRefusal(std::uint32_t /*mode*/, float spacing) {
    // Not-a-number compares false with zero, so the sign test alone would let it pass; the finite
    // test has to stand beside it.
    if (!std::isfinite(spacing) || spacing <= 0.0f) {
        return "the forwarded point spacing " + std::to_string(spacing) + " is no positive number";
    }
    return {};
}

}  // namespace

ScanTriggerSourceControlUsedInAssist::ScanTriggerSourceControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::trigger_source_) {}

std::string ScanTriggerSourceControlUsedInAssist::StartWork() {
    // Before "::" the name means the namespace, as an argument it means the member that holds the
    // forwarded command.
    auto cmd = Forwarded<command::ScanTriggerSourceCmdForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    const auto fps = CeiledFps(cmd->module_fps);
    if (!fps) {
        return FpsRefusal(cmd->module_fps);
    }
    if (auto refusal = TriggerRefusal(cmd->trigger_mode, cmd->point_space); !refusal.empty()) {
        return refusal;
    }
    // Posted last, after the checks, so a refused command has changed nothing. Reading *fps is
    // valid only because the empty case returned above.
    PostVisitor(std::make_shared<ScanTriggerSourceAssistVekVisitor>(cmd->trigger_mode, cmd->point_space, *fps,
                                                                    ControlIdentity()));
    return {};
}

ScanModelControlUsedInAssist::ScanModelControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::scan_model_) {}

std::string ScanModelControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::ScanModelForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    const auto fps = CeiledFps(cmd->module_fps);
    if (!fps) {
        return FpsRefusal(cmd->module_fps);
    }
    if (auto refusal = TriggerRefusal(cmd->trigger_mode, cmd->point_space); !refusal.empty()) {
        return refusal;
    }
    const command::AdvanceMaterial& m = cmd->advance_material;
    AssistScanModelValues values;
    values.scan_model = cmd->scan_model;
    values.trigger_mode = cmd->trigger_mode;
    values.point_space = cmd->point_space;
    values.fps = *fps;
    // Filled by position, so the order matters: the minimum spot width comes last and not next to
    // the maximum, with four zeros in between. Swapping the two widths would still compile.
    values.material = {m.material_type, m.spot_threshold, m.spot_width_max, m.spot_selection, 0, 0.0, 0, 0,
                       m.spot_width_min};
    PostVisitor(std::make_shared<ScanModelAssistVekVisitor>(values, ControlIdentity()));
    return {};
}

SwitchDeviceControlUsedInAssist::SwitchDeviceControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::switch_device_) {}

std::string SwitchDeviceControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::SwitchActiveDeviceForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // The named device is not compared with this sensor's own id, unlike in the advance and
    // multi-exposure controls: the visitor is posted whichever sensor is named.
    PostVisitor(std::make_shared<SwitchDeviceSourceAssistVekVisitor>(cmd->device_id, ControlIdentity()));
    return {};
}

ScanUniformControlUsedInAssist::ScanUniformControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::uniform_) {}

std::string ScanUniformControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::ScanUniformCmdForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // A rate out of range refuses the whole command, so the uniform setting is not changed without
    // its matching rate.
    const auto fps = CeiledFps(cmd->module_fps);
    if (!fps) {
        return FpsRefusal(cmd->module_fps);
    }
    PostVisitor(std::make_shared<ScanUniformAssistVekVisitor>(cmd->uniform, *fps, ControlIdentity()));
    return {};
}

ScanIntensityControlUsedInAssist::ScanIntensityControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::intensity_) {}

std::string ScanIntensityControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::ScanCollectIntensityCmdForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // Checked ahead of the visitor for the same reason as in the uniform control: the intensity
    // switch and the rate are taken together or not at all.
    const auto fps = CeiledFps(cmd->module_fps);
    if (!fps) {
        return FpsRefusal(cmd->module_fps);
    }
    PostVisitor(std::make_shared<ScanCollectIntensityAssistVekVisitor>(cmd->collect_intensity, *fps,
                                                                       ControlIdentity()));
    return {};
}

ScanAdvanceControlUsedInAssist::ScanAdvanceControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::advance_) {}

std::string ScanAdvanceControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::ScanAdvanceForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // A command for another sensor is no error, so no refusal text is returned. Since an empty
    // text is also what a started command returns, DropUnanswered is what tells the two apart.
    if (cmd->device_id != own_device_id) {
        DropUnanswered();
        return {};
    }
    // A copy, because the command is shared and the values below are replaced for this sensor's
    // visitor only.
    command::AdvanceMaterial m = cmd->advance;
    // With type 0, a forwarded threshold of 40 and widths of 5 to 60 are posted as 10 and 1 to
    // 128. The spot selection is passed on as it came, and other types keep all their values.
    if (m.material_type == 0) {
        // The diffuse material always works with these.
        m.spot_threshold = 10;
        m.spot_width_max = 128;
        m.spot_width_min = 1;
    }
    PostVisitor(std::make_shared<ScanAdvanceAssistVekVisitor>(
        AcquisitionAssistTarget::AdvanceMaterial{m.material_type, m.spot_threshold, m.spot_width_max,
                                                 m.spot_selection, 0, 0.0, 0, 0, m.spot_width_min},
        ControlIdentity()));
    return {};
}

ScanSolutionControlUsedInAssist::ScanSolutionControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::solution_) {}

std::string ScanSolutionControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::ScanSolutionForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // The field holds a point spacing, as the refusal text says. Zero, negative and non-finite
    // values are turned away before a visitor exists.
    if (!std::isfinite(cmd->solution) || cmd->solution <= 0.0f) {
        return "the forwarded point spacing " + std::to_string(cmd->solution) + " is no positive number";
    }
    PostVisitor(std::make_shared<ScanSolutionAssistVekVisitor>(cmd->solution, ControlIdentity()));
    return {};
}

MultiExposureActiveIndexControlUsedInAssist::MultiExposureActiveIndexControlUsedInAssist(
    const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::multi_exposure_) {}

std::string MultiExposureActiveIndexControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::MulitExposureActiveIndexForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // Same rule as in the advance control: the sensor that is named acts, the others drop the
    // command without a refusal.
    if (cmd->device_id != own_device_id) {
        DropUnanswered();
        return {};
    }
    PostVisitor(std::make_shared<MultiExposureActiveIndexAssistVekVisitor>(
        cmd->active_index_enable, cmd->active_index_value, ControlIdentity()));
    return {};
}

namespace {

// The frame rate alone, told from the hub; the member's own notice ends it.
std::string TellFrameRate(const std::shared_ptr<command::DataCommand>& command, const std::string& notifyName,
                          const std::string& controlId) {
    // A free function has no access to the control's members, so the command, the notice name and
    // the identity are handed in.
    auto cmd = std::dynamic_pointer_cast<command::ModuleFpsForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // Goes straight to ModuleFps without CeiledFps, so no rounding up takes place here before the
    // range check.
    const auto fps = AssistControlBase::ModuleFps(cmd->module_fps);
    if (!fps) {
        return FpsRefusal(cmd->module_fps);
    }
    // The rate is told before the notice goes out, because the notice ends the control; the other
    // way round it could end with the rate not yet passed on.
    FPSUtlity::NotifyModuleFpsWithFps(false, *fps);
    NotifyHub(std::make_shared<AssistStepNotify>(notifyName, controlId));
    return {};
}

}  // namespace

ScanPointCloudGenControlUsedInAssist::ScanPointCloudGenControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::point_cloud_gen_) {}

std::string ScanPointCloudGenControlUsedInAssist::StartWork() {
    // The name has to be this control's own, the one its constructor gave to the base. With the
    // part detection name, the notice would not match the control that is waiting.
    return TellFrameRate(command, Names::point_cloud_gen_, ControlIdentity());
}

ScanPartDetectionControlUsedInAssist::ScanPartDetectionControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::part_detection_) {}

std::string ScanPartDetectionControlUsedInAssist::StartWork() {
    return TellFrameRate(command, Names::part_detection_, ControlIdentity());
}

LaserSetupControlUsedInAssist::LaserSetupControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::laser_) {}

std::string LaserSetupControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::LaserSettingCmdForAssist>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // No frame rate is handed on with the laser values, so a wrong command type is the one ground
    // for refusal here.
    PostVisitor(
        std::make_shared<LaserSettingAssistVekVisitor>(cmd->laser_power, cmd->laser_mode, ControlIdentity()));
    return {};
}

MotionCalibrationControlUsedInAssist::MotionCalibrationControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::motion_calibration_) {}

std::string MotionCalibrationControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::MotionCalibrationForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    const auto fps = CeiledFps(cmd->module_fps);
    if (!fps) {
        return FpsRefusal(cmd->module_fps);
    }
    // The capture throttle divides by both.
    if (!std::isfinite(cmd->encoder_resolution) || cmd->encoder_resolution <= 0.0) {
        return "the forwarded encoder resolution " + std::to_string(cmd->encoder_resolution) +
               " is no positive number";
    }
    // Tested apart from the resolution so that the text names the value that was refused.
    if (!std::isfinite(cmd->encoder_point_space) || cmd->encoder_point_space <= 0.0f) {
        return "the forwarded point spacing " + std::to_string(cmd->encoder_point_space) +
               " is no positive number";
    }
    // The visitor takes the spacing before the resolution, the reverse of the checks above. Both
    // are plain numbers, so a swap would compile unnoticed.
    PostVisitor(std::make_shared<MotionCalibrationVekInAssistVisitor>(
        cmd->trigger_type, cmd->encoder_point_space, cmd->encoder_resolution, *fps, ControlIdentity()));
    return {};
}

ScanTransformControlUsedInAssist::ScanTransformControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::transform_) {}

std::string ScanTransformControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::ScanTransformForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // All values are looked at before anything is posted. A single not-a-number would spread into
    // the coordinates computed with it, so one bad value refuses the whole transform.
    for (double value : cmd->transform) {
        if (!std::isfinite(value)) {
            return "the forwarded transform holds a value that is no number; the old transform stays";
        }
    }
    // This sensor's id and the active one are both passed, as no comparison between them is made
    // here.
    PostVisitor(std::make_shared<ScanTransformAssistVekVisitor>(
        own_device_id, cmd->action, cmd->active_device_id, cmd->transform, ControlIdentity()));
    return {};
}

SubSamplingControlUsedInAssist::SubSamplingControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, Names::sub_sampling_) {}

std::string SubSamplingControlUsedInAssist::StartWork() {
    auto cmd = Forwarded<command::SubSamplingForAssistCmd>(command);
    if (!cmd) {
        return kNotThisCommand;
    }
    // Refused before posting, so the state is not switched without a usable spacing. The sender
    // has already bounded it: switching on at 0.05 with a doubled minimum of 0.1 arrives here as
    // 0.1.
    if (!std::isfinite(cmd->cur_spacing) || cmd->cur_spacing <= 0.0) {
        return "the forwarded point spacing " + std::to_string(cmd->cur_spacing) + " is no positive number";
    }
    PostVisitor(std::make_shared<SubSamplingAssistVekVisitor>(own_device_id, cmd->sub_sampling_state,
                                                              cmd->cur_spacing, ControlIdentity()));
    return {};
}

}  // namespace Quorvane::route
