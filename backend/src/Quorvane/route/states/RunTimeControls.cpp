/*
 * Fills three registries with makers for the controls that serve requests: desktop commands and
 * forwarded assist commands by control class name, output-protocol requests by GUID. Each registry
 * has a constant table, and RegisterRunTimeControls and UnregisterRunTimeControls walk the same
 * tables, so what is added is also what is removed. Registration stores only makers; a control is
 * created when a registry's user calls its maker for a request. A new control therefore needs its
 * header, one line in the right table and the maker template that fits its constructor.
 */
#include "Quorvane/route/states/RunTimeControls.h"

#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/route/acquisition/HDRControl.h"
#include "Quorvane/route/acquisition/LaserSetupControl.h"
#include "Quorvane/route/acquisition/MultiExposureActiveIndexControl.h"
#include "Quorvane/route/acquisition/ScanAdvanceControl.h"
#include "Quorvane/route/acquisition/ScanExposureControl.h"
#include "Quorvane/route/acquisition/ScanIntensityCollectControl.h"
#include "Quorvane/route/acquisition/ScanModelControl.h"
#include "Quorvane/route/acquisition/ScanPartDetectionControl.h"
#include "Quorvane/route/acquisition/ScanPartMatchingControl.h"
#include "Quorvane/route/acquisition/ScanPointCloudGenControl.h"
#include "Quorvane/route/acquisition/ScanSolutionControl.h"
#include "Quorvane/route/acquisition/ScanTriggerSourceControl.h"
#include "Quorvane/route/acquisition/ScanUniformSourceControl.h"
#include "Quorvane/route/acquisition/SubSamplingControl.h"
#include "Quorvane/route/assist/AcquisitionAssistControls.h"
#include "Quorvane/route/assist/AssistRebootControl.h"
#include "Quorvane/route/assist/AssistSensorFpsControl.h"
#include "Quorvane/route/assist/AssistSystemLayoutControl.h"
#include "Quorvane/route/assist/ClearAssistCacheBufferControl.h"
#include "Quorvane/route/assist/ScanAlignmentControlUsedInAssist.h"
#include "Quorvane/route/assist/ScanAllParamsControlUsedInAssist.h"
#include "Quorvane/route/assist/ScanExposureControlUsedInAssist.h"
#include "Quorvane/route/assist/ScanROIControlUsedInAssist.h"
#include "Quorvane/route/assist/UpgradeControlUsedInAssist.h"
#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/geometry/MatrixEditControl.h"
#include "Quorvane/route/geometry/MotionCalibrationControl.h"
#include "Quorvane/route/geometry/ScanAlignmentControl.h"
#include "Quorvane/route/geometry/ScanROIControl.h"
#include "Quorvane/route/geometry/ScanTransformControl.h"
#include "Quorvane/route/job_system/ExceptAcceleratedSensorRecoverControl.h"
#include "Quorvane/route/job_system/ExportJobControl.h"
#include "Quorvane/route/job_system/FilterDataControl.h"
#include "Quorvane/route/job_system/InternalCmdControl.h"
#include "Quorvane/route/job_system/JobActiveToolNotifyControl.h"
#include "Quorvane/route/job_system/JobManagerControl.h"
#include "Quorvane/route/job_system/JobStateControl.h"
#include "Quorvane/route/job_system/MainSensorToAssistControl.h"
#include "Quorvane/route/job_system/ModifyNetWorkAddressControl.h"
#include "Quorvane/route/job_system/PlayStateControl.h"
#include "Quorvane/route/job_system/ProjectControl.h"
#include "Quorvane/route/job_system/ProjectDataUploadControl.h"
#include "Quorvane/route/job_system/RebootControl.h"
#include "Quorvane/route/job_system/RemoveRecordDataStateControl.h"
#include "Quorvane/route/job_system/RemoveToolControl.h"
#include "Quorvane/route/job_system/ResetStatusStaticsStateControl.h"
#include "Quorvane/route/job_system/SDKServerSettingControl.h"
#include "Quorvane/route/job_system/SaveCurrentJobControl.h"
#include "Quorvane/route/job_system/ShowProfileControl.h"
#include "Quorvane/route/job_system/StartupRuningControl.h"
#include "Quorvane/route/job_system/StatisticsParamsPinControl.h"
#include "Quorvane/route/job_system/SwitchActiveDeviceControl.h"
#include "Quorvane/route/job_system/SystemLayoutControl.h"
#include "Quorvane/route/job_system/ToolModifyControl.h"
#include "Quorvane/route/job_system/UpgradeControl.h"
#include "Quorvane/route/sdk/AnalogControl.h"
#include "Quorvane/route/sdk/AsciiControl.h"
#include "Quorvane/route/sdk/DigitalControl.h"
#include "Quorvane/route/sdk/EthernetAsciiControl.h"
#include "Quorvane/route/sdk/EthernetIpControl.h"
#include "Quorvane/route/sdk/ModbusControl.h"
#include "Quorvane/route/sdk/ProfinetControl.h"
#include "Quorvane/route/sdk/ProtocolPlayStateControl.h"
#include "Quorvane/route/sdk/ProtocolPnetSetNameControl.h"
#include "Quorvane/route/sdk/ProtocolSwitchJobControl.h"
#include "Quorvane/route/states/ProtocolSupportState.h"

#include <memory>

namespace Quorvane::route {
namespace {

// For controls that are constructed from the sensor layout alone. Each call of the returned maker
// creates a new control, so no state passes from one request to the next through the maker.
template <class ControlT>
FrontendControlMaker MakerOf() {
    // The command parameter is unnamed because it is not used, but it must stay: both templates
    // have to produce the same FrontendControlMaker type to share one table.
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>&) {
        return std::make_shared<ControlT>(layout);
    };
}

// For controls that keep the request from their construction.
template <class ControlT>
FrontendControlMaker MakerWithCommand() {
    // Passes the command on as it comes, without a null check, and shares ownership of it with the
    // control's constructor. ControlT needs a constructor that takes layout and command; with a
    // class that takes only the layout, the table line would not compile.
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>& cmd) {
        return std::make_shared<ControlT>(layout, cmd);
    };
}

// Holds just two pointers, so the table is constant data that is ready before any code runs, and
// no std::function is built until registration.
struct RunTimeControlEntry {
    // The key in FrontendControlRegistry. It is a plain string that the compiler does not compare
    // with the class in the template argument, so a rename has to change both.
    const char* control_class;
    // Points to a function that returns the maker, not to the maker itself, hence the call
    // entry.maker() at registration.
    FrontendControlMaker (*maker)();
};

// One line per control: registration and removal both walk this table.
const RunTimeControlEntry kRunTimeControls[] = {
    {"PlayStateControl", &MakerOf<PlayStateControl>},
    {"ScanExposureControl", &MakerOf<ScanExposureControl>},
    {"JobManagerControl", &MakerOf<JobManagerControl>},
    {"ProjectControl", &MakerWithCommand<ProjectControl>},
    {"ProjectDataUploadControl", &MakerOf<ProjectDataUploadControl>},
    {"UpgradeControl", &MakerOf<UpgradeControl>},
    {"RebootControl", &MakerOf<RebootControl>},
    {"ModifyNetWorkAddressControl", &MakerOf<ModifyNetWorkAddressControl>},
    {"InternalCmdControl", &MakerWithCommand<InternalCmdControl>},
    {"JobStateControl", &MakerOf<JobStateControl>},
    {"JobActiveToolNotifyControl", &MakerWithCommand<JobActiveToolNotifyControl>},
    {"ScanTriggerSourceControl", &MakerOf<ScanTriggerSourceControl>},
    {"ScanModelControl", &MakerOf<ScanModelControl>},
    {"ScanUniformSourceControl", &MakerOf<ScanUniformSourceControl>},
    {"ScanIntensityCollectControl", &MakerOf<ScanIntensityCollectControl>},
    {"ToolModifyControl", &MakerWithCommand<ToolModifyControl>},
    {"RemoveToolControl", &MakerOf<RemoveToolControl>},
    {"ResetStatusStaticsStateControl", &MakerWithCommand<ResetStatusStaticsStateControl>},
    {"ScanAlignmentControl", &MakerOf<ScanAlignmentControl>},
    {"ScanTransformControl", &MakerOf<ScanTransformControl>},
    {"ScanROIControl", &MakerOf<ScanROIControl>},
    {"MotionCalibrationControl", &MakerOf<MotionCalibrationControl>},
    {"MatrixEditControl", &MakerOf<MatrixEditControl>},
    {"StartupRuningControl", &MakerOf<StartupRuningControl>},
    {"SaveCurrentJobControl", &MakerOf<SaveCurrentJobControl>},
    {"ExportJobControl", &MakerOf<ExportJobControl>},
    {"StatisticsParamsPinControl", &MakerOf<StatisticsParamsPinControl>},
    {"HDRControl", &MakerOf<HDRControl>},
    {"RemoveRecordDataStateControl", &MakerWithCommand<RemoveRecordDataStateControl>},
    {"ShowProfileControl", &MakerOf<ShowProfileControl>},
    {"FilterDataControl", &MakerOf<FilterDataControl>},
    {"SwitchActiveDeviceControl", &MakerOf<SwitchActiveDeviceControl>},
    {"ScanPartMatchingControl", &MakerOf<ScanPartMatchingControl>},
    {"MultiExposureActiveIndexControl", &MakerOf<MultiExposureActiveIndexControl>},
    {"LaserSetupControl", &MakerOf<LaserSetupControl>},
    {"ScanSolutionControl", &MakerOf<ScanSolutionControl>},
    {"ScanAdvanceControl", &MakerOf<ScanAdvanceControl>},
    {"SubSamplingControl", &MakerOf<SubSamplingControl>},
    {"ScanPointCloudGenControl", &MakerOf<ScanPointCloudGenControl>},
    {"ScanPartDetectionControl", &MakerOf<ScanPartDetectionControl>},
    {"ExceptAcceleratedSensorRecoverControl", &MakerOf<ExceptAcceleratedSensorRecoverControl>},
    {"SystemLayoutControl", &MakerOf<SystemLayoutControl>},
    {"MainSensorToAssistControl", &MakerOf<MainSensorToAssistControl>},
    {"SDKServerSettingControl", &MakerOf<SDKServerSettingControl>},
    {"AsciiControl", &MakerOf<AsciiControl>},
    {"EthernetAsciiControl", &MakerOf<EthernetAsciiControl>},
    {"DigitalControl", &MakerOf<DigitalControl>},
    {"AnalogControl", &MakerOf<AnalogControl>},
    {"ModbusControl", &MakerOf<ModbusControl>},
    {"ProfinetControl", &MakerOf<ProfinetControl>},
    {"EthernetIpControl", &MakerOf<EthernetIpControl>},
};

// The assist counterpart of MakerOf: these controls are constructed from a device id in place of
// the layout, so their maker has a different type and they need their own table and registry.
template <class ControlT>
AssistControlMaker AssistMakerOf() {
    return [](const std::string& deviceId) { return std::make_shared<ControlT>(deviceId); };
}

// Kept apart from RunTimeControlEntry because the maker types differ. The separate registry also
// lets related commands have one control for each role, such as RebootControl and
// AssistRebootControl.
struct AssistControlEntry {
    const char* control_class;
    AssistControlMaker (*maker)();
};

// The controls of commands a main sensor forwards, one line each.
const AssistControlEntry kAssistControls[] = {
    {"ScanExposureControlUsedInAssist", &AssistMakerOf<ScanExposureControlUsedInAssist>},
    {"ClearAssistCacheBufferControl", &AssistMakerOf<ClearAssistCacheBufferControl>},
    {"AssistSystemLayoutControl", &AssistMakerOf<AssistSystemLayoutControl>},
    {"AssistRebootControl", &AssistMakerOf<AssistRebootControl>},
    {"UpgradeControlUsedInAssist", &AssistMakerOf<UpgradeControlUsedInAssist>},
    {"ScanTriggerSourceControlUsedInAssist", &AssistMakerOf<ScanTriggerSourceControlUsedInAssist>},
    {"ScanModelControlUsedInAssist", &AssistMakerOf<ScanModelControlUsedInAssist>},
    {"SwitchDeviceControlUsedInAssist", &AssistMakerOf<SwitchDeviceControlUsedInAssist>},
    {"ScanUniformControlUsedInAssist", &AssistMakerOf<ScanUniformControlUsedInAssist>},
    {"ScanIntensityControlUsedInAssist", &AssistMakerOf<ScanIntensityControlUsedInAssist>},
    {"ScanAdvanceControlUsedInAssist", &AssistMakerOf<ScanAdvanceControlUsedInAssist>},
    {"ScanSolutionControlUsedInAssist", &AssistMakerOf<ScanSolutionControlUsedInAssist>},
    {"MultiExposureActiveIndexControlUsedInAssist", &AssistMakerOf<MultiExposureActiveIndexControlUsedInAssist>},
    {"ScanPointCloudGenControlUsedInAssist", &AssistMakerOf<ScanPointCloudGenControlUsedInAssist>},
    {"ScanPartDetectionControlUsedInAssist", &AssistMakerOf<ScanPartDetectionControlUsedInAssist>},
    {"LaserSetupControlUsedInAssist", &AssistMakerOf<LaserSetupControlUsedInAssist>},
    {"SubSamplingControlUsedInAssist", &AssistMakerOf<SubSamplingControlUsedInAssist>},
    {"MotionCalibrationControlUsedInAssist", &AssistMakerOf<MotionCalibrationControlUsedInAssist>},
    {"AssistSensorFpsControl", &AssistMakerOf<AssistSensorFpsControl>},
    {"ScanTransformControlUsedInAssist", &AssistMakerOf<ScanTransformControlUsedInAssist>},
    {"ScanROIControlUsedInAssist", &AssistMakerOf<ScanROIControlUsedInAssist>},
    {"ScanAlignmentControlUsedInAssist", &AssistMakerOf<ScanAlignmentControlUsedInAssist>},
    {"ScanAllParamsControlUsedInAssist", &AssistMakerOf<ScanAllParamsControlUsedInAssist>},
};

// Unlike MakerOf, this function is the maker itself, so the table below stores its address without
// calling it. The return type is the common base, which lets controls of different classes share
// one Maker type.
template <class Control>
std::shared_ptr<IStateControlForProtocol> MakeProtocolControl(const SensorLayoutInfoType& layout) {
    return std::make_shared<Control>(layout);
}

// Keyed by GUID rather than class name. ProtocolControlRegistry::Register accepts only ids listed
// in protocol_client::kControlIds, so a new protocol control needs its id there as well as a line
// here. The entries hold std::function objects, unlike the two tables above, so the registration
// functions should be called from normal program code and not from another source file's static
// initialiser.
const std::pair<const char*, ProtocolControlRegistry::Maker> kProtocolControls[] = {
    {IProtocolControlInfo::kPlayStateControlId, &MakeProtocolControl<ProtocolPlayStateControl>},
    {IProtocolControlInfo::kSwitchJobControlId, &MakeProtocolControl<ProtocolSwitchJobControl>},
    {IProtocolControlInfo::kPnetSetNameControlId, &MakeProtocolControl<ProtocolPnetSetNameControl>},
};

}  // namespace

// Has to run before requests arrive, since a protocol request whose GUID has no maker is ignored.
// On a repeated call the protocol makers already present stay in place, because their registry
// does not overwrite an entry.
void RegisterRunTimeControls() {
    for (const RunTimeControlEntry& entry : kRunTimeControls) {
        // Example: for "ProjectControl", entry.maker() runs MakerWithCommand<ProjectControl>() and
        // the lambda it returns is stored under that name. No ProjectControl exists until that
        // lambda is called with a layout and a command.
        FrontendControlRegistry::Register(entry.control_class, entry.maker());
    }
    for (const AssistControlEntry& entry : kAssistControls) {
        AssistControlRegistry::Register(entry.control_class, entry.maker());
    }
    for (const auto& [guid, maker] : kProtocolControls) {
        // The maker is copied out of the constant table, so the table stays complete and the
        // controls can be registered again after they were removed.
        ProtocolControlRegistry::Register(guid, maker);
    }
}

// Removes by key alone, so the tables must hold the same keys as at registration. A protocol
// control that is already running is not affected, as its state holds it by shared_ptr; only later
// look-ups find no maker.
void UnregisterRunTimeControls() {
    for (const RunTimeControlEntry& entry : kRunTimeControls) {
        FrontendControlRegistry::Unregister(entry.control_class);
    }
    for (const AssistControlEntry& entry : kAssistControls) {
        AssistControlRegistry::Unregister(entry.control_class);
    }
    for (const auto& [guid, maker] : kProtocolControls) {
        // Erasing a GUID that has no entry does nothing, so for the protocol controls this also
        // works when they were never registered or were removed before.
        ProtocolControlRegistry::Unregister(guid);
    }
}

}  // namespace Quorvane::route
