// How the geometry commands read what the desktop program and the main
// sensor send.

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/command/CommandTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

namespace scan_geometry_cmds_test {
namespace {

using namespace Quorvane::command;
using Quorvane::command::test::Request;

const std::string kRoiForAssist = "4D617C6B-FC30-4E7C-A20A-791C71106308";
const std::string kAlignment = "50303EF1-633D-4CD5-A58F-91B4AD1651B0";
const std::string kAlignmentForAssist = "8E9FADA6-316A-488F-9C98-46C0960CC8F2";
const std::string kTransform = "D2125F5A-4A3C-4542-88AD-B08F1EDE985B";
const std::string kMotionForAssist = "FBD4BB57-7CBD-4729-B09E-078E90E68C1A";

const std::string kRoiForAssistBody =
    R"("loop_count":2,"active_device_id":"A1","roi_operation_type":1,)"
    R"("roi_values":{"x_field_view_cur_value":5},"is_sub_sampling":true,"init_point_space":0.1,)"
    R"("cur_point_space":0.2,"alignment":[{"device_id":"A1","x_trans":1},{"device_id":"A1","x_trans":2}])";

TEST(ScanGeometryCmds, RoiForAssistReadsInTurnUpToTheFirstMissingKey) {
    ScanROIForAssistCmd roi(kRoiForAssist);
    EXPECT_FALSE(roi.ConvertFromJsonValue(Request(kRoiForAssist, "{" + kRoiForAssistBody + "}")));
    EXPECT_EQ(roi.loop_count, 2);
    EXPECT_EQ(roi.active_device_id, "A1");
    EXPECT_EQ(roi.roi_values.values[0], 5.0f);
    EXPECT_EQ(roi.roi_values.values[1], 0.0f);
    EXPECT_TRUE(roi.is_sub_sampling);
    EXPECT_EQ(roi.cur_point_space, 0.2);
    ASSERT_EQ(roi.alignment.size(), 1u);
    EXPECT_EQ(roi.alignment.at("A1").x_trans, 2.0) << "the second element of one sensor wins";

    ScanROIForAssistCmd early(kRoiForAssist);
    EXPECT_FALSE(
        early.ConvertFromJsonValue(Request(kRoiForAssist, R"({"loop_count":3,"roi_operation_type":1})")));
    EXPECT_EQ(early.loop_count, 3);
    EXPECT_EQ(early.roi_operation_type, 0) << "not reached";

    // An empty map travels as null and is read back empty.
    ScanROIForAssistCmd empty(kRoiForAssist);
    Json::Value written;
    ASSERT_TRUE(empty.ConvertToJsonValue(written));
    EXPECT_TRUE(written["alignment"].isNull());
    ScanROIForAssistCmd read(kRoiForAssist);
    EXPECT_TRUE(read.ConvertFromJsonValue(written));
    EXPECT_TRUE(read.alignment.empty());
}

TEST(ScanGeometryCmds, AlignmentRequestsReadTheCancelFlagOrTheText) {
    ScanAlignmentCmd cancel(kAlignment);
    EXPECT_TRUE(cancel.ConvertFromJsonValue(
        Request(kAlignment, R"({"cancel_moving_align_vek":true,"parameter_serialize_string":"x"})")));
    EXPECT_TRUE(cancel.cancel_moving_align_vek);
    EXPECT_EQ(cancel.parameter_serialize_string, "");
    ScanAlignmentCmd noText(kAlignment);
    noText.parameter_serialize_string = "old";
    EXPECT_TRUE(noText.ConvertFromJsonValue(Request(kAlignment, "")));
    EXPECT_EQ(noText.parameter_serialize_string, "");

    ScanAlignmentForAssistCmd forAssist(kAlignmentForAssist);
    forAssist.action = 4;
    forAssist.calc_result = true;
    EXPECT_TRUE(forAssist.ConvertFromJsonValue(
        Request(kAlignmentForAssist, R"({"cal_params":[{"device_id":"A1","y_angle":0.5}]})")));
    EXPECT_EQ(forAssist.action, 0);
    EXPECT_FALSE(forAssist.calc_result);
    ASSERT_EQ(forAssist.cal_params.count("A1"), 1u);
    EXPECT_EQ(forAssist.cal_params.at("A1").y_angle, 0.5);
    EXPECT_EQ(forAssist.cal_params.at("A1").x_trans, 0.0);
}

TEST(ScanGeometryCmds, TransformsTakeAtMostSixValues) {
    ScanTransformCmd eight(kTransform);
    EXPECT_TRUE(eight.ConvertFromJsonValue(Request(kTransform, R"({"transform":[1,2,3,4,5,6,7,8]})")));
    EXPECT_EQ(eight.transform, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    ScanTransformCmd three(kTransform);
    EXPECT_TRUE(three.ConvertFromJsonValue(Request(kTransform, R"({"transform":[0.1,2,3]})")));
    EXPECT_EQ(three.transform, (std::array<double, 6>{static_cast<double>(0.1f), 2, 3, 0, 0, 0}));
}

TEST(ScanGeometryCmds, MotionForAssistTestsItsKeysInTurn) {
    MotionCalibrationForAssistCmd motion(kMotionForAssist);
    EXPECT_FALSE(motion.ConvertFromJsonValue(
        Request(kMotionForAssist, R"({"module_fps":20,"trigger_type":1,"encoder_resolution":0.5})")));
    EXPECT_EQ(motion.module_fps, 20.0);
    EXPECT_EQ(motion.trigger_type, 1);
    EXPECT_EQ(motion.encoder_resolution, 0.0) << "after the missing key";
}

}  // namespace
}  // namespace scan_geometry_cmds_test
