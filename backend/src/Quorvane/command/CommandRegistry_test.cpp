// Every registered GUID: its class, envelope literals, flags, and a JSON
// round trip through the factory.

#include "Quorvane/command/CommandTestSupport.h"
#include "Quorvane/command/HandShakeCmds.h"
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

struct Row {
    const char* guid;
    std::type_index type;
    const char* name;
    const char* description;
    std::int32_t group;
    // Keys a sender puts beside the envelope; every one the class writes
    // back must come back unchanged.
    const char* request;
};

template <class T>
std::type_index Class() {
    return std::type_index(typeid(T));
}

std::type_index ClassOf(const Command& command) {
    return std::type_index(typeid(command));
}

const std::vector<Row>& Rows() {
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
    };
    return rows;
}

// Every part of expected is in actual with the same value; numbers compare
// as reals, objects by the keys expected names.
::testing::AssertionResult Holds(const Json::Value& actual, const Json::Value& expected,
                                 const std::string& path) {
    if (expected.isObject()) {
        if (!actual.isObject()) {
            return ::testing::AssertionFailure() << path << " is not an object";
        }
        for (const auto& key : expected.getMemberNames()) {
            auto result = Holds(actual[key], expected[key], path + "." + key);
            if (!result) {
                return result;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (expected.isArray()) {
        if (!actual.isArray() || actual.size() != expected.size()) {
            return ::testing::AssertionFailure() << path << " differs in length";
        }
        for (Json::ArrayIndex index = 0; index < expected.size(); ++index) {
            auto result = Holds(actual[index], expected[index], path + "[" + std::to_string(index) + "]");
            if (!result) {
                return result;
            }
        }
        return ::testing::AssertionSuccess();
    }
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
    for (const auto& key : request.getMemberNames()) {
        if (!written.isMember(key)) {
            written[key] = request[key];
        }
    }
    return written;
}

using CommandRegistry = RegisteredCommands;

TEST_F(CommandRegistry, EveryRegisteredGuidHasItsClassEnvelopeAndRoundTrip) {
    std::set<std::string> tabled;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(tabled.insert(row.guid).second) << "listed twice";

        auto fresh = Factory().CreateCommandByGuid(row.guid);
        ASSERT_NE(fresh, nullptr) << "not registered";
        EXPECT_EQ(ClassOf(*fresh), row.type);
        EXPECT_EQ(fresh->guid, row.guid);
        EXPECT_EQ(fresh->name, row.name);
        EXPECT_EQ(fresh->description, row.description);
        EXPECT_EQ(fresh->group, row.group);
        EXPECT_EQ(fresh->run_time_guid, "");
        EXPECT_EQ(fresh->continuation_guids, std::vector<std::string>{row.guid});
        // These families only carry values: no hooks, no flags.
        EXPECT_NE(std::dynamic_pointer_cast<DataCommand>(fresh), nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<VekCommand>(fresh), nullptr);

        const Json::Value sent = Request(row.guid, row.request, "RT-" + std::string(row.name));
        auto read = Factory().CreateCommandFromJson(sent);
        ASSERT_NE(read, nullptr) << "refused: " << utility::JsonToStdString(sent);
        EXPECT_EQ(ClassOf(*read), row.type);
        EXPECT_EQ(read->group, row.group) << "a request without \"group\" keeps the class's";

        Json::Value first;
        ASSERT_TRUE(read->ConvertToJsonValue(first));
        EXPECT_EQ(first["guid"].asString(), row.guid);
        EXPECT_EQ(first["group"].asInt(), row.group);
        EXPECT_EQ(first["run_time_guid"].asString(), "RT-" + std::string(row.name));
        EXPECT_TRUE(first["error"].isObject());
        // Keys written and read come back as sent.
        const Json::Value request = row.request[0] ? Parse(row.request) : Json::Value(Json::objectValue);
        for (const auto& key : request.getMemberNames()) {
            if (first.isMember(key)) {
                EXPECT_TRUE(Holds(first[key], request[key], key));
            }
        }
        auto again = Factory().CreateCommandFromJson(WithRequestKeys(first, request));
        ASSERT_NE(again, nullptr);
        Json::Value second;
        ASSERT_TRUE(again->ConvertToJsonValue(second));
        EXPECT_EQ(utility::JsonToStdString(second), utility::JsonToStdString(first));
    }
    const std::vector<std::string> registered = Factory().GetRegisteredGuids();
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), tabled)
        << "every registered GUID has its row";
}

}  // namespace
