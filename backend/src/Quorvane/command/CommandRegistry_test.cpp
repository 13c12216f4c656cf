// Every registered GUID: its class, envelope literals, flags, and a JSON
// round trip through the factory.

#include "Quorvane/command/CommandTestSupport.h"
#include "Quorvane/command/ExportRecordProfileCmd.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/command/PointCloudCmds.h"
#include "Quorvane/command/PointCloudModelMatchingCmds.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/command/ScanDataCmds.h"
#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/command/ToolRealTimeCmds.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/command/ScanSettingCmds.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <set>
#include <typeindex>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;
using namespace Quorvane::command::test;

// Checks the command factory against two fixed tables, one for commands that only carry values and
// one for executable commands. The single test walks both tables, creates a command for each GUID
// and compares its class, name, description and group with the row. Value commands are also read
// from JSON, written, read again and written again, and the two written forms must agree. Both
// loops add their GUIDs to one set, which is compared at the end with what the factory reports as
// registered, so that check has to stay after both loops. A newly registered command therefore
// needs a row in one of the tables.
struct Row {
    // Key of the row and the text handed to the factory. It must be unique across both tables,
    // because both loops insert into the same set, and its letter case must match what the factory
    // reports, because the final check compares plain strings.
    const char* guid;
    // Exact class expected from the factory. std::type_index is used because std::type_info cannot
    // be copied, while a value held in a vector built from an initializer list must be.
    std::type_index type;
    // Name the command reports about itself, which need not be the class name: ShowProfileCmd
    // reports "ProfileShowCmd" and ResetCommandStateCmd reports "ResetCommandState". It is not a
    // key, since two rows with different GUIDs both have "ProfinetControlCmd". The test also
    // builds the run-time GUID from it.
    const char* name;
    // Compared character for character, so a trailing "!" counts: "ScanModelCmd" has none, while
    // "ScanUniformCmd!" does.
    const char* description;
    // Group of a command freshly created by GUID. Several classes may share one, as a command and
    // its ForAssist counterpart often do. It is also the value put into the second JSON request,
    // since a request without a group is read as group 0.
    std::int32_t group;
    // Keys a sender puts beside the envelope; every one the class writes
    // back must come back unchanged.
    const char* request;
};

// Takes the type from the template argument without creating an object. typeid needs a complete
// class here, so a forward declaration of T is not enough and the header that defines the command
// must be included.
template <class T>
std::type_index Class() {
    return std::type_index(typeid(T));
}

// The argument is a reference to a polymorphic class, so typeid yields the class of the object
// itself and not Command. The comparison with Class<T>() is therefore exact: an object of a class
// derived from T would not match the row for T.
std::type_index ClassOf(const Command& command) {
    return std::type_index(typeid(command));
}

// Table of the value-carrying commands. The vector is built on the first call and lives until the
// program ends, so the returned reference and the row references taken in the test loop stay
// valid.
const std::vector<Row>& Rows() {
    // Long requests are split into adjacent raw string literals, which the compiler joins into one
    // JSON text, so the comma between two keys has to be inside one of the pieces. Backslashes in
    // a raw string are kept as they are: "ext_str":"{\"k\":1}" gives a string field whose text is
    // {"k":1}, not a nested object. An empty request means the row has no keys beside the
    // envelope. The value 18446744073709551615 is the largest unsigned 64-bit number and shows
    // whether a field keeps its full range.
    static const std::vector<Row> rows = {
        {"4666277B-4626-433E-AEB0-F80D5EB35001", Class<ModifyNetWorkAddress>(), "ModifyNetWorkAddress",
         "ModifyNetWorkAddress", 2,
         R"({"ip_address":"192.168.1.9","sub_net_mask":"255.255.0.0","gate_way":"192.168.1.1"})"},
        {"1DDB378D-0415-4F40-815F-37E19B86FAC1", Class<MutualRecognitionHandShakeCmd>(),
         "MutualRecognitionHandShakeCmd", "MutualRecognitionHandShakeCmd", 2,
         R"({"device_type":1,"device_id":"A1","ip_address":"1.2.3.4","device_ser_num":"S","version":"v",)"
         R"("hardware_sdk_version":"h","sensor_channel_info":"2"})"},
        {"EF141BA0-602A-40E9-A962-7CBD1C21925E", Class<SwitchToJobSyncStateHandShakeCmd>(),
         "SwitchToJobSyncStateHandShakeCmd", "SwitchToJobSyncStateHandShakeCmd", 9,
         R"({"device_type":1,"device_id":"A1"})"},
        {"63EC74E3-0206-4FE0-89C0-6C14007EEF54", Class<JobSyncStateHandShakeCmd>(),
         "JobSyncStateHandShakeCmd", "JobSyncStateHandShakeCmd", 9,
         R"({"device_type":1,"device_id":"A1","ext_str":"{\"k\":1}"})"},
        {"1566EA24-0B1F-459B-9C8D-D71E0B271C68", Class<SwitchToRunTimeStateHandShakeCmd>(),
         "SwitchToRunTimeStateHandShakeCmd", "SwitchToRunTimeStateHandShakeCmd", 9,
         R"({"device_type":0,"device_id":"M"})"},
        {"400C46D4-3876-4A1F-B532-A485BD47C60C", Class<MasterSettingNotifyCmd>(), "MasterSettingNotifyCmd",
         "MasterSettingNotifyCmd", 9,
         R"({"device_type":2,"device_id":"7","feed_back_cmd_guid":"G","feed_back_cmd_run_time_guid":"R",)"
         R"("ext_str":"{\"master_time_stamp\":5}"})"},
        {"113E514A-2D14-4093-9941-A9DF9680CD4D", Class<AssistSettingNotifyCmd>(), "AssistSettingNotifyCmd",
         "AssistSettingNotifyCmd", 9,
         R"({"device_id":"A1","feed_back_cmd_guid":"G","feed_back_cmd_run_time_guid":"R","ext_str":"x"})"},
        {"3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7", Class<ScanModelCmd>(), "ScanModelCmd", "ScanModelCmd", 12,
         R"({"scan_model_str":"2"})"},
        {"8E26FC98-56A5-4DF7-9544-55F5BF53D484", Class<ScanModelForAssistCmd>(), "ScanModelForAssistCmd",
         "ScanModelForAssistCmd", 12,
         R"({"scan_model":2,"triggerMode":1,"pointSpace":0.5,"module_fps":120.5,"advance_material":)"
         R"({"material_type":1,"spot_threshold":12,"spot_width_max":64,"spot_width_min":2,"spot_selection":1}})"},
        {"A9BA7D1F-0907-4FA8-A427-684EECCA5D0E", Class<ScanPointCloudGenCmdForAssistCmd>(),
         "ScanPointCloudGenCmdForAssistCmd", "ScanPointCloudGenCmdForAssistCmd!", 40,
         R"({"module_fps":30.5})"},
        {"80A48924-29CD-41D9-AD22-479E78280B33", Class<ScanUniformCmd>(), "ScanUniformCmd", "ScanUniformCmd!",
         16, R"({"uniform":true})"},
        {"E64926C7-6974-493D-B5BC-4657573A5C86", Class<ScanUniformCmdForAssistCmd>(),
         "ScanUniformCmdForAssistCmd", "ScanUniformCmdForAssistCmd!", 16,
         R"({"uniform":true,"module_fps":30.0})"},
        {"70189C4C-310C-4336-B97A-84F860D2CEA1", Class<ScanExposureCmd>(), "ScanExposureCmd",
         "ScanExposureCmd!", 20, R"({"exposure_param_serialize_string":"{\"guid\":\"x\"}"})"},
        {"A6C4661A-4F28-4A43-BC34-949833C5B9FD", Class<ScanExposureForAssistCmd>(),
         "ScanExposureForAssistCmd", "ScanExposureForAssistCmd!", 20,
         R"({"active_device_id":"A1","exposure_time":[100,200,18446744073709551615],)"
         R"("multi_exposure_active_index":{"enable":true,"index":2},"module_fps":200.5,"gain_setting":3})"},
        {"2692005D-7A49-4054-BB9A-028B9AD7B9B3", Class<ScanPartMatchingCmd>(), "ScanPartMatchingCmd",
         "ScanPartMatchingCmd!", 21, R"({"part_matching_param_serialize_string":"{}"})"},
        {"8ED26D98-EF45-4556-92BF-CFEC2AC311D9", Class<ScanAdvanceCmd>(), "ScanAdvanceCmd", "ScanAdvanceCmd!",
         22, R"({"material_type":1,"spot_threshold":20})"},
        {"92580108-1BA5-42D1-8E2A-96C51F2A862D", Class<ScanAdvanceForAssistCmd>(), "ScanAdvanceForAssistCmd",
         "ScanAdvanceForAssistCmd!", 22,
         R"({"material_type":1,"spot_threshold":20,"spot_width_max":100,"spot_width_min":3,"spot_selection":2,)"
         R"("device_id":"A1"})"},
        {"67D76724-9620-47F3-BC60-C6076DCDEFD9", Class<ScanSolutionCmd>(), "ScanSolutionCmd",
         "ScanSolutionCmd!", 23, R"({"solution":0.125})"},
        {"27698CA1-5D37-47F1-9419-C1587B529624", Class<ScanSolutionForAssistCmd>(),
         "ScanSolutionForAssistCmd", "ScanSolutionForAssistCmd!", 23, R"({"solution":0.125})"},
        {"A7519DBB-6EE0-4757-8975-C7B457CC39BC", Class<ClearAssistCacheBufferCmd>(),
         "ClearAssistCacheBufferCmd", "ClearAssistCacheBufferCmd!", 10,
         R"({"master_time_stamp":18446744073709551615})"},
        {"492BC3FC-9212-4772-B811-5313B8DD35A9", Class<ScanTriggerSourceCmd>(), "ScanTriggerSourceCmd",
         "modify scan trigger source!", 25, R"({"parameter_serialize_string":"{}"})"},
        {"068303BD-08DE-4F8E-AC7C-20637922A1C8", Class<ScanTriggerSourceCmdForAssistCmd>(),
         "ScanTriggerSourceCmdForAssistCmd", "ScanTriggerSourceCmdForAssistCmd!", 25,
         R"({"triggerMode":2,"pointSpace":0.25,"module_fps":50.0})"},
        {"50303EF1-633D-4CD5-A58F-91B4AD1651B0", Class<ScanAlignmentCmd>(), "ScanAlignmentCmd",
         "ScanAlignmentCmd!", 26, R"({"parameter_serialize_string":"{}"})"},
        {"8E9FADA6-316A-488F-9C98-46C0960CC8F2", Class<ScanAlignmentForAssistCmd>(),
         "ScanAlignmentForAssistCmd", "ScanAlignmentForAssistCmd!", 26,
         R"({"action":1,"cal_params":[{"device_id":"A1","y_angle":0.5,"x_trans":1.5,"z_trans":-2.0}],)"
         R"("calc_result":true})"},
        {"D2125F5A-4A3C-4542-88AD-B08F1EDE985B", Class<ScanTransformCmd>(), "ScanTransformCmd",
         "ScanTransformCmd!", 27, R"({"transform":[1,2,3,0.5,0.25,0.125]})"},
        {"EF5A26D9-A666-4A84-BE1C-AA6996C64AFE", Class<ScanTransformForAssistCmd>(),
         "ScanTransformForAssistCmd", "ScanTransformForAssistCmd!", 27,
         R"({"action":3,"active_device_id":"A1","transform":[0.1,2,3,4,5,6]})"},
        {"7F86D48C-EA48-4CF7-8994-62E08AB0AB12", Class<ScanAllParamsSyncForAssistCmd>(),
         "ScanAllParamsSyncForAssistCmd", "ScanAllParamsSyncForAssistCmd!", 29,
         R"({"ret_param_serialize_string":"{\"devices\":{\"assist_sensor\":[]}}"})"},
        {"6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D", Class<SubSamplingCmd>(), "SubSamplingCmd", "SubSamplingCmd!",
         24, R"({"sub_sampling_state":true})"},
        {"EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC", Class<SubSamplingForAssistCmd>(), "SubSamplingForAssistCmd",
         "SubSamplingForAssistCmd!", 24, R"({"sub_sampling_state":true,"cur_spacing":0.1})"},
        {"B183769F-7D8F-49C4-A6AC-CC234713A50F", Class<ScanROICmd>(), "ScanROICmd", "ScanROICmd!", 33,
         R"({"roi_operation_type":1,"roi_values":{"x_start_cur_value":1.5}})"},
        {"4D617C6B-FC30-4E7C-A20A-791C71106308", Class<ScanROIForAssistCmd>(), "ScanROIForAssistCmd",
         "ScanROIForAssistCmd!", 33,
         R"({"loop_count":2,"active_device_id":"A1","roi_operation_type":1,"roi_values":{"z_start_max_value":8.5},)"
         R"("is_sub_sampling":true,"init_point_space":0.05,"cur_point_space":0.1,)"
         R"("alignment":[{"device_id":"A1","x_trans":1.0,"y_trans":2.0,"z_trans":3.0,"x_angle":0.1,"y_angle":0.2,)"
         R"("z_angle":0.3}],"roi_for_cancel":{"roi_is_valid":true,"roi_values":{"x_range_cur_value":3.5}}})"},
        {"6EE49424-FE5C-4785-8649-44F67A221375", Class<MulitExposureActiveIndexCmd>(),
         "MulitExposureActiveIndexCmd", "MulitExposureActiveIndexCmd!", 37, R"({"active_index":3})"},
        {"8D463461-0BEE-47C2-8621-987F148E69A2", Class<MulitExposureActiveIndexForAssistCmd>(),
         "MulitExposureActiveIndexForAssistCmd", "MulitExposureActiveIndexForAssistCmd!", 37,
         R"({"device_id":"A1","active_index_enable":true,"active_index_value":2})"},
        {"3906FEF2-00E7-4E84-9719-2794652CACF8", Class<AssistSensorFpsCmd>(), "AssistSensorFpsCmd",
         "AssistSensorFpsCmd!", 10, R"({"fps":61})"},
        {"470D6737-2DD2-4064-B76D-D648BD766E58", Class<MotionCalibrationCmd>(), "MotionCalibrationCmd",
         "MotionCalibrationCmd", 2,
         R"({"cmd_info":{"modify_type":1,"global_setting":false,"resolution":0.001,"speed":10.0,)"
         R"("reset_pulse_count":true,"cal_pulse_count":false}})"},
        {"FBD4BB57-7CBD-4729-B09E-078E90E68C1A", Class<MotionCalibrationForAssistCmd>(),
         "MotionCalibrationForAssistCmd", "MotionCalibrationForAssistCmd", 2,
         R"({"module_fps":30.0,"trigger_type":1,"encoder_point_space":0.5,"encoder_resolution":0.0001})"},
        {"83FC654B-1719-4441-B0F4-611C1422C8C0", Class<MatrixEditCmd>(), "MatrixEditCmd", "MatrixEditCmd!", 2,
         R"({"parameter_serialize_string":"{}"})"},
        {"BFE87D3A-88AA-4933-A520-724E62E09A0D", Class<ScanPointCloudGenCmd>(), "ScanPointCloudGenCmd",
         "ScanPointCloudGenCmd!", 40, R"({"parameter_serialize_string":"{}"})"},
        {"FAC872FA-D6CC-4402-8DCA-AB7B1066F08F", Class<ScanPartDetectionCmd>(), "ScanPartDetectionCmd",
         "ScanPartDetectionCmd!", 41, R"({"parameter_serialize_string":"{}"})"},
        {"7821BE58-A0FB-44AC-911C-55D3EC53F895", Class<ScanPartDetectionCmdForAssistCmd>(),
         "ScanPartDetectionCmdForAssistCmd", "ScanPartDetectionCmdForAssistCmd!", 41,
         R"({"module_fps":30.0})"},
        {"D948B2AB-58DD-4A7A-8BE0-B15459793DBC", Class<ScanCollectIntensityCmd>(), "ScanCollectIntensityCmd",
         "ScanCollectIntensityCmd!", 17, R"({"collect_intensity":true})"},
        {"0A4896F0-BCDE-4E1E-9A17-B822CD0E4A52", Class<ScanCollectIntensityCmdForAssistCmd>(),
         "ScanCollectIntensityCmdForAssistCmd", "ScanCollectIntensityCmdForAssistCmd!", 17,
         R"({"collect_intensity":true,"module_fps":30.0})"},
        {"D46E584C-B3BF-4A40-808F-D5F326D4BCE3", Class<ResetCommandStateCmd>(), "ResetCommandState",
         "ResetCommandState", 42, ""},
        {"415AE51A-96CA-4137-B71E-3F375525C869", Class<LaserSetupCmd>(), "LaserSetupCmd", "LaserSetupCmd!",
         46, R"({"laser_param_serialize_string":"{}"})"},
        {"0F4D2DBE-0552-48DD-AE07-0B9232B08E01", Class<LaserSettingCmdForAssist>(),
         "LaserSettingCmdForAssist", "LaserSettingCmdForAssist!", 46,
         R"({"laser_mode":0,"laser_power":55.5})"},
        {"0F639B05-9480-4904-BA7C-C151AE4C1430", Class<ScanHDRCmd>(), "ScanHDRCmd", "ScanHDRCmd!", 50,
         R"({"hdr_param_serialize_string":"{}"})"},
        {"8BD8CAA5-195A-4E68-8C62-F24E706E080A", Class<HeartbeatCmd>(), "HeartbeatCmd", "HeartbeatCmd", 53,
         R"({"device_type":1,"device_id":"A1"})"},
        {"26C146DC-FF2D-46BC-B98D-89F2D42E5EF5", Class<ModifyScanSettingCmd>(), "ModifyScanSettingCmd",
         "modify scan setting data!", 6, R"({"parameter_serialize_string":"{\"guid\":\"G\"}"})"},
        {"58688EA0-A877-419E-9F76-464099BCF439", Class<StatisticsParamsPinCmd>(), "StatisticsParamsPinCmd",
         "StatisticsParamsPinCmd", 52,
         R"({"tool_runtime_guid":"T","tool_param_runtime_guid":"P","tool_param_pin":true})"},
        {"7F52E98D-9CDF-4998-BF8A-2205D744BFC9", Class<NotifyJobActiveToolRunTimeGuidCmd>(),
         "NotifyJobActiveToolRunTimeGuidCmd", "NotifyJobActiveToolRunTimeGuidCmd", 13,
         R"({"active_tool_run_time_guid":"T1"})"},
        {"F91F58DA-563B-4F90-B44D-D00A5D941EE6", Class<SaveCurrentJobCmd>(), "SaveCurrentJobCmd",
         "SaveCurrentJobCmd", 31, R"({"is_save_job_":true,"timestamp":1700000000000})"},
        {"3CF8395E-4AB1-4F94-9BE0-751A82AE61E1", Class<JobManageCmd>(), "JobManageCmd", "JobManageCmd", 30,
         R"({"job_type":2,"job_info":"{}","import_name":"x"})"},
        {"D7EAB4C6-5448-4F5B-991A-43A4362BE01A", Class<ExportJobCmd>(), "ExportJobCmd", "ExportJobCmd", 5, ""},
        {"33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7", Class<PlayStateCmd>(), "PlayStateCmd", "PlayStateCmd", 2,
         R"({"play_state_str":"{\"play\":1}"})"},
        {"9E9865B5-3303-4B69-AD0D-22645655231D", Class<JobStateCmd>(), "JobStateCmd", "JobStateCmd", 11,
         R"({"job_state_str":"running"})"},
        {"F0E0FE73-E1D1-43BE-91EE-97F6B470E32D", Class<FilterDataCmd>(), "FilterDataCmd", "FilterDataCmd!", 14,
         R"({"parameter_serialize_string":"{}"})"},
        {"8D4CE154-E047-4535-975B-75C737A003E7", Class<SwitchActiveDeviceCmd>(), "SwitchActiveDeviceCmd",
         "SwitchActiveDeviceCmd!", 15, R"({"device_id":"A2"})"},
        {"276E8D6B-E1B3-46A6-BA7D-0E47F0C5F4B3", Class<SwitchActiveDeviceForAssistCmd>(),
         "SwitchActiveDeviceForAssistCmd", "SwitchActiveDeviceForAssistCmd!", 15, R"({"device_id":"A2"})"},
        {"C316FB25-BE01-4D27-8211-7785E58B2C48", Class<RemovePlayRecordDataCmd>(), "RemovePlayRecordDataCmd",
         "RemovePlayRecordDataCmd", 18, R"({"play_state_str":"clear"})"},
        {"7AF991F9-B004-4104-AA5A-5130E3E431ED", Class<ModbusControlCmd>(), "ModbusControlCmd",
         "ModbusControlCmd!", 34, R"({"enable":true,"little_endian":false,"server_port":502,"enable_cache":true})"},
        {"3EB21C58-18BD-471C-861E-334B08286850", Class<ProfinetControlCmd>(), "ProfinetControlCmd",
         "ProfinetControlCmd!", 35, R"({"enable":true})"},
        {"FFBFBF12-E5A8-4224-B9C6-61339B73BF7C", Class<EthernetIpControlCmd>(), "ProfinetControlCmd",
         "ProfinetControlCmd!", 36, R"({"enable":true,"byte_order":1})"},
        {"4E5CA6EA-0592-481C-8B74-B2CBED96BC9C", Class<EthernetAsciiControlCmd>(), "EthernetAsciiControlCmd",
         "EthernetAsciiControlCmd!", 44,
         R"({"enable":true,"delimiter_string":",","termination_string":"\r\n","invalid_value_string":"NaN"})"},
        {"21E553B5-4A50-4170-8092-A195E9A43D79", Class<SerialPortAsciiControlCmd>(), "SerialPortAsciiControlCmd",
         "SerialPortAsciiControlCmd!", 43, R"({"enable":true,"rate":115200})"},
        {"C1876429-CE69-43AC-A365-B34EDD852B19", Class<DigitalControlCmd>(), "DigitalControlCmd",
         "DigitalControlCmd!", 47, R"({"enable":true,"channel":2})"},
        {"C4B72140-7F4C-428E-81AE-58C480591B97", Class<AnalogControlCmd>(), "AnalogControlCmd",
         "AnalogControlCmd!", 48, R"({"enable":true,"ad_min":-1,"da_val":4095})"},
        {"6CE5F38D-8A94-409E-8502-0AEF54FEDB9A", Class<StartupRuningCmd>(), "StartupRuningCmd",
         "StartupRuningCmd", 2, R"({"runing_start_up":true})"},
        {"F9D4DF9B-022B-4F7A-BA06-EE660972A84B", Class<ShowProfileCmd>(), "ProfileShowCmd", "ProfileShowCmd", 38,
         R"({"profile_type":1,"profile_show":true,"profile_name":"Top"})"},
        {"717A09BE-F503-4404-B99B-E58C79147277", Class<UpgradeCmd>(), "UpgradeCmd", "UpgradeCmd!", 1,
         R"({"action_type":3,"is_master_need_upgrade":true})"},
        {"64010AB2-5EAD-4A2C-AE93-41A9DC602B06", Class<UpgradeForAssistCmd>(), "UpgradeForAssistCmd",
         "UpgradeForAssistCmd!", 1, R"({"action_type":3})"},
        {"178C68E0-00A2-4692-8EBA-C28870D821EC", Class<SystemLayoutCmd>(), "SystemLayoutCmd", "SystemLayoutCmd!", 1,
         R"({"group_device_ids":[{"id":"A"},{"id":"B"}],"master_info":{"existed":true,"device_id":"M"}})"},
        {"4EE11157-8345-477E-A151-B8A3F190D86E", Class<SystemLayoutForAssistCmd>(), "SystemLayoutForAssistCmd",
         "SystemLayoutForAssistCmd!", 1,
         R"({"master_info":{"existed":true,"device_id":"M"},"assist_info":[{"device_id":"A","is_added":true,)"
         R"("row_index":1,"col_index":2,"master_index":3}]})"},
        {"D31A908F-5CB3-4F5F-BAD6-857C4B63E10D", Class<MainSensorToAssistCmd>(), "MainSensorToAssistCmd",
         "MainSensorToAssistCmd!", 1, R"({"group_id":"G","row_index":1,"col_index":0,"master_index":2})"},
        {"7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE", Class<RebootCmd>(), "RebootCmd", "RebootCmd!", 1, ""},
        {"CF59481C-CC9B-4799-B36C-31C27346CF1E", Class<RebootForAssistCmd>(), "RebootForAssistCmd",
         "RebootForAssistCmd!", 1, ""},
        {"858024C2-7D6D-4588-86BB-AB8EDE23D6D5", Class<ExceptAcceleratedSensorRecoverCmd>(),
         "ExceptAcceleratedSensorRecoverCmd", "ExceptAcceleratedSensorRecoverCmd!", 49, ""},
        {"48BD4DD7-A7A2-4466-9F58-E8947E5DF96F", Class<SdkServerSettingCmd>(), "SdkServerSettingCmd",
         "SdkServerSettingCmd", 2,
         R"({"sdk_server_enable":false,"sdk_scan_data_enable":false,"sdk_measure_data_enable":false,)"
         R"("sdk_server_ctrl_port":10061,"sdk_server_data_port":10062,"sdk_server_notify_port":10063})"},
    };
    // Returns the shared table by reference, so repeated calls neither rebuild nor copy it.
    return rows;
}

// Expectations for a command that can be executed. It holds no request text, because the loop over
// these rows checks only the object as the factory creates it and does no JSON round trip. What it
// adds over Row is the set of flags a fresh command starts with.
struct ExecutableRow {
    // Shares one key space with the GUIDs in Rows(): a GUID present in both tables is reported as
    // listed twice by the second loop.
    const char* guid;
    std::type_index type;
    // As in Row, this is the command's own literal and may differ from the class: ProjectGetCmd
    // reports "GetProjectInfo" and CaptureOriginCmdRequest reports "getoriginimage", in lower
    // case.
    const char* name;
    const char* description;
    std::int32_t group;
    // core work pending, logic work pending, need to send, send as buffer,
    // discardable
    bool flags[5];
};

// Table of the executable commands. A row belongs here when its class derives from VekCommand,
// since the test casts the created object to that type and stops if the cast gives null.
const std::vector<ExecutableRow>& ExecutableRows() {
    // The five booleans are matched by position, not by name, so their order must stay the same as
    // in the array the test builds from the command. For example, {true, false, false, true, true}
    // for ScanReGenPointCloundTransmissionCmd reads as core work pending, no logic work, no need
    // to send, sent as a buffer, discardable. Swapping two entries still compiles and shows up
    // only as a failing flag index.
    static const std::vector<ExecutableRow> rows = {
        {"08AC8F2C-C128-4DB7-B152-A86993B4CCC5", Class<ProjectGetCmd>(), "GetProjectInfo", "Get Project Info", 2,
         {true, false, true, false, false}},
        {"F97B35F2-A95E-43EC-A880-3D0B210EDE1C", Class<CurrentJobGetCmd>(), "GetCurrentJob", "Get Current Job", 5,
         {true, false, true, false, false}},
        {"D325A6E1-F326-47E9-8228-F69C13A546D9", Class<CaptureOriginCmdRequest>(), "getoriginimage",
         "Get Origin Image Request", 2, {true, false, true, false, true}},
        {"3FA67F29-E5D5-45B0-AE78-69DC37854BAA", Class<CaptureOriginImageCmdReply>(), "GetCaptureImage",
         "Get origion capture image!", 6, {true, true, true, true, true}},
        {"2FF9A41F-CD80-4C9C-84D5-F748C05E47E3", Class<GetScanProfileCmd>(), "GetScanProfileCmd",
         "Get scan profile data!", 6, {true, false, true, false, true}},
        {"53DB0493-A1E8-42A5-ADD7-A9C71D6A24FF", Class<ToolListCmd>(), "ToolListCmd", "ToolListCmd!", 7,
         {true, false, true, false, false}},
        {"2BF65434-264B-4BE7-BA9A-6730039A707B", Class<ToolRealTimePrimitive>(), "ToolRealTimePrimitive",
         "ToolRealTimePrimitive!", 7, {true, false, true, false, true}},
        {"9DD69F4A-A81D-4010-904A-359CCB0F25F9", Class<ToolRealOutputParameterCmd>(), "ToolRealOutputParameterCmd",
         "ToolRealOutputParameterCmd!", 7, {true, false, true, false, false}},
        {"2C900C03-4DA8-46A1-AFDE-0E316E97C7A9", Class<ToolRealOutputFeatureCmd>(), "ToolRealOutputFeatureCmd",
         "ToolRealOutputFeatureCmd!", 7, {true, false, true, false, false}},
        {"5A62E6B8-1341-4DBC-BAAA-D49A7200731D", Class<ToolsRealtimeVekResultState>(),
         "ToolsRealtimeVekResultState", "ToolsRealtimeVekResultState!", 7, {true, false, true, false, true}},
        {"FB943FFE-484E-44D3-9300-0B94B06072C6", Class<DeleteJobCmd>(), "DeleteJobCmd", "DeleteJobCmd", 5,
         {true, false, true, false, false}},
        {"A0FC8AAA-75DE-4528-8045-457FA1888288", Class<SwitchJobCmd>(), "SwitchJobCmd", "SwitchJobCmd", 5,
         {true, false, true, false, false}},
        {"9E7B61F9-8BDE-4E87-8C4B-29EB1FDD126A", Class<ImportJobCmd>(), "ImportJobCmd", "ImportJobCmd", 5,
         {true, false, true, false, false}},
        {"799808FA-1A7E-4EB6-875B-6EC5B02E7580", Class<PlayStateParameterRealTimeCmd>(),
         "PlayStateParameterRealTimeCmd", "PlayStateParameterRealTimeCmd", 5, {true, false, true, false, false}},
        {"353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49", Class<ProjectDataUploadCmd>(), "ProjectDataUploadCmd",
         "Project Data Upload", 51, {true, false, true, false, false}},
        {"6F082588-2D4E-4BDB-A327-8C1E97D7BE30", Class<CpuAndMemorUsageCmd>(), "GetCmdAndMemoryUsage",
         "Get cpu and memory usage!", 1, {false, true, true, false, false}},
        {"25CDE56B-D6E6-4E76-AB53-60A6C66D389B", Class<ScanSystemStatusCmd>(), "ScanSystemStatusCmd",
         "ScanSystemStatusCmd", 28, {false, true, true, false, true}},
        {"CB3B806D-2B73-4ADA-B120-51A9F8B66515", Class<TrackStatisCmd>(), "TrackStatisCmd", "TrackStatisCmd", 28,
         {false, false, true, false, false}},
        {"6B032D72-1DDD-40B1-84DB-112B83684A40", Class<SdkServerStatisCmd>(), "SdkServerStatisCmd",
         "SdkServerStatisCmd", 45, {true, false, true, false, false}},
        {"31BFFC18-1A0C-D22B-70AB-E29F3879AFD2", Class<DebugExternalSignalCmd>(), "DebugExternalSignalCmd",
         "DebugExternalSignalCmd!", 6, {false, false, true, false, false}},
        {"3574B565-0ED1-4EC8-BFBA-5EF62170257E", Class<ExportRecordProfileCmd>(), "ExportRecordProfileCmd",
         "ExportRecordProfileCmd", 10, {true, false, true, false, false}},
        {"41AF0E35-502E-4104-A845-503B05A00FE3", Class<ScanPointCloudTransmissionCmd>(),
         "ScanPointCloudTransmissionCmd", "ScanPointCloudTransmissionCmd!", 6, {true, false, true, true, true}},
        {"3063955D-EDF9-4BE1-A09A-8DCDD01E327D", Class<ScanReGenPointCloundTransmissionCmd>(),
         "ScanReGenPointCloundTransmissionCmd", "ScanReGenPointCloundTransmissionCmd!", 6,
         {true, false, false, true, true}},
        {"79E0F769-5B28-402C-9331-2ACBBC2274C6", Class<ScanPointCloudProgressCmd>(), "ScanPointCloudProgressCmd",
         "ScanPointCloudProgressCmd!", 6, {false, false, true, false, true}},
        {"DDC185D0-B107-41A6-956D-D9C7B4BB6947", Class<PointCloudModelMatchingCmd>(), "PointCloudModelMatchingCmd",
         "PointCloudModelMatchingCmd!", 6, {true, false, false, false, true}},
        {"2498B304-50DC-4E34-AE6F-3B5983A1659E", Class<PointCloudModelMatchingResultCmd>(),
         "PointCloudModelMatchingResultCmd", "PointCloudModelMatchingResultCmd!", 6, {true, false, false, false, false}},
    };
    return rows;
}

// Every part of expected is in actual with the same value; numbers compare
// as reals, objects by the keys expected names.
::testing::AssertionResult Holds(const Json::Value& actual, const Json::Value& expected,
                                 const std::string& path) {
    // Only the keys of expected are visited, so actual may hold more: expected {"a":1} holds in
    // actual {"a":1,"b":2}, but not the other way round. An empty expected object accepts any
    // object.
    if (expected.isObject()) {
        // The type is checked before any lookup, because jsoncpp rejects access by key on a value
        // that is neither an object nor null.
        if (!actual.isObject()) {
            return ::testing::AssertionFailure() << path << " is not an object";
        }
        for (const auto& key : expected.getMemberNames()) {
            // Both values are const, so looking up a missing key yields a null value and adds
            // nothing to actual. A missing key then fails in the recursive call unless null was
            // expected. The path grows with the nesting, so a message can name
            // roi_values.x_start_cur_value and not just the outer key.
            auto result = Holds(actual[key], expected[key], path + "." + key);
            // The first mismatch ends the walk and is passed up unchanged, so one call reports one
            // difference even if there are several.
            if (!result) {
                return result;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (expected.isArray()) {
        // Arrays are stricter than objects: the length must be equal and the order counts, so
        // [1,2] does not hold in [1,2,3]. The type test comes first and cuts off the size
        // comparison for other values.
        if (!actual.isArray() || actual.size() != expected.size()) {
            return ::testing::AssertionFailure() << path << " differs in length";
        }
        for (Json::ArrayIndex index = 0; index < expected.size(); ++index) {
            // Adds the position to the path, so a difference in the first element of a list of
            // objects reads like alignment[0].x_trans.
            auto result = Holds(actual[index], expected[index], path + "[" + std::to_string(index) + "]");
            if (!result) {
                return result;
            }
        }
        return ::testing::AssertionSuccess();
    }
    // A plain == on Json::Value also compares the stored type, so 1 and 1.0 would differ, hence
    // the numeric branch. Two values that fit an unsigned 64-bit integer are compared as such,
    // because as doubles 18446744073709551614 and 18446744073709551615 both round to
    // 18446744073709551616. Other numbers, such as -1 or 0.125, are compared as doubles without a
    // tolerance: 0.1 that passed through a float comes back as about 0.100000001 and does not
    // match. Booleans, strings and null use ==, so true does not match 1.
    const bool same =
        expected.isNumeric() && actual.isNumeric() && !expected.isBool()
            ? (expected.isUInt64() && actual.isUInt64() ? expected.asUInt64() == actual.asUInt64()
                                                        : expected.asDouble() == actual.asDouble())
            : expected == actual;
    if (!same) {
        return ::testing::AssertionFailure()
               << path << " is " << actual.toStyledString() << " not " << expected.toStyledString();
    }
    return ::testing::AssertionSuccess();
}

// Request keys are not written back, so a written command is read again
// with the sender's keys beside it.
Json::Value WithRequestKeys(Json::Value written, const Json::Value& request) {
    // The command's own output wins and only absent keys are filled in: written {"a":1} with
    // request {"a":9,"b":2} gives {"a":1,"b":2}. If the request overwrote existing keys, the
    // second read would see the sender's values again and no longer test what the command wrote.
    // The first parameter is taken by value, so the caller's object stays unchanged for the later
    // comparison.
    for (const auto& key : request.getMemberNames()) {
        if (!written.isMember(key)) {
            written[key] = request[key];
        }
    }
    return written;
}

using CommandRegistry = RegisteredCommands;

// TEST_F uses the fixture's name as the suite name, so the alias above makes the fixture
// RegisteredCommands appear as CommandRegistry. An EXPECT failure lets the loop go on to the next
// check, while an ASSERT failure leaves the whole test, so the remaining rows and the final
// comparison of the GUID sets are then not run.
TEST_F(CommandRegistry, EveryRegisteredGuidHasItsClassEnvelopeAndRoundTrip) {
    // Collects the GUIDs of both tables. It serves twice: a failed insert reveals a duplicate row,
    // and the finished set is compared with the factory's registrations.
    std::set<std::string> tabled;
    for (const Row& row : Rows()) {
        // Adds the row's name to each failure reported in this iteration. The checks are the same
        // lines for every row, so without it a failure would not always show which command it
        // concerns.
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(tabled.insert(row.guid).second) << "listed twice";

        // Creation by GUID alone, without JSON, shows the literals the class itself supplies. The
        // JSON path is tested separately below, where the envelope comes from the request.
        auto fresh = Factory().CreateCommandByGuid(row.guid);
        // Has to stop the test, because the following lines dereference the pointer.
        ASSERT_NE(fresh, nullptr) << "not registered";
        EXPECT_EQ(ClassOf(*fresh), row.type);
        EXPECT_EQ(fresh->guid, row.guid);
        EXPECT_EQ(fresh->name, row.name);
        EXPECT_EQ(fresh->description, row.description);
        EXPECT_EQ(fresh->group, row.group);
        // A command created by GUID alone has no run-time GUID yet; in the JSON part below it
        // takes the one from the request.
        EXPECT_EQ(fresh->run_time_guid, "");
        // The braces build a list with one element, so a fresh command is expected to name exactly
        // its own GUID as continuation.
        EXPECT_EQ(fresh->continuation_guids, std::vector<std::string>{row.guid});
        // These families only carry values: no hooks, no flags.
        EXPECT_NE(std::dynamic_pointer_cast<DataCommand>(fresh), nullptr);
        // A null result is the expected one here. Together with the cast above it ties the class
        // to this table: a value command that becomes a VekCommand fails here and needs a row in
        // ExecutableRows() instead.
        EXPECT_EQ(std::dynamic_pointer_cast<VekCommand>(fresh), nullptr);

        // The run-time GUID is made from the row's name, for example "RT-HeartbeatCmd", so the
        // written JSON can be checked for the value that was sent and not for a default. One
        // operand must be a std::string, as two character pointers cannot be added.
        const Json::Value sent = Request(row.guid, row.request, "RT-" + std::string(row.name));
        auto read = Factory().CreateCommandFromJson(sent);
        ASSERT_NE(read, nullptr) << "refused: " << utility::JsonToStdString(sent);
        // Repeats the exact class check for the JSON path, since the factory is entered here
        // through a different method than in the creation by GUID.
        EXPECT_EQ(ClassOf(*read), row.type);
        EXPECT_EQ(read->group, 0) << "a request without \"group\" names group 0";
        // With its class's group as the desktop program sends it.
        Json::Value grouped = sent;
        // Works on a copy, so the request sent before keeps its missing group. The expected group
        // now comes from the JSON: a HeartbeatCmd read without it has 0, and with it has 53.
        grouped["group"] = row.group;
        // Replaces the command read without a group. The checks of the written JSON below depend
        // on this second one, as they expect the row's group and not 0.
        read = Factory().CreateCommandFromJson(grouped);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->group, row.group);

        Json::Value first;
        // The conversion reports success through its return value and fills the argument. A
        // failure stops the test, because the checks below would otherwise look into a value that
        // may not have been filled.
        ASSERT_TRUE(read->ConvertToJsonValue(first));
        EXPECT_EQ(first["guid"].asString(), row.guid);
        EXPECT_EQ(first["group"].asInt(), row.group);
        EXPECT_EQ(first["run_time_guid"].asString(), "RT-" + std::string(row.name));
        EXPECT_TRUE(first["error"].isObject());
        // Keys written and read come back as sent.
        const Json::Value request = row.request[0] ? Parse(row.request) : Json::Value(Json::objectValue);
        for (const auto& key : request.getMemberNames()) {
            // A top-level key the class does not write is skipped, not failed. The leniency ends
            // there: once a key such as roi_values is written, Holds requires every nested key
            // named in the request to be present with its value.
            if (first.isMember(key)) {
                EXPECT_TRUE(Holds(first[key], request[key], key));
            }
        }
        // Reads the command's own output back, which shows that what a class writes is also
        // something the factory accepts.
        auto again = Factory().CreateCommandFromJson(WithRequestKeys(first, request));
        ASSERT_NE(again, nullptr);
        Json::Value second;
        ASSERT_TRUE(again->ConvertToJsonValue(second));
        // Compares the two written forms with each other, not with the request, so reading and
        // writing once more must change nothing. It is stricter than Holds, which would let an
        // additional key in the second form pass. A class that wrote a value varying from one
        // conversion to the next could not meet this.
        EXPECT_EQ(utility::JsonToStdString(second), utility::JsonToStdString(first));
    }
    for (const ExecutableRow& row : ExecutableRows()) {
        SCOPED_TRACE(row.name);
        // Uses the set already filled by the first loop, so this also catches a GUID that has a
        // row in both tables.
        EXPECT_TRUE(tabled.insert(row.guid).second) << "listed twice";
        // The cast gives null both when the factory returns null and when the class does not
        // derive from VekCommand, so the message below covers either cause.
        auto fresh = std::dynamic_pointer_cast<VekCommand>(Factory().CreateCommandByGuid(row.guid));
        ASSERT_NE(fresh, nullptr) << "not registered as an executable command";
        EXPECT_EQ(ClassOf(*fresh), row.type);
        EXPECT_EQ(fresh->name, row.name);
        EXPECT_EQ(fresh->description, row.description);
        EXPECT_EQ(fresh->group, row.group);
        // Puts the state in the order of ExecutableRow::flags. Three entries are data members and
        // two are method calls, but all are read from the fresh object before anything has run, so
        // they describe its starting state.
        const bool flags[5] = {fresh->core_work_pending, fresh->logic_work_pending, fresh->IsNeedToSend(),
                               fresh->send_as_buffer, fresh->Discardable()};
        for (int n = 0; n < 5; ++n) {
            // The message gives the position in the array, counted from zero: "flag 3" is
            // send_as_buffer and "flag 4" is Discardable().
            EXPECT_EQ(flags[n], row.flags[n]) << "flag " << n;
        }
        // The braces select the list constructor, so this expects one byte with the value 0. With
        // parentheses it would be an empty vector, which is a different expectation.
        EXPECT_EQ(fresh->bytes, std::vector<std::uint8_t>{0});
    }
    // Read after both loops, when the set of tabled GUIDs is complete.
    const std::vector<std::string> registered = Factory().GetRegisteredGuids();
    // Turning the list into a set removes the influence of its order, and equality works in both
    // directions. Each row was already created by its GUID above, so what this adds is mainly the
    // reverse case: a GUID registered in the factory without a row in either table makes the sets
    // differ.
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), tabled)
        << "every registered GUID has its row";
}

}  // namespace
