/*
 * Declares one shared QObject whose signals carry data and requests between parts that need to
 * know just this header. With Qt's default connection type, a receiver living in the emitting
 * thread is called before emit returns, while one in another thread gets copies of the arguments
 * later, from its own event loop. An emitter therefore cannot count on the work being done when
 * emit returns. Argument types that cross threads must be known to Qt's meta-type system.
 */
#pragma once

// The signal hub: the desktop program's parts do not know each other and meet
// only through these signals. Commands, models and the logic thread emit
// them; windows, panels and views connect to them. A signal whose argument
// type belongs to a command family joins the hub with that family.

#include "command/CommandObjectType.h"
#include "command/DeviceListObject.h"
#include "command/FramePeriodInfo.h"
#include "command/ImageBufferObject.h"
#include "command/NetWorkObject.h"
#include "command/PrimitiveObject.h"
#include "command/StatusStaticsObject.h"
#include "command/SystemRealTimeInfo.h"
#include "command/UpgradeRequestResponse.h"
#include "common/desktop/ErrorObject.h"
#include "common/utility/Module.h"
#include "shell/ConnectState.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
// A name is enough here: a shared_ptr to an incomplete type can be declared, copied and released,
// because its deleter was fixed when the object was created. The same holds for the data set
// classes below and spares the hub their headers.
class Parameter;
}

namespace Quorvane::visual {
class PointCloudDataSet;
class PointToolReGenPointCloudDataSet;
}  // namespace Quorvane::visual

// The 3-D view registers them when it is built: the shell never holds one.
Q_DECLARE_METATYPE(std::shared_ptr<Quorvane::visual::PointCloudDataSet>)
Q_DECLARE_METATYPE(std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>)
Q_DECLARE_METATYPE(std::vector<std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>>)

namespace Quorvane::command {
class FrameProfileDataInfo;
}

namespace Quorvane::ui {

// Used just as a pointer, so the hub does not depend on the property browser's header.
class QtBrowserItem;

// Other code reaches the one object through Instance(). At start-up and shutdown it may not exist,
// so a caller that can run then checks IsStartedUp() and IsDestroyed() first, as
// UICmdRouter::ProcessCommands does before it logs.
class UISignalsAndSlots : public QObject, public utility::Module<UISignalsAndSlots> {
    Q_OBJECT

public:
    ~UISignalsAndSlots() override;

signals:
    // Connection, log and command traffic.
    void ConnectionStatusChanged(uint order, Quorvane::port::CommuStatusObject::ConnectState connect_state,
                                 QString log_msg);
    // UICmdRouter emits this with the command's name and the error text when a GUI step throws.
    void LogMsg(QString log_msg);
    void ShowLogMessage(Quorvane::error::ErrorObject logMsg);
    void CloseAppWindow();
    void UpdateCmdQueueSize(size_t size);
    void UpdateSyncInfo(Quorvane::command::CommandObjectType::CommandSyncInfo type, QString sync_info);
    void DestoryAllCmdInCmdManager();
    void ManageDlgShow(bool state);
    void ShowFullImageSettingBtn();
    // Overloaded with the bool form below: 100 selects this one, true the other, and a size_t
    // argument is ambiguous and does not compile. A connect by member pointer has to name the
    // form, for example with qOverload<int, QString>.
    void AsyncTaskProgress(int progress, QString msg);
    void AsyncTaskProgress(bool finish, QString msg);

    // Command monitor.
    void FlushCmdList(QVector<command::CommandObjectType::CmdInfo> cmd_list);
    void FlushRuntimeNetCmdList(QVector<command::CommandObjectType::CmdMonitorMetaInfo> cmd_list);
    void FlushCaptureNetCmdList(QVector<command::CommandObjectType::CaptureCmdInfo> cmd_list);
    void FlushSubRecMsg(QString content);
    void FlushSubRecSpecialMsg(QString content);
    void CmdListItemSlected(bool selected, QString guid, QString json_str);
    // The spelling of a signal is part of its interface. A connect written with SIGNAL() is
    // matched as text at run time, so renaming a signal breaks it without a compile error.
    void TriggleCmdToModiy();
    void VekCmdModify(QString guid, QString json_str);

    // Jobs, tools, features and statistics.
    void FlushDynamicShowPrimitiveRunTimeGuid(QString run_time_guid);
    // The map arrives in ascending key order with each key once; the vector of UpdateAllToolList
    // keeps the emitter's order and may hold duplicates.
    void FlushCurrentToolList(std::map<size_t, Quorvane::command::CommandObjectType::ToolInfo> tool_list);
    void UpdateAllToolList(QVector<Quorvane::command::CommandObjectType::ToolInfo> tool_list);
    // Emitting with the guid alone sends true for send_cmd; a receiver cannot tell this default
    // from an explicit true.
    void NotifyActiveToolRuntimeGuid(QString active_run_time_guid, bool send_cmd = true);
    // Carries no data, like the other signals here without parameters: a receiver learns that
    // something changed and must fetch the current state itself.
    void UpdateJobInfoToUI();
    void UpdateToolOutputInfo();
    void UpdateToolFeatureRealInfo(bool is_real_update = false);
    void MeasureToolParamChanged();
    void UnSelectCurrentTool();
    void RemoveToolFinished();
    void JobNotRemoved();
    void CurrentJobChanged();
    void UpdateFeatureList();
    void UpdateBlockDataList();
    // The signal does not keep the item alive. The pointer must stay valid until the last receiver
    // has run, which with a queued connection is after emit returns.
    void FeatureListIndexChanged(QtBrowserItem* item);
    // A list of pairs, not a map: the order is the emitter's, and the same string may appear
    // twice.
    void UpdateToolsResultState(std::vector<std::pair<std::string, size_t>> tools_result_state);
    void UpdateTemplateMatchingOutputParameter(
        std::map<size_t, std::shared_ptr<Quorvane::parameter::Parameter>> params);
    void UpdateProjectListAndCurrentProject(std::vector<uint64_t> records, uint64_t current);
    void UpdateTrackStatisRealTimeInfo(Quorvane::staticstics::TrackStaticsObject track_statis);
    void UpdateStatusSatics(Quorvane::staticstics::StatusStaticsObject status_object);

    // Profiles, images and primitives.
    void ClearImageData();
    void ClearProfileData();
    void ClearToolPrimitives();
    void UpdateToolPrimitivs(Quorvane::primitive::PrimitiveObject primitive_object);
    // Receivers share one object, and a queued delivery copies just the pointer. A change made to
    // the object after the emit is therefore visible to them.
    void UpdateProfileData(std::shared_ptr<Quorvane::command::FrameProfileDataInfo> frame_profile_info_ptr);
    // Passed by value, so a queued delivery copies the ImageBufferObject itself, unlike the shared
    // pointer of UpdateProfileData.
    void UpdateScanImage(Quorvane::command::ImageBufferObject image_object);
    void UpdateProfileShowControlInfo();
    void ShowImageValidPoint(bool show);
    void ShowImageInvalidPoint(bool show);
    void EnableExpose(bool enable);
    void ShowToolPrimitives(bool show);
    void ShowROIPrimitives(bool show);
    // Four triples of the same type, told apart by position alone: exchanging two of them still
    // compiles. The signal for the other direction, ROIUIChangeToPrimitive, carries no values.
    void ROIPrimitiveChangeToUI(std::tuple<float, float, float> a, std::tuple<float, float, float> b,
                                std::tuple<float, float, float> c, std::tuple<float, float, float> d);
    void ROIUIChangeToPrimitive();
    void SaveCurrentFrameData();
    void SaveCurrentDepthImage();
    void SaveCurrentBrightnessImage();

    // Point clouds and the 3-D view.
    void ClearPointCloudData();
    void Reset3DView();
    // The string is shared and not const, so a receiver that edits it changes what the others
    // read; work on a copy instead.
    void UpdatePcToolReGenPointCloudRawInfo(std::shared_ptr<std::string> raw_info);
    void UpdatePointCloudRawInfo(std::shared_ptr<std::string> raw_info);
    // The pre-processing jobs' finished data sets (from their worker threads).
    void UpdatePointPostProcessedInfo(std::shared_ptr<Quorvane::visual::PointCloudDataSet> data_set);
    // Hands over a whole list in one emit, where the signal above carries a single data set. The
    // vector is copied for a queued delivery, the data sets are not.
    void UpdatePcToolReGenPointPostProcessedInfo(
        std::vector<std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>> data_sets);
    void UpdatePointScanFramePeriodInfo(std::shared_ptr<Quorvane::command::FramePeriodInfo> info);
    void DebugExternalSignal(
        std::vector<Quorvane::command::DebugExternalSignalPulseTypePtr> debug_ext_signals);
    void UpdatePointCloudProcessStage(int stage);
    void ResetPointCloudCameraTransform();
    void InitPopintCloudColorModel(int model);
    // type 0 auto range, 1 manual range from min and max, 2 start of the
    // interactive area pick, 3 its end.
    void ChangePointCloudShowColorInfo(int type, float min, float max);
    void ChangePointCloudColorModel(int model);
    void InitPointCloudPrimitiveType(int type);
    void ChangePointCloudPrimitiveType(int type);
    // The two uint64_t values stand on either side of an int, and integers convert silently, so a
    // wrong order compiles. Check the positions at each emit.
    void NotifyPointGroupInfo(bool clera, uint64_t frame_id, int point_cloud_type, uint64_t group_index);
    void UpdatePointGenType(bool update);
    void PointCloudRenderWindowFinishedInitNotify();
    void ImageRenderWindowFinishedInitNotify();
    void ReRenderScene();
    // Four pairs of an int state and its float value, for x, y, z and angle. Int and float convert
    // into each other, so arguments shifted by one place can still compile.
    void NotifyPointCloudAnchoringState(int x_state, float x_value, int y_state, float y_value, int z_state,
                                        float z_value, int angle_state, float angle_value);
    void NotifyPointCloudDataSourceState(int state);
    void PointCloudPartDectionTypeChanged(uint32_t enable, uint32_t reference);
    void Switch3DSurface(bool show);
    void PointCloudPickNotify(bool result, double x, double y, double z);

    // Scan settings.
    void UpdateProjectSetting(QString guid);
    void UpdateScanSetting(QString guid);
    // The sensor refused the edit of that model; it shows its stored values again.
    void ScanSettingRefused(QString guid, QString reason);
    void UpdataFilterDataSetting(QString guid);
    void SensorParamChanged();
    void ScanModeChanged(size_t scanMode);
    void CollectIntensityChanged(bool intensity);
    void UniformSpacingChanged(bool spacing);
    // The total comes first: 50 of 200 rows is emitted as (200, 50).
    void MovingAlignmentProgress(int total_row, int cur_row);
    void MotionPulseCount(uint64_t pulse);

    // Exports of backend files.
    void ExportJob(QString job_string);
    void ExportProject(QString job_string);
    void ExportSettings(QString info);
    void ExportDeviceInfo(QString info);
    void ExportToolsDefaultInfo(QString info);
    void ExportAdditionalInfo(QString info);
    void ExportExparamInfo(QString info);
    // Directory first, then content; both are QStrings, so the compiler does not notice an
    // exchange.
    void ExportBackendFile(QString dir, QString content);
    void ExportScanDataInfo(QString info);
    void CompressExportedFile();
    // The sensor's data did not arrive for an export; the text says why.
    void ExportUploadFailed(QString reason);

    // System, devices, network and outputs.
    void UpdateDeviceList(Quorvane::project::DeviceListObject device_list);
    void SwitchDeviceByID(QString device_id);
    void UpdateSystemRealTimeInfo(Quorvane::command::SystemRealTimeInfo system_info_object);
    void UpdataStartupRuningState(bool state);
    // The tuple members have no names: emitter and receivers must agree on what stands at each
    // std::get position, and a change of the layout has to be made on both sides together.
    void RequestMainSensorChangeToAssist(
        std::string group_id,
        std::vector<std::tuple<std::string, bool, std::tuple<size_t, size_t, size_t>>> assist_sensors,
        size_t to_process_index);
    void SystemLayoutChangeNotify(QString notify);
    void ApplyLayoutRequestNotify(bool succeed);
    void UpdateNetWorkSetting(Quorvane::NetWork::NetWorkObject network);
    void MasterIpModifyNotify(QString notify);
    void MasterIpModifyRequestNotify(bool succeed);
    // The state nests a pair and a tuple: the first flag is state.first, the other two are
    // std::get<0> and std::get<1> of state.second.
    void SdkServerEnableStateNotify(std::pair<bool, std::tuple<bool, bool>> state,
                                    std::tuple<uint32_t, uint32_t, uint32_t> port);
    // Three sets of one type, in the order control, data, notify. A set holds a client's string
    // once and sorted, so neither the number of its connections nor their order can be read from
    // it.
    void SdkServiceConnClients(std::set<std::string> control_conn_clients,
                               std::set<std::string> data_conn_clients,
                               std::set<std::string> notify_conn_clients);
    void UpdateModbusOutputProtocol();
    void UpdateSerialAsciiOutputProtocol();
    void UpdateEthernetAsciiOutputProtocol();
    void UpdateEthernetProfinetOutputProtocol();
    void UpdateEthernetEthernetIpOutputProtocol();
    // Unlike the neighbouring protocol signals it concerns one channel, so a receiver has to look
    // at ch.
    void UpdateDigitalOutputProtocol(uint8_t ch);
    void UpdateAnalogOutputProtocol();
    void UpgradeRequestNotify(Quorvane::command::UpgradeRequestResponse notify);

private:
    // The constructor is private, so that outside this class only the Module base can create the
    // hub; a second hub would have none of the first one's connections.
    friend class utility::Module<UISignalsAndSlots>;
    UISignalsAndSlots() = default;
};

}  // namespace Quorvane::ui
