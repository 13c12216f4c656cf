/*
 * Checks both part-matching commands against a real model and real settings held by the scan
 * modules, with only the job store replaced. The fixture prepares a case that is answered: a
 * packed cloud, matching on, and a 10 by 4 box whose sides lie inside their limits. The tests
 * start from there and change or take away what they are about. They call VekInCoreModulePost
 * directly and then look at the need-to-send flag and at batch_text_, parsed back from JSON.
 */
#include "Quorvane/command/PointCloudModelMatchingCmds.h"

#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/command/JobCommandStore.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/PartMatchingParameterModel.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>

namespace Quorvane {
namespace {

// The fixture creates the settings under this GUID and the store reports it as the current job;
// the model is found only because the two agree.
constexpr const char* kMatchingJob = "JOB-MATCHING";

// Only the current job's GUID is asked for.
class MatchingJobStore : public command::JobCommandStore {
public:
    // The GUID can be chosen so that a case can name a job for which no settings were created.
    explicit MatchingJobStore(std::string job = kMatchingJob) : job_(std::move(job)) {}
    std::pair<bool, std::uint32_t> GetJobIndex(const std::string&) override { return {false, 0}; }
    std::uint32_t GetDefaultJobIndex() override { return 0; }
    std::string GetDefaultJobGuid() override { return job_; }
    void SetDefaultJobIndex(std::uint32_t) override {}
    std::vector<std::uint32_t> GetJobIndexes() override { return {}; }
    bool RemoveJob(const std::string&) override { return false; }
    std::pair<bool, std::uint32_t> AppendNewDefaultJob() override { return {false, 0}; }
    std::pair<bool, std::string> ImportJob(const Json::Value&, const Json::Value&) override { return {}; }
    bool CurrentJobToJson(Json::Value&) override { return false; }
    void RefreshCurrentJob() override {}
    void PlayBackAfterSwitch() override {}
    void PlayBackAfterDelete() override {}
    bool ProjectToJson(Json::Value&) override { return false; }

private:
    std::string job_;
};

class ModelMatchingCmdTest : public ::testing::Test {
protected:
    ModelMatchingCmdTest() {
        // Has to come before the first use of Model(), which follows the looked-up pointer without
        // a check.
        testing::ScanModules::Manager().NewJobSetting(kMatchingJob);
        command::JobCommandStoreAccess::Set(std::make_shared<MatchingJobStore>());
        PublishCloud(true);
        auto& matching = testing::ScanModules::Settings().PartMatching;
        matching.enabled = true;
        matching.algorithm = 0;
        // The limits are centred on the measured sides, 10 in 9 to 11 and 4 in 3 to 5, so both
        // sides start out qualified.
        matching.boundingBox.longMin = 9.0f;
        matching.boundingBox.longMax = 11.0f;
        matching.boundingBox.shortMin = 3.0f;
        matching.boundingBox.shortMax = 5.0f;
        auto& result = Model().ModelResult_;
        // Listed round the box with the first edge along the long side, the order the drawing
        // relies on to tell length from width.
        result.corners = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
        result.angle = 12.5;
        result.longSide = 10.0;
        result.longSideInRange = true;
        result.shortSide = 4.0;
        result.shortSideInRange = true;
    }
    ~ModelMatchingCmdTest() override {
        // The store and the frame are reached through static calls and would carry over into the
        // next test. The modules member is destroyed after this body, so it still exists while
        // they are cleared.
        command::JobCommandStoreAccess::Clear();
        command::CoreFrameAccess::Clear();
    }
    static void PublishCloud(bool withText) {
        auto state = std::make_shared<command::CoreFrameState>();
        state->point_cloud = std::make_shared<command::PointCloudPackageView>();
        state->point_cloud->has_cloud = true;
        // Without the text, the cloud flag is still set and packed stays null, which isolates the
        // check on the packed form.
        if (withText) {
            state->point_cloud->packed = std::make_shared<std::string>("cloud");
        }
        command::CoreFrameAccess::PublishCoreFrame(state);
    }
    static scan::PartMatchingParameterModel& Model() {
        // Casting to a reference throws std::bad_cast if the model has another type, so a wrong
        // setup fails at once.
        return dynamic_cast<scan::PartMatchingParameterModel&>(
            *testing::ScanModules::Manager().GetParameterModelByGuid(
                kMatchingJob, scan::ScanCommonGuid::PartMatchingSettingGuid_, ""));
    }
    static Json::Value Batch(const PointCloudModelMatchingCmd& command) {
        Json::Value batch;
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns one. Unparsable text is reported and printed, and the
        // test goes on.
        EXPECT_TRUE(utility::ParseJsonText(command.batch_text_, batch)) << command.batch_text_;
        return batch;
    }

    // Constructed before the fixture's constructor body runs, which is why that body can already
    // use the manager and the settings.
    testing::ScanModules modules;
};

// As a vector, all three coordinates are compared at once and printed together on a mismatch.
std::vector<double> Xyz(const Json::Value& point) {
    return {point[0].asDouble(), point[1].asDouble(), point[2].asDouble()};
}

// Ten primitives are expected: the angle, the outline, and two markers, a line and a text for each
// of the two sides.
TEST_F(ModelMatchingCmdTest, TheBoxIsDrawnWithItsAngleOutlineAndCheckedSides) {
    PointCloudModelMatchingCmd command("DDC185D0-B107-41A6-956D-D9C7B4BB6947");
    command.VekInCoreModulePost();
    ASSERT_TRUE(command.IsNeedToSend());
    const Json::Value batch = Batch(command);
    EXPECT_EQ(batch["tool_run_time_guid"].asString(), Model().GetBoundingBoxGroupGuid());
    const Json::Value& primitives = batch["primitives"];
    ASSERT_EQ(primitives.size(), 10u);
    struct Expected {
        int type;
        int target;
        std::vector<double> at;  // position, first point or text centre
    };
    // The rows follow the order in which the command adds its primitives. Type 31 is the angle,
    // which has no position to check, 6 the outline, 13 a marker, 2 a line and 29 a text. The
    // length ends at (0,2) and (10,2), the midpoints of the short edges, the width at (5,0) and
    // (5,4), and both texts sit at the box centre (5,2).
    const Expected expected[] = {
        {31, 4, {}},        {6, 4, {0, 0, 0}},  {13, 2, {0, 2, 0}}, {13, 2, {10, 2, 0}}, {2, 2, {0, 2, 0}},
        {29, 2, {5, 2, 0}}, {13, 2, {5, 0, 0}}, {13, 2, {5, 4, 0}}, {2, 2, {5, 0, 0}},   {29, 2, {5, 2, 0}},
    };
    const auto& guids = Model().GetResultParameterGuids();
    for (Json::ArrayIndex i = 0; i < primitives.size(); ++i) {
        SCOPED_TRACE(i);
        const Json::Value& p = primitives[i];
        EXPECT_EQ(p["type"].asInt(), expected[i].type);
        EXPECT_EQ(p["target"].asInt(), expected[i].target);
        // The first two primitives belong to the bounding-box group, indexes 2 to 5 to the long
        // side's parameter and 6 to 9 to the short side's.
        const std::string owner = i < 2 ? Model().GetBoundingBoxGroupGuid() : i < 6 ? guids[1] : guids[0];
        EXPECT_EQ(p["target_run_time_guid"].asString(), owner);
        if (expected[i].type == 13) {
            EXPECT_EQ(Xyz(p["position"]), expected[i].at);
        } else if (expected[i].type == 2) {
            EXPECT_EQ(Xyz(p["start_point"]), expected[i].at);
        } else if (expected[i].type == 29) {
            EXPECT_EQ(Xyz(p["text_center_position"]), expected[i].at);
            EXPECT_EQ(p["qualitifiled"].asInt(), 1);
            // The two texts are at indexes 5 and 9, so anything other than 5 must be the width.
            EXPECT_EQ(p["value_tag"].asString(), i == 5 ? "Length:" : "Width:");
        } else if (expected[i].type == 6) {
            ASSERT_EQ(p["points"].size(), 4u);
            EXPECT_EQ(Xyz(p["points"][2]), (std::vector<double>{10, 4, 0}));
        }
    }
    EXPECT_DOUBLE_EQ(primitives[0]["z_angle_value"].asDouble(), 12.5);
}

TEST_F(ModelMatchingCmdTest, ASideOnItsLimitIsNotQualified) {
    // Exactly the upper limit. The in-range flag of the result stays true, so the box is still
    // drawn in full; the limits in the settings only decide the mark on the length text, and the
    // width keeps its 1.
    Model().ModelResult_.longSide = 11.0;
    PointCloudModelMatchingCmd command("DDC185D0-B107-41A6-956D-D9C7B4BB6947");
    command.VekInCoreModulePost();
    const Json::Value primitives = Batch(command)["primitives"];
    ASSERT_EQ(primitives.size(), 10u);
    EXPECT_EQ(primitives[5]["qualitifiled"].asInt(), 0);
    EXPECT_EQ(primitives[9]["qualitifiled"].asInt(), 1);
}

TEST_F(ModelMatchingCmdTest, TheEllipseAnswersAnEmptyBatchOfItsGroup) {
    testing::ScanModules::Settings().PartMatching.algorithm = 1;
    PointCloudModelMatchingCmd command("DDC185D0-B107-41A6-956D-D9C7B4BB6947");
    command.VekInCoreModulePost();
    ASSERT_TRUE(command.IsNeedToSend());
    const Json::Value batch = Batch(command);
    EXPECT_EQ(batch["tool_run_time_guid"].asString(), Model().GetEllipseGroupGuid());
    // The array has to be present even though nothing is drawn, and the batch must carry the
    // ellipse group's GUID and not the box's.
    EXPECT_TRUE(batch["primitives"].isArray());
    EXPECT_EQ(batch["primitives"].size(), 0u);
}

TEST_F(ModelMatchingCmdTest, NothingIsAnsweredWithoutAMeasuredCloudOrMatching) {
    struct Case {
        const char* name;
        bool switchOn;
        bool packed;
        bool valid;
    };
    // One condition is broken per row while the other two hold, so a silent command can be traced
    // to that condition.
    const Case cases[] = {
        {"matching off", false, true, true},
        {"cloud without its packed form", true, false, true},
        {"side result not valid", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three conditions are set on every turn, so nothing from the previous case remains.
        testing::ScanModules::Settings().PartMatching.enabled = c.switchOn;
        PublishCloud(c.packed);
        Model().ModelResult_.shortSideInRange = c.valid;
        PointCloudModelMatchingCmd drawing("DDC185D0-B107-41A6-956D-D9C7B4BB6947");
        drawing.VekInCoreModulePost();
        EXPECT_FALSE(drawing.IsNeedToSend());
        PointCloudModelMatchingResultCmd result("2498B304-50DC-4E34-AE6F-3B5983A1659E");
        result.VekInCoreModulePost();
        // The result parameters are answered whatever the sides' validity.
        EXPECT_EQ(result.IsNeedToSend(), c.switchOn && c.packed);
    }
}

// Without a measured cloud, or with a current job that holds no
// part-matching model, neither command answers.
TEST_F(ModelMatchingCmdTest, NothingIsAnsweredWithoutACloudRecordOrTheJobsModel) {
    const struct {
        const char* name;
        std::function<void()> take;
    } cases[] = {
        {"no cloud record", [] { command::CoreFrameAccess::Clear(); }},
        {"a record without a cloud",
         [] {
             // The reverse of a cloud without its text: the packed text is there, but has_cloud is
             // not set.
             auto state = std::make_shared<command::CoreFrameState>();
             state->point_cloud = std::make_shared<command::PointCloudPackageView>();
             state->point_cloud->packed = std::make_shared<std::string>("cloud");
             command::CoreFrameAccess::PublishCoreFrame(state);
         }},
        {"a job without the model",
         [] {
             command::JobCommandStoreAccess::Set(std::make_shared<MatchingJobStore>("JOB-WITHOUT-SETTINGS"));
         }},
        {"no job store", [] { command::JobCommandStoreAccess::Clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store and the cloud are put back before each case takes one thing away; otherwise
        // the cleared frame of the first case would silence the later ones too.
        command::JobCommandStoreAccess::Set(std::make_shared<MatchingJobStore>());
        PublishCloud(true);
        c.take();
        PointCloudModelMatchingCmd drawing("DDC185D0-B107-41A6-956D-D9C7B4BB6947");
        drawing.VekInCoreModulePost();
        EXPECT_FALSE(drawing.IsNeedToSend());
        // The text is checked as well as the flag, to show that the step stopped before it wrote
        // anything.
        EXPECT_TRUE(drawing.batch_text_.empty());
        PointCloudModelMatchingResultCmd result("2498B304-50DC-4E34-AE6F-3B5983A1659E");
        result.VekInCoreModulePost();
        EXPECT_FALSE(result.IsNeedToSend());
    }
}

TEST_F(ModelMatchingCmdTest, TheResultCommandAnswersTheTwoResultParametersOnlyOnce) {
    PointCloudModelMatchingResultCmd command("2498B304-50DC-4E34-AE6F-3B5983A1659E");
    command.VekInCoreModulePost();
    ASSERT_TRUE(command.IsNeedToSend());
    Json::Value results;
    ASSERT_TRUE(utility::ParseJsonText(command.batch_text_, results));
    ASSERT_TRUE(results.isArray());
    ASSERT_EQ(results.size(), 2u);
    // The pair holds the short side first, and the answer must keep that order.
    const auto [shortSide, longSide] = Model().GetBoundingBoxResultParam();
    EXPECT_EQ(results[0]["run_time_guid"].asString(), shortSide->GetRunTimeGuid());
    EXPECT_EQ(results[1]["run_time_guid"].asString(), longSide->GetRunTimeGuid());
    Json::Value written;
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    EXPECT_EQ(written["output_result_batch"].asString(), command.batch_text_);

    PointCloudModelMatchingResultCmd finished("2498B304-50DC-4E34-AE6F-3B5983A1659E");
    // Cloud, settings and model are all still in place, so the finished core work alone keeps this
    // second command from answering.
    finished.FinishCoreVek();
    finished.VekInCoreModulePost();
    EXPECT_FALSE(finished.IsNeedToSend());
    EXPECT_TRUE(finished.batch_text_.empty());
}

}  // namespace
}  // namespace Quorvane
