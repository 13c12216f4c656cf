#include "Quorvane/route/RunTimeControls.h"

#include "Quorvane/route/AcquisitionAssistControls.h"
#include "Quorvane/route/AssistSensorFpsControl.h"
#include "Quorvane/route/AssistRebootControl.h"
#include "Quorvane/route/AssistSystemLayoutControl.h"
#include "Quorvane/route/ClearAssistCacheBufferControl.h"
#include "Quorvane/route/ExceptAcceleratedSensorRecoverControl.h"
#include "Quorvane/route/ExportJobControl.h"
#include "Quorvane/route/FilterDataControl.h"
#include "Quorvane/route/FrontendControlRegistry.h"
#include "Quorvane/route/HDRControl.h"
#include "Quorvane/route/InternalCmdControl.h"
#include "Quorvane/route/JobActiveToolNotifyControl.h"
#include "Quorvane/route/JobManagerControl.h"
#include "Quorvane/route/JobStateControl.h"
#include "Quorvane/route/MainSensorToAssistControl.h"
#include "Quorvane/route/ModifyNetWorkAddressControl.h"
#include "Quorvane/route/MatrixEditControl.h"
#include "Quorvane/route/MotionCalibrationControl.h"
#include "Quorvane/route/LaserSetupControl.h"
#include "Quorvane/route/MultiExposureActiveIndexControl.h"
#include "Quorvane/route/PlayStateControl.h"
#include "Quorvane/route/ProjectControl.h"
#include "Quorvane/route/ProjectDataUploadControl.h"
#include "Quorvane/route/RebootControl.h"
#include "Quorvane/route/RemoveRecordDataStateControl.h"
#include "Quorvane/route/RemoveToolControl.h"
#include "Quorvane/route/ResetStatusStaticsStateControl.h"
#include "Quorvane/route/SaveCurrentJobControl.h"
#include "Quorvane/route/ScanAdvanceControl.h"
#include "Quorvane/route/ScanAlignmentControl.h"
#include "Quorvane/route/ScanAlignmentControlUsedInAssist.h"
#include "Quorvane/route/ScanExposureControl.h"
#include "Quorvane/route/ScanIntensityCollectControl.h"
#include "Quorvane/route/ScanModelControl.h"
#include "Quorvane/route/ScanUniformSourceControl.h"
#include "Quorvane/route/ScanPartDetectionControl.h"
#include "Quorvane/route/ScanPointCloudGenControl.h"
#include "Quorvane/route/ScanROIControl.h"
#include "Quorvane/route/ScanROIControlUsedInAssist.h"
#include "Quorvane/route/ScanExposureControlUsedInAssist.h"
#include "Quorvane/route/ScanPartMatchingControl.h"
#include "Quorvane/route/ScanSolutionControl.h"
#include "Quorvane/route/ScanTransformControl.h"
#include "Quorvane/route/ScanTriggerSourceControl.h"
#include "Quorvane/route/ShowProfileControl.h"
#include "Quorvane/route/StartupRuningControl.h"
#include "Quorvane/route/StatisticsParamsPinControl.h"
#include "Quorvane/route/SubSamplingControl.h"
#include "Quorvane/route/SwitchActiveDeviceControl.h"
#include "Quorvane/route/SystemLayoutControl.h"
#include "Quorvane/route/ToolModifyControl.h"
#include "Quorvane/route/UpgradeControl.h"
#include "Quorvane/route/UpgradeControlUsedInAssist.h"

#include <memory>

namespace Quorvane::route {
namespace {

template <class ControlT>
FrontendControlMaker MakerOf() {
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>&) {
        return std::make_shared<ControlT>(layout);
    };
}

// For controls that keep the request from their construction.
template <class ControlT>
FrontendControlMaker MakerWithCommand() {
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>& cmd) {
        return std::make_shared<ControlT>(layout, cmd);
    };
}

struct RunTimeControlEntry {
    const char* control_class;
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
};

template <class ControlT>
AssistControlMaker AssistMakerOf() {
    return [](const std::string& deviceId) { return std::make_shared<ControlT>(deviceId); };
}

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
};

}  // namespace

void RegisterRunTimeControls() {
    for (const RunTimeControlEntry& entry : kRunTimeControls) {
        FrontendControlRegistry::Register(entry.control_class, entry.maker());
    }
    for (const AssistControlEntry& entry : kAssistControls) {
        AssistControlRegistry::Register(entry.control_class, entry.maker());
    }
}

void UnregisterRunTimeControls() {
    for (const RunTimeControlEntry& entry : kRunTimeControls) {
        FrontendControlRegistry::Unregister(entry.control_class);
    }
    for (const AssistControlEntry& entry : kAssistControls) {
        AssistControlRegistry::Unregister(entry.control_class);
    }
}

}  // namespace Quorvane::route
