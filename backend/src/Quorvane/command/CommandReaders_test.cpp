// What the command readers take from outside and what they refuse.

#include "Quorvane/command/CommandTestSupport.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/command/SystemLayoutCmds.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;
using namespace Quorvane::command::test;

// GUIDs of the commands under test. They are in capitals because the factory finds no command for
// small letters, as the last row of the first test shows.
const std::string kExposure = "70189C4C-310C-4336-B97A-84F860D2CEA1";
const std::string kExposureForAssist = "A6C4661A-4F28-4A43-BC34-949833C5B9FD";
const std::string kTriggerForAssist = "068303BD-08DE-4F8E-AC7C-20637922A1C8";
const std::string kMasterNotify = "400C46D4-3876-4A1F-B532-A485BD47C60C";
using command::test::kHeartbeat;
const std::string kAlignmentForAssist = "8E9FADA6-316A-488F-9C98-46C0960CC8F2";
const std::string kRoi = "B183769F-7D8F-49C4-A6AC-CC234713A50F";
const std::string kRoiForAssist = "4D617C6B-FC30-4E7C-A20A-791C71106308";
const std::string kMotion = "470D6737-2DD2-4064-B76D-D648BD766E58";
const std::string kMatrix = "83FC654B-1719-4441-B0F4-611C1422C8C0";
const std::string kLaserForAssist = "0F4D2DBE-0552-48DD-AE07-0B9232B08E01";
const std::string kSubSampling = "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D";
const std::string kSubSamplingForAssist = "EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC";
const std::string kClearCache = "A7519DBB-6EE0-4757-8975-C7B457CC39BC";
const std::string kAllParams = "7F86D48C-EA48-4CF7-8994-62E08AB0AB12";
const std::string kSolution = "67D76724-9620-47F3-BC60-C6076DCDEFD9";
const std::string kNetwork = "4666277B-4626-433E-AEB0-F80D5EB35001";
const std::string kTransform = "D2125F5A-4A3C-4542-88AD-B08F1EDE985B";
const std::string kTransformForAssist = "EF5A26D9-A666-4A84-BE1C-AA6996C64AFE";
const std::string kAlignment = "50303EF1-633D-4CD5-A58F-91B4AD1651B0";

// Keys of an assist exposure request without the outer braces, so that a row can close it as it
// stands or add to it. gain_setting is not among them: closed as it stands, the request lacks a
// required key. Some rows repeat exposure_time, in which case the later value is the one read.
const std::string kExposureAssistBody =
    R"("active_device_id":"A1","exposure_time":[1,2],"multi_exposure_active_index":{},"module_fps":10)";

using CommandReaders = RegisteredCommands;

// Sends one request after another through the factory and compares the kind of refusal. MissingKey
// means that the reader found a required key absent, ReadingError that a value had the wrong kind
// or range, and None that a command came back. Accepted requests stand in the same table, so a
// reader that grows stricter shows up here as well as one that grows looser.
TEST_F(CommandReaders, RefuseMissingKeysWrongKindsAndForeignGroupsWithoutACommand) {
    struct Case {
        std::string guid;
        std::string body;
        ECommandRefusal refusal;
    };
    // Where the limits lie: 4294967296 is one past 32 unsigned bits, 2147483648 one past 32 signed
    // bits, and 1e39 is beyond a 32-bit real. A device_type of -1 passes because it is read as
    // signed before its low byte is kept, but da_val and triggerMode refuse -1. Two kAllParams
    // rows do carry their key; a text that is no JSON, or only an empty object, is still reported
    // as MissingKey. In the kRoiForAssist row it is roi_for_cancel that is missing, since a null
    // alignment is accepted.
    const Case cases[] = {
        // A required key missing: nothing half-read ever runs.
        {kExposure, "", ECommandRefusal::MissingKey},
        {kExposureForAssist, "{" + kExposureAssistBody + "}", ECommandRefusal::MissingKey},
        {kRoiForAssist,
         R"({"loop_count":1,"active_device_id":"A","roi_operation_type":0,"roi_values":{},"is_sub_sampling":false,)"
         R"("init_point_space":0.05,"cur_point_space":0.05,"alignment":null})",
         ECommandRefusal::MissingKey},
        {kMotion, "", ECommandRefusal::MissingKey},
        {kLaserForAssist, R"({"laser_mode":0})", ECommandRefusal::MissingKey},
        {kSubSamplingForAssist, R"({"sub_sampling_state":true})", ECommandRefusal::MissingKey},
        {kClearCache, "", ECommandRefusal::MissingKey},
        {kNetwork, R"({"ip_address":"1","sub_net_mask":"2"})", ECommandRefusal::MissingKey},
        {kAllParams, R"({"ret_param_serialize_string":"{}"})", ECommandRefusal::MissingKey},
        {kAllParams, R"({"ret_param_serialize_string":"not json"})", ECommandRefusal::MissingKey},
        // A member of the wrong kind.
        {"BFE87D3A-88AA-4933-A520-724E62E09A0D", R"({"parameter_serialize_string":5})",
         ECommandRefusal::ReadingError},
        {kMatrix, R"({"parameter_serialize_string":5})", ECommandRefusal::ReadingError},
        {kNetwork, R"({"ip_address":1,"sub_net_mask":"2","gate_way":"3"})", ECommandRefusal::ReadingError},
        {kSolution, R"({"solution":"0.1"})", ECommandRefusal::ReadingError},
        {kRoi, R"({"roi_operation_type":1,"roi_values":[1]})", ECommandRefusal::ReadingError},
        {kExposureForAssist, "{" + kExposureAssistBody + R"(,"gain_setting":1,"exposure_time":"100"})",
         ECommandRefusal::ReadingError},
        {kAlignmentForAssist, R"({"cal_params":[{"device_id":{},"y_angle":1}]})",
         ECommandRefusal::ReadingError},
        // Out of the member's range, refused before it is narrowed.
        {kAlignmentForAssist, R"({"action":4294967296})", ECommandRefusal::ReadingError},
        {kTriggerForAssist, R"({"triggerMode":4294967296,"pointSpace":0.5,"module_fps":1})",
         ECommandRefusal::ReadingError},
        {kTriggerForAssist, R"({"triggerMode":-1,"pointSpace":0.5,"module_fps":1})",
         ECommandRefusal::ReadingError},
        {kTriggerForAssist, R"({"triggerMode":1,"pointSpace":1e39,"module_fps":1})",
         ECommandRefusal::ReadingError},
        {kExposureForAssist, "{" + kExposureAssistBody + R"(,"gain_setting":1,"exposure_time":[-1]})",
         ECommandRefusal::ReadingError},
        {kExposureForAssist, "{" + kExposureAssistBody + R"(,"gain_setting":2147483648})",
         ECommandRefusal::ReadingError},
        {kSubSampling, R"({"sub_sampling_state":-1})", ECommandRefusal::ReadingError},
        {kMotion, R"({"cmd_info":{"modify_type":1e10}})", ECommandRefusal::ReadingError},
        // Any group is read as sent (see GroupsAreTheSendersOwn); left out,
        // it is 0.
        {kExposure, R"({"group":2,"exposure_param_serialize_string":"{}"})", ECommandRefusal::None},
        {kMotion, R"({"cmd_info":{}})", ECommandRefusal::None},
        {kHeartbeat, R"({"device_type":255})", ECommandRefusal::None},
        // A device type keeps its low byte.
        {kMasterNotify, R"({"device_type":258})", ECommandRefusal::None},
        {kHeartbeat, R"({"device_type":258})", ECommandRefusal::None},
        {kHeartbeat, R"({"device_type":-1})", ECommandRefusal::None},
        {kHeartbeat, R"({"device_type":4294967296})", ECommandRefusal::ReadingError},
        // A sub-sampling request needs its state, a slot request its slot.
        {kSubSampling, "{}", ECommandRefusal::MissingKey},
        {"6EE49424-FE5C-4785-8649-44F67A221375", "{}", ECommandRefusal::MissingKey},
        // A model text may come as a number, kept as its text.
        {kExposure, R"({"exposure_param_serialize_string":5})", ECommandRefusal::None},
        // Job, play-state, protocol and layout requests.
        {"F91F58DA-563B-4F90-B44D-D00A5D941EE6", R"({"is_save_job_":true})", ECommandRefusal::MissingKey},
        {"F9D4DF9B-022B-4F7A-BA06-EE660972A84B", R"({"profile_type":1,"profile_show":true})",
         ECommandRefusal::MissingKey},
        {"7AF991F9-B004-4104-AA5A-5130E3E431ED", R"({"enable":true,"little_endian":true,"server_port":1})",
         ECommandRefusal::MissingKey},
        {"4E5CA6EA-0592-481C-8B74-B2CBED96BC9C",
         R"({"enable":true,"delimiter_string":",","termination_string":"x"})", ECommandRefusal::MissingKey},
        {"8D4CE154-E047-4535-975B-75C737A003E7", "", ECommandRefusal::MissingKey},
        {"178C68E0-00A2-4692-8EBA-C28870D821EC", R"({"group_device_ids":[{"id":"A"}]})",
         ECommandRefusal::MissingKey},
        {"C1876429-CE69-43AC-A365-B34EDD852B19", R"({"enable":true,"channel":4294967296})",
         ECommandRefusal::ReadingError},
        {"C4B72140-7F4C-428E-81AE-58C480591B97", R"({"enable":true,"da_val":-1})",
         ECommandRefusal::ReadingError},
        {"C4B72140-7F4C-428E-81AE-58C480591B97", R"({"enable":true,"param_enable_send":{}})",
         ECommandRefusal::ReadingError},
        {"717A09BE-F503-4404-B99B-E58C79147277", R"({"action_type":4294967296})",
         ECommandRefusal::ReadingError},
        {"9E7B61F9-8BDE-4E87-8C4B-29EB1FDD126A", R"({"job_string":[1]})", ECommandRefusal::ReadingError},
        {"2BF65434-264B-4BE7-BA9A-6730039A707B", R"({"tool_guid":5})", ECommandRefusal::ReadingError},
        {"C4B72140-7F4C-428E-81AE-58C480591B97", R"({"enable":true,"ad_min":-1,"da_val":65535})",
         ECommandRefusal::None},
        {"70189c4c-310c-4336-b97a-84f860d2cea1", "", ECommandRefusal::UnknownGuid},
    };
    for (const auto& c : cases) {
        const Json::Value request = Request(c.guid, c.body);
        SCOPED_TRACE(utility::JsonToStdString(request));
        // The checks below tie the three results together: a command is there exactly when nothing
        // was refused, and a reason exactly when something was.
        const CommandReading reading = Factory().ReadCommandFromJson(request);
        EXPECT_EQ(reading.refusal, c.refusal) << reading.reason;
        EXPECT_EQ(reading.command != nullptr, c.refusal == ECommandRefusal::None);
        EXPECT_EQ(reading.reason.empty(), c.refusal == ECommandRefusal::None) << "the error reply tells why";
        EXPECT_EQ(Factory().CreateCommandFromJson(request) != nullptr, c.refusal == ECommandRefusal::None);
        // Rows that name no group must read as 0, not as the default of the class that was built.
        if (reading.command && !request.isMember("group")) {
            EXPECT_EQ(reading.command->group, 0);
        }
    }
    EXPECT_EQ(Factory().ReadCommandFromJson(Parse("[1]")).refusal, ECommandRefusal::NotAnObject);
}

// The sender's group replaces the class's default, also when it names
// another class's control (group 99 gives a command of group 99).
TEST_F(CommandReaders, GroupsAreTheSendersOwn) {
    const std::string playState = "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7";
    const std::string exportJob = "D7EAB4C6-5448-4F5B-991A-43A4362BE01A";
    struct Case {
        std::string guid;
        std::string body;
        std::int32_t group;
    };
    // The group is read as a signed 32-bit integer: 20.7 is cut to 20, true becomes 1 and -1 stays
    // -1. The same GUID appears with different groups to show that the number has no say in which
    // class is built or whether the request is accepted.
    const Case cases[] = {
        {kExposure, R"({"group":99,"exposure_param_serialize_string":"{}"})", 99},
        {kExposure, R"({"group":20,"exposure_param_serialize_string":"{}"})", 20},
        {kExposure, R"({"group":2,"exposure_param_serialize_string":"{}"})", 2},
        {kExposure, R"({"group":20.7,"exposure_param_serialize_string":"{}"})", 20},
        {kMotion, R"({"group":26,"cmd_info":{}})", 26},
        {kHeartbeat, R"({"group":true})", 1},
        {playState, R"({"group":3,"play_state_str":"x"})", 3},
        {playState, R"({"group":4,"play_state_str":"x"})", 4},
        {playState, R"({"group":-1,"play_state_str":"x"})", -1},
        {exportJob, R"({"group":32})", 32},
        {exportJob, R"({"group":10})", 10},
        {kMotion, R"({"cmd_info":{}})", 0},
    };
    for (const auto& c : cases) {
        const Json::Value request = Request(c.guid, c.body);
        SCOPED_TRACE(utility::JsonToStdString(request));
        const CommandReading reading = Factory().ReadCommandFromJson(request);
        ASSERT_EQ(reading.refusal, ECommandRefusal::None) << reading.reason;
        ASSERT_NE(reading.command, nullptr);
        EXPECT_EQ(reading.command->group, c.group);
        EXPECT_EQ(reading.command->guid, c.guid);
    }
}

// These codes are sent at 32 bits and held in 8 or 16, and the high bits are dropped without an
// error. A value that does not fit 32 bits is refused instead; the refusal table above covers
// those.
TEST_F(CommandReaders, NarrowCodesKeepTheirLowBits) {
    const std::string digital = "C1876429-CE69-43AC-A365-B34EDD852B19";
    const std::string analog = "C4B72140-7F4C-428E-81AE-58C480591B97";
    struct Case {
        std::string guid;
        std::string body;
        int expected;
        // Reads the member under test from a command of unknown class. A plain function pointer is
        // enough, since the lambdas below capture nothing.
        int (*field)(const Command&);
    };
    // The cast is to a reference, so a GUID that built another class throws std::bad_cast and
    // fails the test instead of giving a stray number. int{...} accepts only a member whose whole
    // range fits an int, so the comparison sees the held value unchanged.
    const auto channel = [](const Command& c) {
        return int{dynamic_cast<const DigitalControlCmd&>(c).channel};
    };
    const auto daVal = [](const Command& c) { return int{dynamic_cast<const AnalogControlCmd&>(c).da_val}; };
    const auto adMin = [](const Command& c) { return int{dynamic_cast<const AnalogControlCmd&>(c).ad_min}; };
    const auto adMax = [](const Command& c) { return int{dynamic_cast<const AnalogControlCmd&>(c).ad_max}; };
    const auto alignAction = [](const Command& c) {
        return int{dynamic_cast<const ScanAlignmentForAssistCmd&>(c).action};
    };
    const auto transformAction = [](const Command& c) {
        return int{dynamic_cast<const ScanTransformForAssistCmd&>(c).action};
    };
    const auto upgradeAction = [](const Command& c) {
        return int{dynamic_cast<const UpgradeCmd&>(c).action_type};
    };
    const auto upgradeForAssistAction = [](const Command& c) {
        return int{dynamic_cast<const UpgradeForAssistCmd&>(c).action_type};
    };
    const std::string transformBody = R"("active_device_id":"A","transform":[1,2,3,4,5,6])";
    // Traced by hand: 258 is 256 + 2 and leaves 2 in 8 bits, 300 leaves 44, and 65537 is 65536 + 1
    // and leaves 1 in 16. In the signed 16-bit fields 65535 has all bits set and reads -1, and
    // 32768 has only the top bit set and reads -32768. An unsigned 8-bit action turns -1 into 255.
    const Case cases[] = {
        {digital, R"({"enable":true,"channel":258})", 2, channel},
        {digital, R"({"enable":true,"channel":7})", 7, channel},
        {analog, R"({"enable":true,"da_val":65537})", 1, daVal},
        {analog, R"({"enable":true,"ad_min":-1})", -1, adMin},
        {analog, R"({"enable":true,"ad_min":65535})", -1, adMin},
        {analog, R"({"enable":true,"ad_max":32768})", -32768, adMax},
        {kAlignmentForAssist, R"({"action":256})", 0, alignAction},
        {kAlignmentForAssist, R"({"action":258})", 2, alignAction},
        {kAlignmentForAssist, R"({"action":-1})", 255, alignAction},
        {kTransformForAssist, "{" + transformBody + R"(,"action":300})", 44, transformAction},
        {"717A09BE-F503-4404-B99B-E58C79147277", R"({"action_type":257})", 1, upgradeAction},
        {"64010AB2-5EAD-4A2C-AE93-41A9DC602B06", R"({"action_type":259})", 3, upgradeForAssistAction},
    };
    for (const auto& c : cases) {
        const Json::Value request = Request(c.guid, c.body);
        SCOPED_TRACE(utility::JsonToStdString(request));
        const CommandReading reading = Factory().ReadCommandFromJson(request);
        ASSERT_NE(reading.command, nullptr) << reading.reason;
        EXPECT_EQ(c.field(*reading.command), c.expected);
    }
}

// Covers values whose form changes on the way in: scalars kept as text, lists turned into maps,
// and a number that shows up beside a flag. It then checks what the layout and job commands write
// out.
TEST_F(CommandReaders, ScalarTextsMapsAndFlagsAsSent) {
    // The pointer cast gives null for a refused request and for a command of another class, so the
    // ASSERT after it catches both. The tests below use the same pattern.
    auto import = std::dynamic_pointer_cast<ImportJobCmd>(Factory().CreateCommandFromJson(
        Request("9E7B61F9-8BDE-4E87-8C4B-29EB1FDD126A", R"({"job_string":12})")));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->job_string, "12");
    auto play = std::dynamic_pointer_cast<PlayStateCmd>(Factory().CreateCommandFromJson(
        Request("33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7", R"({"play_state_str":true})")));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(*play->play_state_str, "true");

    auto digital = std::dynamic_pointer_cast<DigitalControlCmd>(Factory().CreateCommandFromJson(Request(
        "C1876429-CE69-43AC-A365-B34EDD852B19",
        R"({"enable":true,"param_enable_send":[{"id":7,"enable_send":true},{"id":7,"enable_send":false}]})")));
    ASSERT_NE(digital, nullptr);
    // Id 7 is sent twice and the later entry wins, leaving one entry with false.
    EXPECT_EQ(digital->param_enable_send, (EnableSendMap{{7, false}}));
    auto serial = std::dynamic_pointer_cast<SerialPortAsciiControlCmd>(Factory().CreateCommandFromJson(
        Request("21E553B5-4A50-4170-8092-A195E9A43D79",
                R"({"enable":true,"format_string":[{"string":"a","x":1},{"string":"b"}]})")));
    ASSERT_NE(serial, nullptr);
    // The entries carry no number of their own: the map key is the position in the list, counted
    // from 0. The unknown member x is ignored.
    EXPECT_EQ(serial->format_string, (FormatStringMap{{0, "a"}, {1, "b"}}));
    auto ethernetIp = std::dynamic_pointer_cast<EthernetIpControlCmd>(Factory().CreateCommandFromJson(
        Request("FFBFBF12-E5A8-4224-B9C6-61339B73BF7C", R"({"enable":true,"byte_order":2})")));
    ASSERT_NE(ethernetIp, nullptr);
    EXPECT_EQ(ethernetIp->byte_order, 2);
    EXPECT_TRUE(ethernetIp->byte_order_flag);
    EXPECT_EQ(ModbusControlCmd("7AF991F9-B004-4104-AA5A-5130E3E431ED").server_port, 10051u);

    auto layout = std::dynamic_pointer_cast<SystemLayoutCmd>(Factory().CreateCommandFromJson(Request(
        "178C68E0-00A2-4692-8EBA-C28870D821EC",
        R"({"group_device_ids":[{"id":"A"},{"id":"B"}],"master_info":{"existed":true,"device_id":"M"}})")));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->group_device_ids, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(layout->master_existed);
    EXPECT_EQ(layout->master_device_id, "M");
    Json::Value written;
    ASSERT_TRUE(layout->ConvertToJsonValue(written));
    // The plain layout command leaves assist_info out when none was read, whereas the variant for
    // assist sensors writes master_info even though nothing was set on it.
    EXPECT_FALSE(written.isMember("assist_info"));
    Json::Value forAssist;
    ASSERT_TRUE(
        SystemLayoutForAssistCmd("4EE11157-8345-477E-A151-B8A3F190D86E").ConvertToJsonValue(forAssist));
    EXPECT_TRUE(forAssist.isMember("master_info"));

    // Never a null for a shared text that was never attached.
    Json::Value manage;
    ASSERT_TRUE(JobManageCmd("3CF8395E-4AB1-4F94-9BE0-751A82AE61E1").ConvertToJsonValue(manage));
    EXPECT_EQ(manage["project_info"], Json::Value(""));
    Json::Value save;
    // Nothing is set on this command, so it adds no key of its own; the 6 below is the size of the
    // envelope and has to change with it.
    SaveCurrentJobCmd saved("F91F58DA-563B-4F90-B44D-D00A5D941EE6");
    ASSERT_TRUE(saved.ConvertToJsonValue(save));
    EXPECT_EQ(save.size(), 6u) << "the envelope alone";
}

// Two kinds of absence are kept apart. Inside a cmd_info that was sent, a missing key becomes zero
// or false, replacing the default of the class. Without cmd_info the reader returns false and the
// defaults, -1 and true, are still there.
TEST_F(CommandReaders, LeftOutKeysReadAsZeroAndAMissingRequiredKeyStopsTheReader) {
    auto motion = std::dynamic_pointer_cast<MotionCalibrationCmd>(
        Factory().CreateCommandFromJson(Request(kMotion, R"({"cmd_info":{"speed":2.5}})")));
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->modify_type, 0);
    EXPECT_FALSE(motion->global_setting);
    EXPECT_EQ(motion->speed, 2.5);
    MotionCalibrationCmd noInfo(kMotion);
    EXPECT_FALSE(noInfo.ConvertFromJsonValue(Request(kMotion, "")));
    EXPECT_EQ(noInfo.modify_type, -1);
    EXPECT_TRUE(noInfo.global_setting);

    // A reader that lacks a required key changes nothing, even when called
    // directly.
    LaserSettingCmdForAssist laser(kLaserForAssist);
    // laser_mode is sent as 0 here, so a mode that is still 1 afterwards shows that the required
    // keys are tested before the first member is stored.
    EXPECT_FALSE(laser.ConvertFromJsonValue(Request(kLaserForAssist, R"({"laser_mode":0})")));
    EXPECT_EQ(laser.laser_mode, 1u);
    EXPECT_EQ(laser.laser_power, 80.0f);
}

// The active device, role, sample method and scan mode come from the last
// entry whichever matched; everything else from this sensor's own entry.
TEST_F(CommandReaders, AnAssistSensorTakesItsOwnEntryOfTheSettingsList) {
    // This sensor is "A2" (the fixture's settings), second of three.
    const std::string project =
        R"({"devices":{"assist_sensor":[)"
        R"({"device_id":"A1","active_device_id":"A1","is_main_sensor":false,"scan_model":0,"point_spacing":0.5},)"
        R"({"device_id":"A2","active_device_id":"A2","is_main_sensor":false,"sample_method":1,"scan_model":2,)"
        R"("point_spacing":0.25,"trigger_source":{"source":1,"value":0.5},"laser_setting":{"laser_mode":2},)"
        R"("exposure_setting":{"exposure_mode":1,"exposure_multi":{"exposure3":{"active":true,"value":300}}}},)"
        R"({"device_id":"A3","active_device_id":"A3","is_main_sensor":true,"sample_method":2,"scan_model":1}]}})";
    Json::Value request = Request(kAllParams, "");
    request["ret_param_serialize_string"] = project;
    auto command =
        std::dynamic_pointer_cast<ScanAllParamsSyncForAssistCmd>(Factory().CreateCommandFromJson(request));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->own_entry_found);
    // These four come from A3, the last entry, although the second one matched. A2 itself was sent
    // as no main sensor, with sample method 1 and scan model 2.
    EXPECT_EQ(command->settings.active_device_id, "A3");
    EXPECT_TRUE(command->settings.is_main_sensor);
    EXPECT_EQ(command->settings.sample_method, 2);
    EXPECT_EQ(command->settings.scan_model, 1);
    // 0.25 is the spacing of A2; A1 has 0.5, and A3 sends none and must not reset it.
    EXPECT_EQ(command->settings.point_spacing, 0.25);
    EXPECT_EQ(command->settings.trigger_source, 1);
    EXPECT_EQ(command->settings.laser_mode, 2u);
    EXPECT_EQ(command->settings.exposure_mode, 1);
    // exposure3 lands at index 2: the names count from 1, the arrays from 0.
    EXPECT_TRUE(command->settings.exposure_active[2]);
    EXPECT_EQ(command->settings.exposure_value[2], 300);

    // Not listed: only the values every entry carries are taken.
    {
        // The device identifier lives in a process-wide settings module. It is changed under the
        // module's lock, and the inner block gives the lock back before the factory reads the same
        // list again for the new identifier.
        auto& settings = utility::Module<APPSettingManager>::Instance();
        auto lock = settings.Lock();
        settings.device_id_ = "A9";
    }
    auto stranger =
        std::dynamic_pointer_cast<ScanAllParamsSyncForAssistCmd>(Factory().CreateCommandFromJson(request));
    ASSERT_NE(stranger, nullptr);
    EXPECT_FALSE(stranger->own_entry_found);
    EXPECT_EQ(stranger->settings.active_device_id, "A3");
    // The values of the last entry are taken even without a match, so active_device_id and
    // scan_model alone do not tell whether the sensor was listed; own_entry_found does.
    EXPECT_EQ(stranger->settings.scan_model, 1);
    EXPECT_EQ(stranger->settings.point_spacing, 0.0) << "nothing of another sensor's own settings";
}

// The plain command takes its values through a 32-bit real, the one for assist sensors at full 64
// bits. The same 0.1 is sent to both to show the difference.
TEST_F(CommandReaders, TransformsKeepSixValuesAtTheirSentPrecision) {
    auto transform = std::dynamic_pointer_cast<ScanTransformCmd>(
        Factory().CreateCommandFromJson(Request(kTransform, R"({"transform":[0.1,2,3,4,5,6,7,8]})")));
    ASSERT_NE(transform, nullptr);
    // 0.1 has no exact binary form: as a 32-bit real it is about 0.10000000149, so a comparison
    // with the double 0.1 would fail.
    EXPECT_EQ(transform->transform[0], static_cast<double>(0.1f));
    EXPECT_EQ(transform->transform[5], 6.0);

    // The length need not be six: of the eight values above the surplus is dropped, and a short
    // list leaves the remaining places at 0.
    auto shorter = std::dynamic_pointer_cast<ScanTransformCmd>(
        Factory().CreateCommandFromJson(Request(kTransform, R"({"transform":[1,2,3]})")));
    ASSERT_NE(shorter, nullptr);
    EXPECT_EQ(shorter->transform[2], 3.0);
    EXPECT_EQ(shorter->transform[3], 0.0);

    auto forAssist = std::dynamic_pointer_cast<ScanTransformForAssistCmd>(Factory().CreateCommandFromJson(
        Request(kTransformForAssist, R"({"active_device_id":"A1","transform":[0.1,0,0,0,0,0]})")));
    ASSERT_NE(forAssist, nullptr);
    EXPECT_EQ(forAssist->transform[0], 0.1);
}

TEST_F(CommandReaders, AlignmentRepliesCarryProgressOrTheFinalParameters) {
    // A cancel request is read for its flag alone: the "x" sent beside it is not taken over.
    auto cancel = std::dynamic_pointer_cast<ScanAlignmentCmd>(Factory().CreateCommandFromJson(
        Request(kAlignment, R"({"cancel_moving_align_vek":true,"parameter_serialize_string":"x"})")));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->cancel_moving_align_vek);
    EXPECT_EQ(cancel->parameter_serialize_string, "");

    // is_end is still false, so this reply reports progress as row counts. The final parameters
    // are held back even though they are already set.
    ScanAlignmentCmd reply(kAlignment);
    reply.parameter_serialize_string = "final";
    Json::Value progress;
    ASSERT_TRUE(reply.ConvertToJsonValue(progress));
    EXPECT_TRUE(progress.isMember("total_rows") && progress.isMember("cur_row"));
    EXPECT_FALSE(progress.isMember("ret_param_serialize_string"));
    EXPECT_TRUE(progress["align_notify_msg"].isMember("error_code"));
    // The same object now writes the other form. Its parameter_serialize_string goes out under the
    // key ret_param_serialize_string, and the row counts disappear.
    reply.is_end = true;
    Json::Value done;
    ASSERT_TRUE(reply.ConvertToJsonValue(done));
    EXPECT_EQ(done["ret_param_serialize_string"].asString(), "final");
    EXPECT_FALSE(done.isMember("total_rows"));

    // One entry per sensor, the later one winning; no sensors travel as null.
    const std::string roi =
        R"({"loop_count":1,"active_device_id":"A","roi_operation_type":0,"roi_values":{},"is_sub_sampling":false,)"
        R"("init_point_space":0.05,"cur_point_space":0.05,"roi_for_cancel":{},)"
        R"("alignment":[{"device_id":"A1","x_trans":1},{"device_id":"A1","x_trans":2}]})";
    auto forAssist = std::dynamic_pointer_cast<ScanROIForAssistCmd>(
        Factory().CreateCommandFromJson(Request(kRoiForAssist, roi)));
    ASSERT_NE(forAssist, nullptr);
    // Entries are keyed by device_id, so the two for A1 leave one, with the x_trans of 2 from the
    // later.
    ASSERT_EQ(forAssist->alignment.size(), 1u);
    EXPECT_EQ(forAssist->alignment.at("A1").x_trans, 2.0);
    // An empty map has to survive the round trip: the writer keeps the key and gives it null, and
    // the reader takes that null as a list without sensors and not as a missing key.
    forAssist->alignment.clear();
    Json::Value written;
    ASSERT_TRUE(forAssist->ConvertToJsonValue(written));
    EXPECT_TRUE(written.isMember("alignment") && written["alignment"].isNull());
    EXPECT_NE(Factory().CreateCommandFromJson(written), nullptr);
}

TEST(MasterCmds, GroupConfigAndMessagesAsTheMasterReadsThem) {
    MasterGroupConfigCmd groups;
    Json::Value value;
    ASSERT_TRUE(groups.ConvertToJsonValue(value));
    EXPECT_FALSE(value.isMember("groups"));
    EXPECT_TRUE(value["modify_cur_frame_distance"].isMember("need"));
    // 5000000000 does not fit 32 bits (the limit is 4294967295), so this fails if the delay is
    // narrowed anywhere on the way out.
    groups.SetGroupConfig({{1, 5000000000ull}, {2, 7}});
    value = Json::Value();
    ASSERT_TRUE(groups.ConvertToJsonValue(value));
    ASSERT_EQ(value["groups"].size(), 2u);
    EXPECT_EQ(value["groups"][0]["delay_time"].asUInt64(), 5000000000ull);
    EXPECT_EQ(value["group"].asInt(), 4);

    auto mode = std::make_shared<MasterSetTrigModeCmd>();
    mode->trigger_mode = 200;
    mode->run_time_guid = "C1";
    auto state = std::make_shared<MasterSetMasterStateCmd>();
    // The shape of the message depends on the number of commands: one gives a plain object, two an
    // array in the order given, and none an empty text, which is no JSON at all.
    const Json::Value one = Parse(MasterLink::MessageText({mode}));
    EXPECT_EQ(one["trigger_mode"].asInt(), 200);
    EXPECT_EQ(one["run_time_guid"].asString(), "C1");
    const Json::Value several = Parse(MasterLink::MessageText({mode, state}));
    ASSERT_TRUE(several.isArray());
    EXPECT_EQ(several[1]["guid"].asString(), "48E6B20F-6407-4E9F-B322-C8E74AD9E41F");
    EXPECT_EQ(MasterLink::MessageText({}), "");
}

// An answer belongs to a command when its feed_back_cmd_run_time_guid equals that command's
// run-time GUID. The optional list narrows this further, and what it is compared with depends on
// the class of the answer.
TEST(MasterCmds, AnswersAreMatchedByRunTimeGuidAndTheStampIsReadSafely) {
    MasterSettingNotifyCmd answer(kMasterNotify);
    answer.feed_back_cmd_run_time_guid = "C1";
    answer.feed_back_cmd_guid = "4B2B4F8E-DDF8-4213-9EFF-698E6BB54644";
    EXPECT_TRUE(MasterLink::IsAnswerTo(answer, "C1"));
    EXPECT_FALSE(MasterLink::IsAnswerTo(answer, "C2"));
    // For the master's answer the list holds command GUIDs; one match is enough, so the unrelated
    // "X" does no harm.
    EXPECT_TRUE(MasterLink::IsAnswerTo(answer, "C1", {"X", answer.feed_back_cmd_guid}));
    EXPECT_FALSE(MasterLink::IsAnswerTo(answer, "C1", {"X"}));
    // Both sides are empty and so equal, yet they do not match; otherwise an answer that names no
    // command would be taken for the answer to one without an identifier.
    MasterSettingNotifyCmd empty(kMasterNotify);
    EXPECT_FALSE(MasterLink::IsAnswerTo(empty, "")) << "empty identifiers match nothing";

    // 18446744073709551615 is the largest unsigned 64-bit number and must arrive to the last
    // digit, which a double or a signed integer could not hold. A negative number, a text or an
    // array gives no stamp and raises nothing.
    const std::pair<std::string, std::optional<std::uint64_t>> stamps[] = {
        {"", std::nullopt},
        {"not json", std::nullopt},
        {R"({"master_time_stamp":18446744073709551615})", 18446744073709551615ull},
        {R"({"master_time_stamp":-5})", std::nullopt},
        {R"({"master_time_stamp":"5"})", std::nullopt},
        {R"([5])", std::nullopt},
    };
    for (const auto& [text, stamp] : stamps) {
        answer.ext_str = text;
        EXPECT_EQ(answer.MasterTimeStamp(), stamp) << text;
    }

    AssistSettingNotifyCmd assist("113E514A-2D14-4093-9941-A9DF9680CD4D");
    assist.feed_back_cmd_run_time_guid = "C1";
    assist.device_id = "A2";
    // For an assist sensor's answer the list is compared with device_id: A2 is in the first list
    // and missing from the second.
    EXPECT_TRUE(MasterLink::IsAnswerTo(assist, "C1", {"A1", "A2"}));
    EXPECT_FALSE(MasterLink::IsAnswerTo(assist, "C1", {"A1"}));
}

}  // namespace
