// How the acquisition-setting commands read what the desktop program and the
// main sensor send: required keys, keys that read as 0 when left out, and
// the values written back.

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/command/CommandTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

namespace scan_setting_cmds_test {
namespace {

using namespace Quorvane::command;
using Quorvane::command::test::Request;

const std::string kExposure = "70189C4C-310C-4336-B97A-84F860D2CEA1";
const std::string kExposureForAssist = "A6C4661A-4F28-4A43-BC34-949833C5B9FD";
const std::string kAdvance = "8ED26D98-EF45-4556-92BF-CFEC2AC311D9";
const std::string kAdvanceForAssist = "92580108-1BA5-42D1-8E2A-96C51F2A862D";
const std::string kModelForAssist = "8E26FC98-56A5-4DF7-9544-55F5BF53D484";
const std::string kTriggerForAssist = "068303BD-08DE-4F8E-AC7C-20637922A1C8";
const std::string kSubSampling = "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D";
const std::string kSubSamplingForAssist = "EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC";
const std::string kActiveIndex = "6EE49424-FE5C-4785-8649-44F67A221375";
const std::string kLaserForAssist = "0F4D2DBE-0552-48DD-AE07-0B9232B08E01";
const std::string kSolution = "67D76724-9620-47F3-BC60-C6076DCDEFD9";
const std::string kPointCloudGen = "BFE87D3A-88AA-4933-A520-724E62E09A0D";
const std::string kUniformForAssist = "E64926C7-6974-493D-B5BC-4657573A5C86";

std::vector<std::int32_t> Spots(const AdvanceMaterial& advance) {
    return {advance.material_type, advance.spot_threshold, advance.spot_width_max, advance.spot_width_min,
            advance.spot_selection};
}

TEST(ScanSettingCmds, ARequestTextIsRequiredAndNeverWrittenBack) {
    ScanExposureCmd exposure(kExposure);
    EXPECT_FALSE(exposure.ConvertFromJsonValue(Request(kExposure, "")));
    EXPECT_EQ(exposure.param_serialize_string, "");
    Json::Value reply;
    ASSERT_TRUE(exposure.ConvertToJsonValue(reply));
    EXPECT_FALSE(reply.isMember("exposure_param_serialize_string"));
    EXPECT_TRUE(reply.isMember("ret_param_serialize_string"));

    // Most request texts take any scalar as its text; the point-cloud,
    // part-detection and trigger-source texts only a string.
    EXPECT_TRUE(
        exposure.ConvertFromJsonValue(Request(kExposure, R"({"exposure_param_serialize_string":5})")));
    EXPECT_EQ(exposure.param_serialize_string, "5");
    ScanPointCloudGenCmd generation(kPointCloudGen);
    EXPECT_THROW(
        generation.ConvertFromJsonValue(Request(kPointCloudGen, R"({"parameter_serialize_string":5})")),
        Json::Exception);
}

TEST(ScanSettingCmds, SpotValuesLeftOutReadAsZero) {
    const struct {
        std::string guid;
        std::string body;
        std::vector<std::int32_t> spots;  // type, threshold, width max, width min, selection
    } cases[] = {
        {kAdvance, R"({"material_type":3,"spot_width_max":64})", {3, 0, 64, 0, 0}},
        {kAdvance,
         R"({"material_type":1,"spot_threshold":20,"spot_width_max":100,"spot_width_min":3,)"
         R"("spot_selection":2})",
         {1, 20, 100, 3, 2}},
        {kAdvance, "", {0, 0, 0, 0, 0}},
        {kAdvanceForAssist, R"({"spot_threshold":7,"device_id":"A1"})", {0, 7, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        if (c.guid == kAdvance) {
            ScanAdvanceCmd advance(c.guid);
            EXPECT_EQ(Spots(advance.advance), (std::vector<std::int32_t>{0, 10, 128, 1, 0})) << "fresh";
            EXPECT_TRUE(advance.ConvertFromJsonValue(Request(c.guid, c.body)));
            EXPECT_EQ(Spots(advance.advance), c.spots);
        } else {
            ScanAdvanceForAssistCmd advance(c.guid);
            advance.device_id = "kept?";
            EXPECT_TRUE(advance.ConvertFromJsonValue(Request(c.guid, c.body)));
            EXPECT_EQ(Spots(advance.advance), c.spots);
            EXPECT_EQ(advance.device_id, "A1");
            EXPECT_TRUE(advance.ConvertFromJsonValue(Request(c.guid, "{}")));
            EXPECT_EQ(advance.device_id, "");
        }
    }
}

TEST(ScanSettingCmds, ExposureForAssistReadsAllButTheGainBeforeItTestsTheGain) {
    ScanExposureForAssistCmd noGain(kExposureForAssist);
    EXPECT_FALSE(noGain.ConvertFromJsonValue(Request(
        kExposureForAssist, R"({"active_device_id":"A1","exposure_time":[100,200,300],)"
                            R"("multi_exposure_active_index":{"enable":true,"index":2},"module_fps":50})")));
    EXPECT_EQ(noGain.active_device_id, "A1");
    EXPECT_EQ(noGain.exposure_time, (std::vector<std::uint64_t>{100, 200, 300}));
    EXPECT_TRUE(noGain.multi_exposure_active_index_enable);
    EXPECT_EQ(noGain.multi_exposure_active_index, 2);
    EXPECT_EQ(noGain.module_fps, 50.0);
    EXPECT_EQ(noGain.gain_setting, 0);

    // An empty active-index object reads false and 0; the gain decides.
    ScanExposureForAssistCmd empty(kExposureForAssist);
    EXPECT_TRUE(empty.ConvertFromJsonValue(Request(
        kExposureForAssist, R"({"active_device_id":"A1","exposure_time":[],)"
                            R"("multi_exposure_active_index":{},"module_fps":50,"gain_setting":3})")));
    EXPECT_FALSE(empty.multi_exposure_active_index_enable);
    EXPECT_EQ(empty.multi_exposure_active_index, 0);
    EXPECT_TRUE(empty.exposure_time.empty());
    EXPECT_EQ(empty.gain_setting, 3);

    // One of the four tested first missing: nothing is read.
    ScanExposureForAssistCmd noTimes(kExposureForAssist);
    EXPECT_FALSE(noTimes.ConvertFromJsonValue(Request(
        kExposureForAssist, R"({"active_device_id":"A1","multi_exposure_active_index":{},"module_fps":50,)"
                            R"("gain_setting":3})")));
    EXPECT_EQ(noTimes.active_device_id, "");
    EXPECT_EQ(noTimes.module_fps, 0.0);
}

TEST(ScanSettingCmds, RequiredKeysAreTestedInTurn) {
    SubSamplingForAssistCmd subSampling(kSubSamplingForAssist);
    EXPECT_TRUE(subSampling.ConvertFromJsonValue(
        Request(kSubSamplingForAssist, R"({"sub_sampling_state":true,"cur_spacing":0.1})")));
    EXPECT_TRUE(subSampling.sub_sampling_state);
    EXPECT_EQ(subSampling.cur_spacing, 0.1);
    SubSamplingForAssistCmd noSpacing(kSubSamplingForAssist);
    EXPECT_FALSE(
        noSpacing.ConvertFromJsonValue(Request(kSubSamplingForAssist, R"({"sub_sampling_state":true})")));
    EXPECT_TRUE(noSpacing.sub_sampling_state);
    EXPECT_EQ(noSpacing.cur_spacing, 0.05);

    ScanTriggerSourceCmdForAssistCmd trigger(kTriggerForAssist);
    EXPECT_FALSE(
        trigger.ConvertFromJsonValue(Request(kTriggerForAssist, R"({"triggerMode":2,"module_fps":9})")));
    EXPECT_EQ(trigger.trigger_mode, 2u);
    EXPECT_EQ(trigger.module_fps, 0.0);

    ScanUniformCmdForAssistCmd uniform(kUniformForAssist);
    EXPECT_FALSE(uniform.ConvertFromJsonValue(Request(kUniformForAssist, R"({"uniform":true})")));
    EXPECT_TRUE(uniform.uniform);

    // The scan mode is read untested; the material reads as 0 when left out.
    ScanModelForAssistCmd model(kModelForAssist);
    model.scan_model = 4;
    EXPECT_TRUE(model.ConvertFromJsonValue(
        Request(kModelForAssist, R"({"triggerMode":1,"pointSpace":0.5,"module_fps":9})")));
    EXPECT_EQ(model.scan_model, 0);
    EXPECT_EQ(Spots(model.advance_material), (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(model.ConvertFromJsonValue(Request(kModelForAssist, R"({"scan_model":2,"triggerMode":3})")));
    EXPECT_EQ(model.scan_model, 2);
    EXPECT_EQ(model.trigger_mode, 3u);
}

TEST(ScanSettingCmds, RequestValuesAsSent) {
    SubSamplingCmd subSampling(kSubSampling);
    const struct {
        const char* body;
        bool result;
        bool state;
    } states[] = {
        {R"({"sub_sampling_state":2})", true, true},
        {R"({"sub_sampling_state":false})", true, false},
        {R"({"sub_sampling_state":true})", true, true},
        {R"({"sub_sampling_state":0})", true, false},
        {"{}", false, false},
    };
    for (const auto& c : states) {
        EXPECT_EQ(subSampling.ConvertFromJsonValue(Request(kSubSampling, c.body)), c.result) << c.body;
        EXPECT_EQ(subSampling.sub_sampling_state, c.state) << c.body;
    }

    MulitExposureActiveIndexCmd activeIndex(kActiveIndex);
    EXPECT_FALSE(activeIndex.ConvertFromJsonValue(Request(kActiveIndex, "{}")));
    EXPECT_TRUE(activeIndex.ConvertFromJsonValue(Request(kActiveIndex, R"({"active_index":3})")));
    EXPECT_EQ(activeIndex.active_index, 3);

    ScanSolutionCmd solution(kSolution);
    EXPECT_TRUE(solution.ConvertFromJsonValue(Request(kSolution, R"({"solution":0.1})")));
    EXPECT_EQ(solution.solution, 0.1f);

    // A received group and name replace the literals.
    EXPECT_TRUE(solution.ConvertFromJsonValue(Request(kSolution, R"({"group":7,"solution":0.2})")));
    EXPECT_EQ(solution.group, 7);
    EXPECT_EQ(solution.name, "n");
}

// What a command reads back from its own JSON; the reader must succeed.
template <class T>
T ReadBack(const T& sent, const std::string& guid) {
    Json::Value written;
    EXPECT_TRUE(sent.ConvertToJsonValue(written));
    T read(guid);
    EXPECT_TRUE(read.ConvertFromJsonValue(written));
    return read;
}

TEST(ScanSettingCmds, ForwardedValuesRoundTrip) {
    ScanTriggerSourceCmdForAssistCmd trigger(kTriggerForAssist);
    trigger.trigger_mode = 2;
    trigger.point_space = 0.025f;
    const auto triggerRead = ReadBack(trigger, kTriggerForAssist);
    EXPECT_EQ(triggerRead.trigger_mode, 2u);
    EXPECT_EQ(triggerRead.point_space, 0.025f);

    ScanModelForAssistCmd model(kModelForAssist);
    model.trigger_mode = 2;
    model.point_space = 0.025f;
    model.advance_material.spot_threshold = 33;
    const auto modelRead = ReadBack(model, kModelForAssist);
    EXPECT_EQ(modelRead.trigger_mode, 2u);
    EXPECT_EQ(modelRead.point_space, 0.025f);
    EXPECT_EQ(Spots(modelRead.advance_material), (std::vector<std::int32_t>{0, 33, 0, 0, 0}));

    LaserSettingCmdForAssist laser(kLaserForAssist);
    laser.laser_mode = 0;
    laser.laser_power = 55.5f;
    const auto laserRead = ReadBack(laser, kLaserForAssist);
    EXPECT_EQ(laserRead.laser_mode, 0u);
    EXPECT_EQ(laserRead.laser_power, 55.5f);
    LaserSettingCmdForAssist noPower(kLaserForAssist);
    EXPECT_FALSE(noPower.ConvertFromJsonValue(Request(kLaserForAssist, R"({"laser_mode":0})")));
    EXPECT_EQ(noPower.laser_mode, 1u);
    EXPECT_EQ(noPower.laser_power, 80.0f);
}

}  // namespace
}  // namespace scan_setting_cmds_test
