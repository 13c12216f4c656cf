#include "Quorvane/Tools/framework/CommonProfileTool.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/InteractivePrimitiveBatch.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <limits>

namespace Quorvane::tools {
namespace {

using testing::MakeTestTool;
using testing::RawValueOf;
using testing::RunConfluence;
using testing::RunFrame;
using testing::TestJobScope;
using testing::TestTool;

using testing::kNaN;
using testing::kXTag;

// Machine controllers and stored results read these numbers.
static_assert(kStatusOk == 0 && kStatusAnchoringFailed == 4 && kStatusNotUniform == 8 &&
                  kStatusOnUniformGrid == 16,
              "profile tool status codes are never renumbered");

// A profile tool with one region of interest, its x, z, width and height
// in inputs 2 to 5, declared again at every parameter refresh.
class RegionTool : public TestTool {
public:
    void InitTool() override {
        TestTool::InitTool();
        for (std::uint32_t index = 2; index <= 5; ++index) {
            GetInputParameters()[index] =
                parameter::ParameterFactory::CreateParameterFromTypeT<parameter::DoubleValueParameter>();
        }
        SetRegion(12.0, 1.0, 2.0, 3.0);
    }
    void CacheParamers() override {
        TestTool::CacheParamers();
        const auto& inputs = GetInputParameters();
        AddOrUpdateRectDraggerPrimitive(0, "Region", inputs.at(2), inputs.at(3), inputs.at(4), inputs.at(5));
        EnableRectDragger(0, true);
    }
    // What the desktop program writes when the handle is dragged.
    void SetRegion(double x, double z, double width, double height) {
        RawValueOf(*GetInputParameters().at(2)) = x;
        RawValueOf(*GetInputParameters().at(3)) = z;
        RawValueOf(*GetInputParameters().at(4)) = width;
        RawValueOf(*GetInputParameters().at(5)) = height;
    }
    double XParameter() const { return RawValueOf(*GetInputParameters().at(2)); }
    double RegionX() const { return GetRectDraggerValidRect(0)[0]; }
};

class CommonProfileToolTest : public ::testing::Test {
protected:
    template <class T = TestTool>
    std::shared_ptr<T> AddTool() {
        auto tool = std::make_shared<T>();
        tool->InitTool();
        tool->CacheParamers();
        job_.AppendTool(tool);
        tool->UpdateParams();
        return tool;
    }

    // A producer sharing its measured value as an x position.
    std::shared_ptr<TestTool> AddProducer(double value) {
        auto producer = AddTool();
        producer->OutputValue()->SetTag(kXTag);
        producer->SetFixedValue(value);
        return producer;
    }

    // The desktop program's choice of the producer's value as x anchor,
    // made between two confluences.
    void AnchorTo(TestTool& tool, const TestTool& producer) {
        RunConfluence(job_);
        ASSERT_TRUE(tool.ChooseXAnchor(producer.OutputValue()->GetRunTimeGuid()));
        RunConfluence(job_);
        ASSERT_TRUE(tool.IsAnchoringValid());
    }

    static void RunTool(Tool& tool) {
        tool.PreVek();
        tool.Vek(Tool::ProfileGroup(), Tool::ProfileGroup());
        tool.PostVek();
    }

    testing::ToolModulesScope modules_;
    TestJobScope job_;
};

std::shared_ptr<parameter::Int32ListOneActiveValueParameter> DataSourceList(const Tool& tool) {
    return std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool.GetInputParameters().at(0));
}

// A tool that does not offer both sources at once.
class SingleSourceTool : public TestTool {
public:
    SingleSourceTool() { AllowDataSource(DataSourceTopAndBottom, false); }
};

TEST_F(CommonProfileToolTest, DataSourceListFollowsTheDeviceAndTheTool) {
    auto& settings = setting::CoreSettingManager::Instance();
    struct Case {
        bool top;
        bool bottom;
        bool withholdBoth;
        std::vector<int> keys;
        int active;
    };
    const Case cases[] = {
        {true, false, false, {0}, 0},
        {false, true, false, {1}, 1},
        {true, true, false, {0, 1, 2}, 0},
        {true, true, true, {0, 1}, 0},
    };
    for (const auto& c : cases) {
        settings.MainEntry.enabled = true;
        settings.MainEntry.row_index = c.top ? 0 : 1;
        settings.DataSourceLayout.clear();
        if (c.top && c.bottom) {
            settings.DataSourceLayout["assist"] = {true, 1, 0, 0};
        }
        settings.HasTopDataSource(true);
        settings.HasBottomDataSource(true);
        std::shared_ptr<TestTool> tool =
            c.withholdBoth ? std::make_shared<SingleSourceTool>() : std::make_shared<TestTool>();
        tool->InitTool();
        const auto list = DataSourceList(*tool);
        std::vector<int> keys;
        for (const auto& item : list->Value().second) {
            keys.push_back(std::get<0>(item));
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(list->GetActiveItemKey().second, c.active);
        tool->CacheParamers();
        EXPECT_EQ(tool->GetDataSource(), c.active);
    }
}

TEST_F(CommonProfileToolTest, ProfilesComeFromTheChosenSourcesOrTheOfferedProfile) {
    auto tool = AddTool();
    auto topProfile = std::make_shared<scan::ProfileData>();
    auto bottomProfile = std::make_shared<scan::ProfileData>();
    const Tool::ProfileGroup top{true, {topProfile, topProfile}};
    const Tool::ProfileGroup bottom{true, {bottomProfile}};
    const Tool::ProfileGroup absent{false, {bottomProfile}};

    DataSourceList(*tool)->AddListValue(2, "TopAndBottom", "");
    DataSourceList(*tool)->ActiveListItemByKey(2);
    tool->CacheParamers();
    EXPECT_EQ(tool->GetVekProfileData(top, bottom).size(), 3U);
    EXPECT_EQ(tool->GetVekProfileData(top, absent).size(), 2U) << "an absent group gives nothing";

    // A profile offered by another tool replaces the frame's, while it
    // delivers one.
    auto offering = AddTool();
    offering->OutputValue()->SetTag(CommonProfileTool::kCrossProfileTag);
    scan::ProfileData offered;
    scan::ProfileData* delivered = &offered;
    RunConfluence(job_);
    ToolParameterShareManager::Instance().BindParameterCallback(
        offering->OutputValue()->GetRunTimeGuid(),
        [&delivered](void*, void* result) { *static_cast<scan::ProfileData**>(result) = delivered; });
    auto crossList = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        tool->GetReferenceParameters().at(1));
    ASSERT_TRUE(crossList->ActiveListItemByKey(offering->OutputValue()->GetRunTimeGuid()));
    ToolParameterShareManager::Instance().ApplyInfluence("");
    ASSERT_TRUE(tool->IsReferenceDataSource());
    auto profiles = tool->GetVekProfileData(top, bottom);
    ASSERT_EQ(profiles.size(), 1U);
    EXPECT_EQ(profiles[0].get(), &offered);
    delivered = nullptr;
    EXPECT_EQ(tool->GetVekProfileData(top, bottom).size(), 3U);

    // The offering tool leaves the job: the choice falls back and nothing
    // of it is called again.
    job_.RemoveTool(offering);
    offering->PreToolDestory();
    offering.reset();
    RunConfluence(job_);
    EXPECT_FALSE(tool->IsReferenceDataSource());
    EXPECT_EQ(crossList->GetActiveItemKey().second, "");
    EXPECT_EQ(tool->GetCrossProfileData(), nullptr);
}

TEST_F(CommonProfileToolTest, AnchorRunStatusAndAxes) {
    auto producer = AddProducer(4.0);
    auto tool = AddTool();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    EXPECT_FALSE(tool->UpdatePrimitiveBatch(batch)) << "no batch open";
    tool->BeginPrimitiveBatch();
    EXPECT_TRUE(tool->UpdatePrimitiveBatch(batch));
    EXPECT_TRUE(batch->GetPrimitives().empty()) << "no anchor, no axis";

    AnchorTo(*tool, *producer);
    RunFrame(job_);
    EXPECT_EQ(tool->GetXAnchor().value, 4.0);
    EXPECT_EQ(tool->Vek({}, {}), kStatusOk);

    // A value that is no number: status 4, the last good anchor kept.
    RawValueOf(*producer->OutputValue()) = kNaN;
    EXPECT_EQ(tool->Vek({}, {}), kStatusAnchoringFailed);
    EXPECT_EQ(tool->GetXAnchor().value, 4.0);
    // Not valid: the axis shows the last good value, hidden.
    producer->OutputValue()->SetValid(1);
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    ASSERT_EQ(batch->GetPrimitives().size(), 1U);
    const auto axis = std::dynamic_pointer_cast<primitive::XAxisPrimitive>(batch->GetPrimitives()[0]);
    ASSERT_TRUE(axis);
    EXPECT_TRUE(axis->is_anchoring_value);
    EXPECT_FALSE(axis->visiable);
    EXPECT_EQ(axis->axis_value, 4.0);

    // The producer leaves: the next confluence unbinds the anchor.
    job_.RemoveTool(producer);
    producer->PreToolDestory();
    producer.reset();
    // Gone before the next confluence: nothing is read, status 4, the last
    // good value kept.
    EXPECT_EQ(tool->Vek({}, {}), kStatusAnchoringFailed);
    EXPECT_EQ(tool->GetXAnchor().value, 4.0);
    RunConfluence(job_);
    EXPECT_FALSE(tool->IsAnchoringValid());
    EXPECT_EQ(tool->AnchorList(0)->GetActiveItemKey().second, "");
    EXPECT_EQ(tool->Vek({}, {}), kStatusOk);
    EXPECT_EQ(tool->GetXAnchor().value, 0.0);
}

TEST_F(CommonProfileToolTest, RegionFollowsTheAnchorAndIsReBasedWhenItMoves) {
    auto producer = AddProducer(10.0);
    auto tool = AddTool<RegionTool>();
    RunFrame(job_);
    EXPECT_EQ(tool->RegionX(), 12.0) << "not anchored: the parameter is the position";

    // Anchored: the parameter becomes the distance from the anchor.
    AnchorTo(*tool, *producer);
    EXPECT_DOUBLE_EQ(tool->XParameter(), 2.0);
    RunFrame(job_);
    EXPECT_DOUBLE_EQ(tool->RegionX(), 12.0);

    // The anchor moves with the part: the region follows every frame.
    producer->SetFixedValue(15.0);
    RunFrame(job_);
    EXPECT_DOUBLE_EQ(tool->RegionX(), 17.0);

    // The handle dragged to 18 (an absolute position): re-based on it.
    tool->SetRegion(18.0, 1.0, 2.0, 3.0);
    tool->CacheParamers();
    RunConfluence(job_);
    EXPECT_DOUBLE_EQ(tool->XParameter(), 3.0);
    RunFrame(job_);
    EXPECT_DOUBLE_EQ(tool->RegionX(), 18.0);

    // The anchor moved between frames and a confluence: the region keeps
    // its place and takes the new anchor as base.
    producer->SetFixedValue(20.0);
    RunTool(*producer);
    tool->CacheParamers();
    RunConfluence(job_);
    EXPECT_DOUBLE_EQ(tool->XParameter(), -2.0);
    RunTool(*tool);
    EXPECT_DOUBLE_EQ(tool->RegionX(), 18.0);
    EXPECT_EQ(tool->GetRectDraggerValidRect(0)[2], 2.0);

    // Unbound: the parameter is an absolute position again.
    tool->ChooseXAnchor("");
    tool->CacheParamers();
    RunConfluence(job_);
    EXPECT_FALSE(tool->IsAnchoringValid());
    EXPECT_DOUBLE_EQ(tool->XParameter(), 18.0);
}

TEST_F(CommonProfileToolTest, UnusableSourcesFailTheRunAndAreMarked) {
    auto producer = AddProducer(10.0);
    auto tool = AddTool<RegionTool>();
    RunFrame(job_);
    AnchorTo(*tool, *producer);
    RunFrame(job_);
    EXPECT_EQ(tool->Vek({}, {}), kStatusOk);

    // A NaN value: the region stays at the last good anchor minus offset.
    RawValueOf(*producer->OutputValue()) = kNaN;
    tool->Vek({}, {});
    EXPECT_DOUBLE_EQ(tool->RegionX(), 12.0);
    // A source of another state: status 4; the re-base marks its value NaN.
    RawValueOf(*producer->OutputValue()) = 30.0;
    producer->OutputValue()->SetValid(1);
    EXPECT_EQ(tool->Vek({}, {}), kStatusAnchoringFailed);
    tool->SetRegion(13.0, 1.0, 2.0, 3.0);
    tool->CacheParamers();
    tool->PostConfluenceProcess();
    EXPECT_TRUE(std::isnan(RawValueOf(*producer->OutputValue())));
    EXPECT_DOUBLE_EQ(tool->XParameter(), 3.0) << "based on the tool's last good anchor, 10";
}

TEST_F(CommonProfileToolTest, RegionOperationsAndHandles) {
    auto producer = AddProducer(10.0);
    auto tool = AddTool<RegionTool>();
    EXPECT_TRUE(tool->IsRectDraggerExisted(0));
    EXPECT_FALSE(tool->IsRectDraggerExisted(7));
    EXPECT_THROW(tool->GetRectDraggerValidRect(7), std::out_of_range);

    RunFrame(job_);
    AnchorTo(*tool, *producer);
    auto handles = std::make_shared<primitive::InteractivePrimitiveBatch>(tool->GetRunTimeGuid());
    tool->MakeInteractivePrimitiveBatch(handles);
    ASSERT_EQ(handles->GetPrimitives().size(), 1U);
    const auto rect =
        std::dynamic_pointer_cast<primitive::InteractiveRectPrimitive>(handles->GetPrimitives()[0]);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->GetName(), "Region");
    EXPECT_EQ(rect->color, (primitive::Color4f{1.0F, 0.0F, 1.0F, 0.2F}));
    EXPECT_TRUE(rect->init_anch_x.enable);
    EXPECT_EQ(rect->init_anch_x.value, 10.0);
    EXPECT_FALSE(rect->init_anch_z.enable);
    EXPECT_EQ(rect->x_param_guid, tool->GetInputParameters().at(2)->GetRunTimeGuid());
    EXPECT_EQ(rect->h_param_guid, tool->GetInputParameters().at(5)->GetRunTimeGuid());

    tool->EnableRectDragger(0, false);
    auto none = std::make_shared<primitive::InteractivePrimitiveBatch>(tool->GetRunTimeGuid());
    tool->MakeInteractivePrimitiveBatch(none);
    Json::Value written;
    EXPECT_FALSE(none->ConvertToJsonValue(written));
    EXPECT_FALSE(written.isMember("primitives"));

    tool->RemoveRectDraggerPrimitive(0);
    EXPECT_FALSE(tool->IsRectDraggerExisted(0));
    Json::Value record;
    ASSERT_TRUE(tool->ConvertToJsonValue(record));
    EXPECT_FALSE(record.isMember("rect_dragger"));
}

TEST_F(CommonProfileToolTest, AnchoringSurvivesSavingLoadingAndCopying) {
    auto producer = AddProducer(10.0);
    auto tool = AddTool<RegionTool>();
    RunFrame(job_);
    AnchorTo(*tool, *producer);
    RunFrame(job_);
    Json::Value record;
    ASSERT_TRUE(tool->ConvertToJsonValue(record));
    EXPECT_EQ(record["x_anchoring"]["last_value"], 10.0);
    ASSERT_EQ(record["rect_dragger"].size(), 1U);
    EXPECT_EQ(record["rect_dragger"][0]["index"].asInt(), 0);
    EXPECT_EQ(record["rect_dragger"][0]["value"]["x_anchoring"]["anchoring"], true);
    EXPECT_DOUBLE_EQ(record["rect_dragger"][0]["value"]["x_anchoring"]["offset"].asDouble(), -2.0);

    // Read into a fresh tool (as a project is opened) and into a copy.
    auto restored = std::make_shared<RegionTool>();
    restored->InitTool();
    ASSERT_TRUE(restored->ConvertFromJsonValue(record));
    auto copy = std::make_shared<RegionTool>();
    copy->InitTool();
    tool->CopyTo(copy);
    for (const auto& other : {restored, copy}) {
        SCOPED_TRACE(other == restored ? "restored" : "copy");
        other->CacheParamers();
        EXPECT_EQ(other->GetXAnchor().value, 10.0);
        EXPECT_DOUBLE_EQ(other->XParameter(), 2.0);
    }
    job_.RemoveTool(tool);
    tool->PreToolDestory();
    job_.AppendTool(restored);
    restored->UpdateParams();
    RunConfluence(job_);
    EXPECT_TRUE(restored->IsAnchoringValid());
    EXPECT_DOUBLE_EQ(restored->XParameter(), 2.0) << "restored, not re-based";
    producer->SetFixedValue(11.0);
    RunFrame(job_);
    EXPECT_DOUBLE_EQ(restored->RegionX(), 13.0);

    // A record without its z anchoring, or with it of the wrong type, is
    // refused and changes nothing.
    for (const auto& change : {+[](Json::Value& v) { v.removeMember("z_anchoring"); },
                               +[](Json::Value& v) { v["z_anchoring"]["last_value"] = "3"; },
                               +[](Json::Value& v) { v["rect_dragger"] = 5; }}) {
        Json::Value broken = record;
        change(broken);
        broken["name"] = "changed";
        bool read = true;
        ASSERT_NO_THROW(read = restored->ConvertFromJsonValue(broken));
        EXPECT_FALSE(read);
        EXPECT_EQ(restored->GetName(), "test tool");
    }
}

// A region's record is read only when it holds both anchoring objects;
// their absent flag and offset read as off and 0.
TEST_F(CommonProfileToolTest, ARegionRecordNeedsBothAnchoringObjects) {
    auto producer = AddProducer(10.0);
    auto tool = AddTool<RegionTool>();
    RunFrame(job_);
    AnchorTo(*tool, *producer);
    RunFrame(job_);
    Json::Value record;
    ASSERT_TRUE(tool->ConvertToJsonValue(record));
    ASSERT_EQ(record["rect_dragger"][0]["value"]["x_anchoring"]["anchoring"], true);

    // Without its z anchoring the region's record is ignored: still anchored
    // (offset -2), it follows the anchor to 12 + 2.
    Json::Value withoutZ = record;
    withoutZ["rect_dragger"][0]["value"].removeMember("z_anchoring");
    ASSERT_TRUE(tool->ConvertFromJsonValue(withoutZ));
    RunConfluence(job_);
    producer->SetFixedValue(12.0);
    RunFrame(job_);
    EXPECT_DOUBLE_EQ(tool->RegionX(), 14.0);

    // Both objects present but empty: anchoring off, so the region stays.
    Json::Value empty = record;
    empty["rect_dragger"][0]["value"] = Json::Value(Json::objectValue);
    empty["rect_dragger"][0]["value"]["x_anchoring"] = Json::Value(Json::objectValue);
    empty["rect_dragger"][0]["value"]["z_anchoring"] = Json::Value(Json::objectValue);
    ASSERT_TRUE(tool->ConvertFromJsonValue(empty));
    RunConfluence(job_);
    producer->SetFixedValue(13.0);
    RunFrame(job_);
    EXPECT_DOUBLE_EQ(tool->RegionX(), 14.0);
    Json::Value written;
    ASSERT_TRUE(tool->ConvertToJsonValue(written));
    EXPECT_EQ(written["rect_dragger"][0]["value"]["x_anchoring"]["anchoring"], false);
    EXPECT_EQ(written["rect_dragger"][0]["value"]["x_anchoring"]["offset"], 0.0);
}

// A tool that notes each call of its drawing hook: whether the batch was
// the pinned one.
class DrawingTool : public TestTool {
public:
    mutable std::vector<bool> calls;

private:
    void DrawResults(primitive::PrimitiveBatch&, bool pinned) const override { calls.push_back(pinned); }
};

TEST_F(CommonProfileToolTest, ToolsDrawTheirResultsIntoOpenBatchesOnly) {
    auto tool = AddTool<DrawingTool>();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    EXPECT_FALSE(tool->UpdatePrimitiveBatch(batch)) << "no batch open";
    EXPECT_FALSE(tool->UpdatePinPrimitiveBatch(batch));
    EXPECT_TRUE(tool->calls.empty());

    tool->BeginPrimitiveBatch();
    EXPECT_TRUE(tool->UpdatePrimitiveBatch(batch));
    EXPECT_TRUE(tool->UpdatePinPrimitiveBatch(batch));
    EXPECT_EQ(tool->calls, (std::vector<bool>{false, true}));
    // No batch to draw into: nothing drawn, no crash.
    EXPECT_FALSE(tool->UpdatePrimitiveBatch(nullptr));
    EXPECT_FALSE(tool->UpdatePinPrimitiveBatch(nullptr));
    EXPECT_EQ(tool->calls.size(), 2U);
}

}  // namespace
}  // namespace Quorvane::tools
