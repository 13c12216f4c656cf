/*
 * Runs point-cloud tools in a small test job beside producers that share values or clouds, and
 * checks which sources the tools take, how box regions follow their anchors and what survives
 * saving and copying. A choice needs two confluences: the first puts the producer's key in the
 * tool's list, the test activates that key, and the second binds it. After that a test changes the
 * producer's raw value or its state and runs the tool again, with no confluence needed for the new
 * value to be seen. Settings, parameter shares and serialiser callbacks sit in process-wide
 * singletons, so tests that depend on them set them up themselves.
 */
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

#include "Quorvane/Tools/PointCloud/CommonNonUniformPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "common/primitive/InteractivePrimitive.h"
#include "common/primitive/InteractivePrimitiveBatch.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Quorvane::tools {
namespace {

using testing::kCloudXTag;
using testing::kCloudYTag;
using testing::kCloudZAngleTag;
using testing::kCloudZTag;
using testing::kNaN;
using testing::MakeFlatMesh;
using testing::MakeSharedValueTool;
using testing::RawValueOf;
using testing::RegionCloudTool;
using testing::RunConfluence;
using testing::TestJobScope;
using testing::TestTool;

class CommonPointCloudToolTest : public ::testing::Test {
protected:
    // Brings a tool up in the order the tests rely on: lists and parameters are made first, then
    // cached, then the tool joins the job, and UpdateParams comes last. The job and the caller
    // both hold the tool, so removing it from the job does not destroy it.
    template <class T = RegionCloudTool, class... Args>
    std::shared_ptr<T> AddCloudTool(Args... args) {
        auto tool = std::make_shared<T>(args...);
        tool->InitTool();
        tool->CacheParamers();
        job_.AppendTool(tool);
        tool->UpdateParams();
        return tool;
    }
    // The tag decides which tools and which axis list will offer the value. The caller's pointer
    // keeps the producer alive after the job has dropped it, so a test of a vanished source has to
    // reset that pointer too.
    std::shared_ptr<TestTool> AddProducer(std::uint64_t tag, double value) {
        auto producer = MakeSharedValueTool(tag, value);
        job_.AppendTool(producer);
        return producer;
    }
    // The desktop program's choice of the producer's value for an axis,
    // made between two confluences.
    void AnchorTo(RegionCloudTool& tool, std::uint32_t axis, const TestTool& producer) {
        // Only listed keys can be activated, and the producer enters the list at a confluence, so
        // this one has to come before the choice. The key is the run-time GUID of the producer's
        // output parameter, not that of the producer. A failed ASSERT here leaves only this
        // helper, and the calling test goes on.
        RunConfluence(job_);
        ASSERT_TRUE(tool.AnchorList(axis)->ActiveListItemByKey(producer.OutputValue()->GetRunTimeGuid()));
        RunConfluence(job_);
        ASSERT_TRUE(tool.GetAnchor(static_cast<CommonPointCloudTool::Axis>(axis)).IsBound());
    }
    // Runs the three steps of one job cycle with empty mesh groups, which is enough for anchoring
    // since it reads no cloud. PostVek runs whatever the status was, and the status returned is
    // that of Vek alone.
    static std::int32_t RunTool(Tool& tool) {
        tool.PreVek();
        const std::int32_t status = tool.Vek(Tool::MeshGroup(), Tool::MeshGroup());
        tool.PostVek();
        return status;
    }

    // Declared before the job so that it is built first and destroyed last: the job and the tools
    // it holds go while the modules scope still exists.
    testing::CloudToolModulesScope modules_;
    TestJobScope job_;
};

// A tool that does not offer both sources at once.
class CloudToolWithoutBoth : public RegionCloudTool {
public:
    // The source is withheld in the constructor because InitTool builds the data-source list from
    // what is allowed at that moment.
    CloudToolWithoutBoth() { AllowDataSource(DataSourceTopAndBottom, false); }
};

// Checks the path from the core settings to the list made by InitTool, from the list to the cached
// choice, and from the choice to the clouds returned. Keys are 0 for top, 1 for bottom and 2 for
// both.
TEST_F(CommonPointCloudToolTest, DataSourceOffersAndTheCloudsTheyGive) {
    auto& settings = setting::CoreSettingManager::Instance();
    const auto top = MakeFlatMesh(2, 2, 1.0, 1.0, 0.0, 0.0, 1.0F);
    const auto bottom = MakeFlatMesh(2, 2, 1.0, 1.0, 0.0, 0.0, 2.0F);
    struct Case {
        bool top;
        bool bottom;
        bool withholdBoth;
        std::vector<int> keys;
        int active;
        std::size_t clouds;
    };
    // The first key offered is the active one, so the rows with both sources start on top and give
    // one cloud. The last row has the same settings as the third but loses key 2, because the tool
    // itself withholds it.
    const Case cases[] = {
        {true, false, false, {0}, 0, 1},
        {false, true, false, {1}, 1, 1},
        {true, true, false, {0, 1, 2}, 0, 1},
        {true, true, true, {0, 1}, 0, 1},
    };
    for (const auto& c : cases) {
        settings.MainEntry.enabled = true;
        settings.MainEntry.row_index = c.top ? 0 : 1;
        // The settings object outlives each case, so the entry added for a two-source row has to
        // be cleared before the next row. Row index 0 stands for the top source and 1 for the
        // bottom one, which is why the extra entry carries a 1.
        settings.DataSourceLayout.clear();
        if (c.top && c.bottom) {
            settings.DataSourceLayout["assist"] = {true, 1, 0, 0};
        }
        // Both calls come after the layout has been written. Passing true does not by itself make
        // a source available: the first row passes it for the bottom as well and still expects key
        // 0 alone.
        settings.HasTopDataSource(true);
        settings.HasBottomDataSource(true);
        std::shared_ptr<RegionCloudTool> tool =
            c.withholdBoth ? std::make_shared<CloudToolWithoutBoth>() : std::make_shared<RegionCloudTool>();
        tool->InitTool();
        const auto list = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            tool->GetInputParameters().at(0));
        std::vector<int> keys;
        for (const auto& item : list->Value().second) {
            keys.push_back(std::get<0>(item));
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(list->GetActiveItemKey().second, c.active);
        // The tool works from a cached copy of the choice, so a change in the list shows in
        // GetDataSource and in the clouds only after CacheParamers.
        tool->CacheParamers();
        EXPECT_EQ(tool->GetDataSource(), c.active);
        const auto clouds = tool->GetVekPointCloudData({true, {top}}, {true, {bottom}});
        ASSERT_EQ(clouds.size(), c.clouds);
        // Compares pointers: the tool hands on the very mesh it was given, not a copy.
        EXPECT_EQ(clouds.front(), c.active == 1 ? bottom : top);
        // Both sources: top before bottom.
        list->ActiveListItemByKey(2);
        // Where key 2 is not in the list the activation finds nothing and the earlier choice
        // stands, so one cloud comes back. In the third row, with keys 0, 1 and 2, the same call
        // gives two.
        tool->CacheParamers();
        EXPECT_EQ(tool->GetVekPointCloudData({true, {top}}, {true, {bottom}}).size(),
                  c.keys.size() == 3 ? 2u : 1u);
        // An emptied list chooses nothing.
        list->RemoveAllItems();
        tool->CacheParamers();
        EXPECT_EQ(tool->GetDataSource(), -1);
        EXPECT_TRUE(tool->GetVekPointCloudData({true, {top}}, {true, {bottom}}).empty());
    }
}

// Each row anchors y to a producer at 3.0 and runs once, so 3.0 becomes the last good value. It
// then changes the producer's value and state and runs again, checking the status and which last
// value is left.
TEST_F(CommonPointCloudToolTest, AnchoringRunStatusAndLastValues) {
    struct Case {
        const char* name;
        bool withRegion;
        std::uint8_t state;
        double value;
        std::int32_t status;
        double last;
    };
    // A state of 0 means a good value and 1 a failed one. The last value moves from 3.0 to 7.0
    // only when the source is both good and a number. The status depends on the region as well:
    // with one, a failed source gives 4 and NaN gives 0; without one, it is the other way round.
    const Case cases[] = {
        {"good value", true, 0, 7.0, 0, 7.0},
        {"failed value with region", true, 1, 7.0, 4, 3.0},
        {"NaN with region", true, 0, kNaN, 0, 3.0},
        {"good value without region", false, 0, 7.0, 0, 7.0},
        {"failed value without region", false, 1, 7.0, 0, 3.0},
        {"NaN without region", false, 0, kNaN, 4, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto producer = AddProducer(kCloudYTag, 3.0);
        auto tool = AddCloudTool();
        if (!c.withRegion) {
            tool->RemoveCubeDraggerPrimitive(0);
        }
        AnchorTo(*tool, CommonPointCloudTool::AxisY, *producer);
        ASSERT_EQ(RunTool(*tool), 0);
        // The raw value is written without touching the state, so a row can pair a plain number
        // with a failed state or a NaN with a good one.
        RawValueOf(*producer->OutputValue()) = c.value;
        producer->OutputValue()->SetValid(c.state);
        EXPECT_EQ(RunTool(*tool), c.status);
        EXPECT_EQ(tool->GetAnchor(CommonPointCloudTool::AxisY).value, c.last);
        // Each row gets a fresh producer and tool. Both leave the job here, so the next row's list
        // is not offered this row's value under the same tag.
        job_.RemoveTool(tool);
        job_.RemoveTool(producer);
        tool->PreToolDestory();
    }
    // Unbound axes keep 0 as their last value.
    auto tool = AddCloudTool();
    EXPECT_EQ(RunTool(*tool), 0);
    EXPECT_FALSE(tool->IsAnchoringValid());
    EXPECT_EQ(tool->GetAnchor(CommonPointCloudTool::AxisX).value, 0.0);
}

// The region starts at x 10, y 20, z 1 with size 4, 5, 6. Binding an axis rewrites its parameter
// as a position relative to the anchor, and each run adds the current anchor value to get the
// placed area.
TEST_F(CommonPointCloudToolTest, RegionFollowsTheAnchorsAndIsReBasedWhenOneMoves) {
    auto x = AddProducer(kCloudXTag, 100.0);
    auto z = AddProducer(kCloudZTag, 50.0);
    auto tool = AddCloudTool();
    AnchorTo(*tool, CommonPointCloudTool::AxisX, *x);
    AnchorTo(*tool, CommonPointCloudTool::AxisZ, *z);
    // The parameters now hold the position relative to the anchors.
    EXPECT_DOUBLE_EQ(tool->RegionValue(0), 10.0 - 100.0);
    EXPECT_DOUBLE_EQ(tool->RegionValue(2), 1.0 - 50.0);
    EXPECT_EQ(tool->RegionValue(1), 20.0) << "y is not anchored";
    ASSERT_EQ(RunTool(*tool), 0);
    // Only the anchors move; the parameters keep -90 and -49. The run then places x at -90 + 130 =
    // 40 and z at -49 + 45 = -4, while y, being unanchored, stays at 20.
    RawValueOf(*x->OutputValue()) = 130.0;
    RawValueOf(*z->OutputValue()) = 45.0;
    ASSERT_EQ(RunTool(*tool), 0);
    const auto& area = tool->GetCubeDraggerValidRect(0);
    EXPECT_DOUBLE_EQ(area[0], 40.0);
    EXPECT_DOUBLE_EQ(area[2], -4.0);
    EXPECT_DOUBLE_EQ(area[1], 20.0);
    // The box drops the z angle and keeps the placed position, followed by width, depth and
    // height.
    const auto box = tool->GetCubeDraggerValidRectWithoutAngle(0);
    EXPECT_EQ(box, (CubeDraggerLogic::Box{area[0], area[1], area[2], 4.0, 5.0, 6.0}));

    // A confluence with the anchor still where it was changes nothing.
    RunConfluence(job_);
    // The offset is anchor minus position. At binding it was 100 - 10 = 90, and after the move it
    // is still 130 - 40 = 90, so re-basing has nothing to change.
    EXPECT_DOUBLE_EQ(tool->RegionValue(0), -90.0);
    EXPECT_DOUBLE_EQ(tool->GetCubeDragger(0)->GetOffset(0), 90.0);

    // Unbinding x turns the parameter back into an absolute position.
    tool->AnchorList(0)->ActiveListItemByKey("");
    RunConfluence(job_);
    EXPECT_FALSE(tool->GetCubeDragger(0)->IsAnchoring(0));
    EXPECT_DOUBLE_EQ(tool->RegionValue(0), 40.0);
}

// Index 3 means two things: among the anchors it is the z angle, among the region's values it is
// the width, and the angle is at index 6 of the area. A mix-up would change the width of 4 when
// the angle source moves, so both kinds of region are checked for it.
TEST_F(CommonPointCloudToolTest, ZAngleAnchorTurnsTheRegionAndNeverItsWidth) {
    for (const bool withZAngle : {true, false}) {
        SCOPED_TRACE(withZAngle ? "with z angle" : "without z angle");
        auto angle = AddProducer(kCloudZAngleTag, 5.0);
        auto tool = AddCloudTool(withZAngle);
        AnchorTo(*tool, CommonPointCloudTool::AxisZAngle, *angle);
        EXPECT_EQ(tool->RegionValue(3), 4.0) << "the width stays";
        EXPECT_EQ(tool->GetCubeDragger(0)->IsAnchoring(3), withZAngle);
        RawValueOf(*angle->OutputValue()) = 15.0;
        ASSERT_EQ(RunTool(*tool), 0);
        EXPECT_EQ(tool->GetCubeDraggerValidRect(0)[3], 4.0);
        // The source moves from 5 to 15, so a region with an angle turns by the same 10 and ends
        // at 40. A region without one reports 0 and never counts as anchored on that axis.
        EXPECT_DOUBLE_EQ(tool->GetCubeDraggerValidRect(0)[6], withZAngle ? 40.0 : 0.0);
        job_.RemoveTool(tool);
        job_.RemoveTool(angle);
        tool->PreToolDestory();
    }
}

// Marks the source failed and lets a confluence pass before the run, so re-basing also meets the
// failed source. Neither step may write into the producer's parameter, which other tools can read.
TEST_F(CommonPointCloudToolTest, FailedSourceIsNaNOnlyInTheRegionsOwnCopy) {
    auto x = AddProducer(kCloudXTag, 100.0);
    auto tool = AddCloudTool();
    AnchorTo(*tool, CommonPointCloudTool::AxisX, *x);
    ASSERT_EQ(RunTool(*tool), 0);
    x->OutputValue()->SetValid(1);
    RunConfluence(job_);
    EXPECT_EQ(RawValueOf(*x->OutputValue()), 100.0) << "the other tool's value is left as it is";
    EXPECT_EQ(RunTool(*tool), 4);
    // The run reports 4 but still places the region: the relative position -90 plus the last good
    // anchor 100 gives 10.
    EXPECT_DOUBLE_EQ(tool->GetCubeDraggerValidRect(0)[0], 10.0) << "placed from the last good value";
}

// Follows a tool through the loss of its source: until the next confluence the choice stands and
// the source counts as failed, and afterwards the tool is unanchored and runs normally.
TEST_F(CommonPointCloudToolTest, DeletedProducerLeavesItsConsumersSourcesFailed) {
    auto x = AddProducer(kCloudXTag, 100.0);
    auto tool = AddCloudTool();
    AnchorTo(*tool, CommonPointCloudTool::AxisX, *x);
    ASSERT_EQ(RunTool(*tool), 0);
    // The producer goes between two confluences.
    job_.RemoveTool(x);
    // Tools hold their sources weakly, so the source is gone only when both the job's pointer and
    // this one have been released.
    x.reset();
    EXPECT_EQ(RunTool(*tool), 4);
    EXPECT_EQ(tool->GetAnchor(CommonPointCloudTool::AxisX).value, 100.0);
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    tool->BeginPrimitiveBatch();
    EXPECT_TRUE(tool->UpdatePrimitiveBatch(batch));
    // Only the bound axis is drawn, which gives one primitive here. With its source gone it is
    // still put in the batch, marked not visible and placed at the last good value of 100.
    ASSERT_EQ(batch->GetPrimitives().size(), 1u);
    const auto axis = std::dynamic_pointer_cast<primitive::XAxis3DPrimitive>(batch->GetPrimitives().front());
    ASSERT_TRUE(axis);
    EXPECT_FALSE(axis->visiable);
    EXPECT_EQ(axis->axis_value, 100.0);
    // The next confluence no longer offers it: "forbidden" again.
    RunConfluence(job_);
    // Dropping the source sets the list back to its empty key and the anchor's value to 0, so the
    // next run has nothing to fail on and returns 0.
    EXPECT_FALSE(tool->IsAnchoringValid());
    EXPECT_EQ(tool->AnchorList(0)->GetActiveItemKey().second, "");
    EXPECT_EQ(RunTool(*tool), 0);
    EXPECT_EQ(tool->GetAnchor(CommonPointCloudTool::AxisX).value, 0.0);
}

// A stored region state must carry all four anchorings. If one is missing the load is refused and
// none of the others may be taken over.
TEST_F(CommonPointCloudToolTest, RegionJsonIsAllOrNothing) {
    auto tool = AddCloudTool();
    // The tool gives out its regions as const, so the test casts that away to load a state
    // directly into the region.
    auto dragger = std::const_pointer_cast<CubeDraggerLogic>(tool->GetCubeDragger(0));
    Json::Value stored;
    stored["x_anchoring"]["anchoring"] = true;
    stored["x_anchoring"]["offset"] = 1.5;
    for (const char* key : {"y_anchoring", "z_anchoring", "z_angle_anchoring"}) {
        stored[key]["anchoring"] = false;
        stored[key]["offset"] = 0.0;
    }
    struct Case {
        const char* name;
        const char* dropped;
        bool accepted;
    };
    // The rows share one region and their order matters: the refused loads expect it still
    // unanchored with offset 0, which holds only before the complete one has set 1.5. The row
    // without a z angle has a valid x entry, so it shows that x is not applied on its own.
    const Case cases[] = {{"missing z angle", "z_angle_anchoring", false},
                          {"missing x", "x_anchoring", false},
                          {"complete", nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value value = stored;
        if (c.dropped != nullptr) {
            value.removeMember(c.dropped);
        }
        EXPECT_EQ(dragger->ConvertFromJsonValue(value), c.accepted);
        EXPECT_EQ(dragger->IsAnchoring(0), c.accepted);
        EXPECT_EQ(dragger->GetOffset(0), c.accepted ? 1.5 : 0.0);
    }
    Json::Value written;
    ASSERT_TRUE(dragger->ConvertToJsonValue(written));
    // The whole value is compared, so the written state may hold no key beyond those that are
    // read.
    EXPECT_EQ(written, stored);
}

// Compares a tool loaded from JSON and a tool filled by CopyTo with the original, then damages the
// saved JSON one entry at a time to see what a load accepts.
TEST_F(CommonPointCloudToolTest, SavingLoadingAndCopyingKeepAnchoring) {
    auto x = AddProducer(kCloudXTag, 100.0);
    auto angle = AddProducer(kCloudZAngleTag, 5.0);
    auto tool = AddCloudTool();
    AnchorTo(*tool, CommonPointCloudTool::AxisX, *x);
    AnchorTo(*tool, CommonPointCloudTool::AxisZAngle, *angle);
    ASSERT_EQ(RunTool(*tool), 0);
    Json::Value saved;
    ASSERT_TRUE(tool->ConvertToJsonValue(saved));
    EXPECT_EQ(saved["z_angle_anchoring"]["last_value"].asDouble(), 5.0);
    ASSERT_TRUE(saved["cube_dragger"].isArray());

    // In the job, the restored lists bind their sources before the regions
    // take their stored state.
    const auto check = [&](const std::shared_ptr<RegionCloudTool>& stored) {
        RegionCloudTool& restored = *stored;
        job_.AppendTool(stored);
        restored.UpdateParams();
        RunConfluence(job_);
        EXPECT_TRUE(restored.GetAnchor(CommonPointCloudTool::AxisX).IsBound());
        for (std::size_t axis : {0u, 3u}) {
            EXPECT_TRUE(restored.GetCubeDragger(0)->IsAnchoring(axis));
            EXPECT_EQ(restored.GetCubeDragger(0)->GetOffset(axis), tool->GetCubeDragger(0)->GetOffset(axis));
        }
        EXPECT_EQ(restored.GetAnchor(CommonPointCloudTool::AxisX).value, 100.0);
        EXPECT_EQ(restored.GetAnchor(CommonPointCloudTool::AxisZAngle).value, 5.0);
    };
    // The loaded tool takes the stored run-time GUID: it replaces the tool.
    job_.RemoveTool(tool);
    tool->PreToolDestory();
    auto loaded = std::make_shared<RegionCloudTool>();
    loaded->InitTool();
    // Loading comes after InitTool, which makes the parameters to be filled, and before
    // CacheParamers, which takes up what was read.
    ASSERT_TRUE(loaded->ConvertFromJsonValue(saved));
    loaded->CacheParamers();
    check(loaded);

    auto copy = std::make_shared<RegionCloudTool>();
    copy->InitTool();
    copy->CacheParamers();
    tool->CopyTo(copy);
    // The copied parameters are new objects: the regions bind to them.
    copy->CacheParamers();
    check(copy);

    // Only what cannot be read is refused: an anchoring that is no object, a
    // last value of text. A missing last value reads 0; a region state of
    // another kind holds no element and leaves the regions as they are.
    struct Damage {
        const char* what;
        std::function<void(Json::Value&)> apply;
        bool accepted;
        double lastX;
    };
    // In the refused rows the last x value stays 0, even when only y is damaged and the stored x
    // is a good 100: a refused load changes nothing. Among the accepted rows, jsoncpp reads a
    // missing number as 0 and true as 1, which gives the expected 0.0 and 1.0.
    const std::vector<Damage> damages{
        {"no y anchoring", [](Json::Value& v) { v.removeMember("y_anchoring"); }, false, 0.0},
        {"x anchoring a number", [](Json::Value& v) { v["x_anchoring"] = 3; }, false, 0.0},
        {"x last value text", [](Json::Value& v) { v["x_anchoring"]["last_value"] = "100"; }, false, 0.0},
        {"no x last value", [](Json::Value& v) { v["x_anchoring"].removeMember("last_value"); }, true, 0.0},
        {"x last value true", [](Json::Value& v) { v["x_anchoring"]["last_value"] = true; }, true, 1.0},
        {"region state a number", [](Json::Value& v) { v["cube_dragger"] = 3; }, true, 100.0},
    };
    for (const auto& d : damages) {
        Json::Value broken = saved;
        d.apply(broken);
        auto read = std::make_shared<RegionCloudTool>();
        read->InitTool();
        EXPECT_EQ(read->ConvertFromJsonValue(broken), d.accepted) << d.what;
        EXPECT_EQ(read->GetAnchor(CommonPointCloudTool::AxisX).value, d.lastX) << d.what;
        if (d.accepted) {
            read->CacheParamers();
            // The region state is held back until the confluence, so an odd one would first show
            // here and not in the load itself.
            EXPECT_NO_THROW(read->PostConfluenceProcess()) << d.what;
        }
    }
}

// A stored region state may arrive before the tool has made the region it names. It then waits and
// must not be applied to another region.
TEST_F(CommonPointCloudToolTest, RegionStateNamingAMissingRegionIsKept) {
    auto tool = AddCloudTool();
    Json::Value saved;
    ASSERT_TRUE(tool->ConvertToJsonValue(saved));
    // Renames the saved entry of region 0 to 7 and turns its x anchoring on. Had the state landed
    // on region 0 by position instead of by index, that region would be the one to receive it.
    saved["cube_dragger"][0]["index"] = 7;
    saved["cube_dragger"][0]["value"]["x_anchoring"]["anchoring"] = true;
    // The loaded tool takes the stored run-time GUID: it replaces the tool.
    job_.RemoveTool(tool);
    tool->PreToolDestory();
    auto loaded = std::make_shared<RegionCloudTool>();
    loaded->InitTool();
    ASSERT_TRUE(loaded->ConvertFromJsonValue(saved));
    loaded->CacheParamers();
    loaded->PostConfluenceProcess();
    EXPECT_FALSE(loaded->GetCubeDragger(0)->IsAnchoring(0));
    // Once a region 7 exists, the kept state applies.
    const auto region = loaded->Region();
    // Region 7 borrows the parameters of region 0, since only its index matters here, and passes
    // null for the z angle, which a region may lack.
    loaded->AddOrUpdateCubeDraggerPrimitive(7, "late", region->GetParameter(0), region->GetParameter(1),
                                            region->GetParameter(2), region->GetParameter(3),
                                            region->GetParameter(4), region->GetParameter(5), nullptr);
    loaded->PostConfluenceProcess();
    EXPECT_FALSE(loaded->GetCubeDragger(7)->IsAnchoring(0)) << "unbound axes are switched off after applying";
}

// Covers the calls on regions by index, first for an index that does not exist and then for the
// tool's own region, made here without a z angle.
TEST_F(CommonPointCloudToolTest, RegionOperationsAndHandles) {
    auto tool = AddCloudTool(false);
    EXPECT_THROW(tool->GetCubeDraggerValidRect(3), std::out_of_range);
    EXPECT_THROW(tool->GetCubeDraggerValidRectWithoutAngle(3), std::out_of_range);
    tool->EnableCubeDragger(3, true);  // nothing to enable
    EXPECT_FALSE(tool->IsCubeDraggerExisted(3));
    EXPECT_EQ(tool->GetCubeDraggerValidRect(0)[6], 0.0) << "a region without z angle";
    tool->SetCubeDraggerColor(0, 0.25, 0.5, 0.75);

    auto batch = std::make_shared<primitive::InteractivePrimitiveBatch>(tool->GetRunTimeGuid());
    tool->MakeInteractivePrimitiveBatch(batch);
    ASSERT_EQ(batch->GetPrimitives().size(), 1u);
    Json::Value handle;
    batch->GetPrimitives().front()->ConvertToJsonValue(handle);
    EXPECT_EQ(handle["name"].asString(), "Region");
    // A handle names the parameters it drags by their run-time GUIDs. The region's parameters are
    // in the order x, y, z, width, depth, height, so index 4 is the depth.
    EXPECT_EQ(handle["x_param_guid"].asString(), tool->Region()->GetParameter(0)->GetRunTimeGuid());
    EXPECT_EQ(handle["d_param_guid"].asString(), tool->Region()->GetParameter(4)->GetRunTimeGuid());
    ASSERT_TRUE(handle.isMember("z_angle_param_guid"));
    EXPECT_EQ(handle["z_angle_param_guid"].asString(), "") << "a region without z angle binds none";
    // The three colour values set above come back with a fourth added, an opacity of 1.
    EXPECT_FLOAT_EQ(handle["color"][1].asFloat(), 0.5F);
    EXPECT_FLOAT_EQ(handle["color"][3].asFloat(), 1.0F);

    // Disabling only leaves the region out of the handles; it still exists and can be measured. A
    // new batch is used so that the handle made before is not counted.
    tool->EnableCubeDragger(0, false);
    auto hidden = std::make_shared<primitive::InteractivePrimitiveBatch>(tool->GetRunTimeGuid());
    tool->MakeInteractivePrimitiveBatch(hidden);
    EXPECT_TRUE(hidden->GetPrimitives().empty());

    // A parameter of another class leaves the region as it was.
    const auto region = tool->Region();
    // Passes the region's own parameter group where the x value belongs. It is not a double value,
    // so the update is refused as a whole and x still reads 10.
    tool->AddOrUpdateCubeDraggerPrimitive(0, "Region", region, region->GetParameter(1),
                                          region->GetParameter(2), region->GetParameter(3),
                                          region->GetParameter(4), region->GetParameter(5), nullptr);
    EXPECT_EQ(tool->GetCubeDraggerValidRect(0)[0], 10.0);
    tool->RemoveCubeDraggerPrimitive(0);
    EXPECT_FALSE(tool->IsCubeDraggerExisted(0));
}

// Checks when a regenerated cloud is packed by the event manager's serialisers, what the 16-bit
// copy handed to them holds, and under which name the cloud is registered.
TEST_F(CommonPointCloudToolTest, RegeneratedCloudsAreConvertedInACopy) {
    auto tool = AddCloudTool();
    std::vector<std::string> seen;
    // Stands in for the serialiser: it records the 16-bit codes and whether the mesh still carries
    // floats, then supplies the packed form through the out parameter.
    event::EventManager::Instance().mesh_serializer_callbacks.append(
        [&seen](const scan::ScanPointCloudMesh* mesh, std::shared_ptr<std::string>& out) {
            std::string codes;
            for (const std::int16_t code : mesh->heights16_) {
                codes += std::to_string(code) + " ";
            }
            seen.push_back(codes + (mesh->heights_.empty() ? "no floats" : "floats"));
            out = std::make_shared<std::string>("packed");
        });
    auto cloud = MakeFlatMesh(4, 1, 1.0, 1.0, 0.0, 0.0, 0.0F);
    cloud->z_offset_ = 1.0;
    cloud->z_pitch_ = 0.5;
    // A height, the empty marker, one too far from the offset, one below it.
    cloud->heights_ = {2.75F, 1e9F, 15002.0F, -1.2F};
    tool->AddReGenPointCloud(ReGenBindToTool, "other", cloud, "cut", 0.0F, 0.0F, 0.0F, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), "3 32000 32000 -4 no floats");
    EXPECT_EQ(cloud->heights_.size(), 4u) << "the tools after this one read the floats";
    ASSERT_EQ(tool->GetReGenPointClouds().size(), 1u);
    const auto& info = *tool->GetReGenPointClouds().begin()->second;
    // For a cloud bound to the tool the name passed in, "other", is replaced by the tool's
    // run-time GUID.
    EXPECT_EQ(info.name, tool->GetRunTimeGuid());
    EXPECT_EQ(info.label, "cut");
    ASSERT_TRUE(info.packed);
    EXPECT_EQ(*info.packed, "packed");

    // A packed form given, or a cloud without height step: no event.
    tool->AddReGenPointCloud(static_cast<EReGenPointCloudBindTarget>(1), "named", cloud, "given", 0.0F, 0.0F,
                             0.0F, std::make_shared<std::string>("mine"));
    auto flat = MakeFlatMesh(1, 1, 1.0, 1.0, 0.0, 0.0, 0.0F);
    // Heights are divided by the pitch to get codes, so a pitch of 0 cannot be converted; the
    // cloud is registered without a packed form.
    flat->z_pitch_ = 0.0;
    tool->AddReGenPointCloud(ReGenBindToTool, "", flat, "flat", 0.0F, 0.0F, 0.0F, nullptr);
    EXPECT_EQ(seen.size(), 1u);
    // Two of the three entries carry the tool's GUID as their name, so the name cannot be what
    // keeps them apart in the map.
    EXPECT_EQ(tool->GetReGenPointClouds().size(), 3u);
    bool namedFound = false;
    for (const auto& entry : tool->GetReGenPointClouds()) {
        namedFound = namedFound || entry.second->name == "named";
    }
    EXPECT_TRUE(namedFound);
    tool->ClearRealTimeResource();
    EXPECT_TRUE(tool->GetReGenPointClouds().empty());
}

// A tool offering its cloud as a stream: the callback gets a pointer to
// the text pointer and a pointer to the result pointer.
class StreamSourceTool : public TestTool {
public:
    // The tag 0x10000 is the one the stream list takes its sources from, so it has to be on the
    // parameter before the confluence registers it.
    void InitTool() override {
        TestTool::InitTool();
        stream_ = parameter::ParameterFactory::CreateParameterFromTypeT<parameter::StringValueParameter>();
        stream_->SetTag(0x10000);
        stream_->SetActive(true);
    }
    // The callable captures a plain this pointer and does not keep the tool alive. Whoever calls
    // it must first make sure the offering tool still exists.
    void UpdateToolsConfluence() override {
        ToolParameterShareManager::Instance().RegisterParameter(
            GetRunTimeGuid(), GetShowName(), stream_, [this](void* text, void* result) {
                auto* out = *static_cast<PointCloudStreamResult**>(result);
                // With nothing offered the result is left untouched, so the consumer sees a null
                // cloud and a null packed form.
                if (offered) {
                    out->cloud = offered;
                    out->packed = std::make_shared<std::string>("stream");
                }
                seen_text = *static_cast<std::string**>(text) != nullptr;
            });
    }
    std::shared_ptr<parameter::Parameter> stream_;
    std::shared_ptr<scan::ScanPointCloudMesh> offered;
    bool seen_text = false;
};

// Takes one consumer through a stream that offers nothing, then a cloud, and whose tool then
// disappears. While a stream is chosen the top mesh passed in must never be used as a substitute.
TEST_F(CommonPointCloudToolTest, AChosenStreamGivesItsCloudOrNone) {
    auto source = std::make_shared<StreamSourceTool>();
    source->InitTool();
    source->CacheParamers();
    job_.AppendTool(source);
    auto tool = AddCloudTool();
    RunConfluence(job_);
    ASSERT_TRUE(tool->StreamList()->ActiveListItemByKey(source->stream_->GetRunTimeGuid()));
    RunConfluence(job_);
    ASSERT_TRUE(tool->IsReferenceDataSource());
    const auto top = MakeFlatMesh(1, 1, 1.0, 1.0, 0.0, 0.0, 0.0F);
    EXPECT_TRUE(tool->GetVekPointCloudData({true, {top}}, {}).empty()) << "no cloud offered, nor the top one";
    EXPECT_FALSE(tool->GetPointCloudStreamData());
    source->offered = MakeFlatMesh(1, 1, 1.0, 1.0, 0.0, 0.0, 1.0F);
    const auto clouds = tool->GetVekPointCloudData({true, {top}}, {});
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds.front(), source->offered);
    EXPECT_TRUE(source->seen_text);
    ASSERT_TRUE(tool->GetPointCloudStreamData());
    EXPECT_EQ(*tool->GetPointCloudStreamData(), "stream");
    const auto& references = tool->GetReferenceToolList();
    ASSERT_EQ(references.size(), 1u);
    // The stream is found under tag 0x10000 but its reference is recorded under 0x800, so code
    // that searches the reference list has to look for the latter.
    EXPECT_EQ(references.front().flag_value, 0x800u);
    // The offering tool gone: nothing, never a call into it; once the
    // confluence has dropped the choice, the sources again.
    job_.RemoveTool(source);
    source.reset();
    // The choice is still in place but its owner is gone, so the result is empty. Only the
    // confluence below clears the choice and lets the top cloud through again.
    EXPECT_TRUE(tool->GetVekPointCloudData({true, {top}}, {}).empty());
    RunConfluence(job_);
    EXPECT_FALSE(tool->IsReferenceDataSource());
    ASSERT_EQ(tool->GetVekPointCloudData({true, {top}}, {}).size(), 1u);
    EXPECT_EQ(tool->GetVekPointCloudData({true, {top}}, {}).front(), top);
}

// Binding a stream must rest on the share itself and not on finding the offering tool in the
// default job.
TEST_F(CommonPointCloudToolTest, AStreamOfferedFromOutsideTheDefaultJobIsBound) {
    // The offering tool is shared but not one of the default job's tools.
    auto source = std::make_shared<StreamSourceTool>();
    source->InitTool();
    source->CacheParamers();
    auto tool = AddCloudTool();
    auto& shares = ToolParameterShareManager::Instance();
    // The job does not know this tool and so cannot ask it to register; the test does that by
    // hand. ApplyInfluence then plays the part of the confluence: once to fill the list and once
    // to bind the choice.
    source->UpdateToolsConfluence();
    shares.ApplyInfluence("");
    ASSERT_TRUE(tool->StreamList()->ActiveListItemByKey(source->stream_->GetRunTimeGuid()));
    shares.ApplyInfluence("");
    ASSERT_TRUE(tool->IsReferenceDataSource());
    source->offered = MakeFlatMesh(1, 1, 1.0, 1.0, 0.0, 0.0, 1.0F);
    const auto top = MakeFlatMesh(1, 1, 1.0, 1.0, 0.0, 0.0, 0.0F);
    const auto clouds = tool->GetVekPointCloudData({true, {top}}, {});
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds.front(), source->offered);
    ASSERT_EQ(tool->GetReferenceToolList().size(), 1u);
    EXPECT_EQ(tool->GetReferenceToolList().front().flag_value, 0x800u);
    // The source stays alive to the end of the test, so it is the withdrawn share, not a dead
    // owner, that ends the binding.
    shares.UnRegisterParameter(source->stream_->GetRunTimeGuid());
    shares.ApplyInfluence("");
    EXPECT_FALSE(tool->IsReferenceDataSource());
}

// Uses TEST without the fixture, so no modules scope is open. Letting a tool go reaches for the
// share manager, and the error about the module must come through to the caller.
TEST(CommonPointCloudToolModules, LettingGoWithoutTheShareManagerIsTheModuleError) {
    // Building the tool must work without the modules; only the call below may throw.
    RegionCloudTool tool;
    try {
        tool.PreToolDestory();
        ADD_FAILURE() << "no module error";
    } catch (const std::exception& error) {
        // Not started, or shut down by an earlier test.
        const std::string what = error.what();
        EXPECT_TRUE(what == "Trying to access a module but it hasn't been started up yet." ||
                    what == "Trying to access a destroyed module.")
            << what;
    }
}

// A non-uniform tool with one region, counting its keyed-map runs.
class NonUniformTool : public CommonNonUniformPointCloudTool {
public:
    // Borrows the type GUID of the region tool but takes a new run-time GUID for each instance, so
    // several can be in one job.
    NonUniformTool()
        : CommonNonUniformPointCloudTool(RegionCloudTool::kGuid, utility::UUID::GenerateUUID(), 201) {}
    // Reference 0 is the anchoring group and its first entry is the x list. The group is used
    // without a null check, so InitTool must have run before this is called.
    std::shared_ptr<parameter::StringListOneActiveValueParameter> XList() const {
        const auto group =
            std::dynamic_pointer_cast<parameter::GroupParameter>(GetReferenceParameters().at(0));
        return std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            group->GetParameter(0));
    }
};

// Both kinds of tool share one job and one share manager; the tags alone keep their sources apart.
TEST_F(CommonPointCloudToolTest, NonUniformToolsUseTheirOwnTagsAndRuns) {
    auto gridX = AddProducer(kCloudXTag, 1.0);
    auto rawX = AddProducer(0x20000, 2.0);
    auto grid = AddCloudTool();
    auto raw = AddCloudTool<NonUniformTool>();
    RunConfluence(job_);
    const auto offered = [](const parameter::StringListOneActiveValueParameter& list) {
        std::vector<std::string> keys;
        for (const auto& item : list.Value().second) {
            keys.push_back(std::get<0>(item));
        }
        return keys;
    };
    // Each list starts with the empty key for no anchor and then holds the one producer with a
    // matching tag, even though both producers are in the job.
    EXPECT_EQ(offered(*grid->AnchorList(0)),
              (std::vector<std::string>{"", gridX->OutputValue()->GetRunTimeGuid()}));
    EXPECT_EQ(offered(*raw->XList()), (std::vector<std::string>{"", rawX->OutputValue()->GetRunTimeGuid()}));

    ASSERT_TRUE(raw->XList()->ActiveListItemByKey(rawX->OutputValue()->GetRunTimeGuid()));
    RunConfluence(job_);
    EXPECT_TRUE(raw->IsAnchoringValid());
    const auto mesh = MakeFlatMesh(1, 1, 1.0, 1.0, 0.0, 0.0, 0.0F);
    // Status 2 comes back although a mesh is passed in: this kind of tool takes its data from the
    // keyed map, and the gridded run is refused whatever it is given.
    EXPECT_EQ(raw->Vek(Tool::MeshGroup(true, {mesh}), Tool::MeshGroup()), 2) << "the gridded run is not its";
    EXPECT_TRUE(raw->GetVekPointCloudData(Tool::MeshGroup(true, {mesh}), Tool::MeshGroup()).empty());
    RawValueOf(*rawX->OutputValue()) = kNaN;
    // An empty map is enough to reach the anchoring step, so the 4 comes from the NaN anchor and
    // not from a lack of clouds.
    EXPECT_EQ(raw->Vek(Tool::RawCloudMap()), 4) << "anchoring runs in the keyed-map run";
    // The gridded tool passes a keyed map on to its own run with two empty mesh groups. No anchor
    // was chosen for it, so the run succeeds.
    EXPECT_EQ(grid->Vek(Tool::RawCloudMap()), 0) << "the others run with no meshes";
}

}  // namespace
}  // namespace Quorvane::tools
