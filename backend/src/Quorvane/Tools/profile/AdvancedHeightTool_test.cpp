/*
 * Exercises the height tool from end to end: a synthetic profile goes through a job frame, and the
 * tests then read output values, the parameter tree, master files and drawn primitives. The tool
 * fixture sets parameters through Switch, Regions and Operate, each of which passes the edit on to
 * the tool, so that the next frame measures with it. The table of masters is static and outlives a
 * tool, which is why both fixtures empty it before and after a test. Further tests cover slot
 * numbers in file names and the master files themselves, without a tool.
 */
#include "Quorvane/Tools/profile/AdvancedHeightTool.h"

#include "Quorvane/Tools/profile/AdvancedHeightMasters.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/Primitives2D.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;
using Height = AdvancedHeightTool;
using ListParameter = parameter::Int32ListOneActiveValueParameter;

constexpr const char* kAdvancedHeightGuid = "ED48A47B-9551-431A-A76D-671FF742D2EC";
constexpr double kHeightPitch = 0.1;
constexpr std::size_t kHeightPoints = 300;  // X 0 .. 29.9

// Z 1 everywhere but X 12.0 .. 12.3, which reads 3, 4, 6, 9.
std::shared_ptr<scan::ProfileData> Plateau() {
    return std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kHeightPitch, kHeightPoints, [](double x) {
            // The sample is picked by its rounded index, because x is computed from steps of 0.1
            // and comparing it with 12.0 or 12.3 could lose an end sample. The four tops are such
            // that maximum, minimum, median and average give four different results.
            const long i = std::lround(x / kHeightPitch);
            constexpr double top[4] = {3.0, 4.0, 6.0, 9.0};
            return i >= 120 && i <= 123 ? top[i - 120] : 1.0;
        }));
}

// Z 0 left of X 10, 4 right of X 12, a straight ramp between, shifted by dx.
std::shared_ptr<scan::ProfileData> Ramp(double dx) {
    return std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kHeightPitch, kHeightPoints,
                                [dx](double x) { return std::clamp((x - 10.0 - dx) * 2.0, 0.0, 4.0); }));
}

// Gives null for a null pointer and for a parameter that is no group, so a test can check the
// result to see whether an input is there.
std::shared_ptr<parameter::GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

// Z = 2 X - 20 on the grid, 3 higher over X 14 .. 16 and 4 higher at X 15.
std::shared_ptr<scan::ProfileData> SteepBump() {
    return std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kHeightPitch, kHeightPoints, [](double x) {
            const long i = std::lround(x / kHeightPitch);
            // The peak adds to the bump: at index 150, X 15, the line gives 10, the bump 3 and the
            // peak 1, so Z is 14.
            return 2.0 * x - 20.0 + (i >= 140 && i < 160 ? 3.0 : 0.0) + (i == 150 ? 1.0 : 0.0);
        }));
}

// The golden value's keys hold the same values in the drawn one: numbers to
// 1e-9, and the text "output" stands for the output's run-time GUID.
bool HeightJsonNear(const Json::Value& golden, const Json::Value& drawn, const std::string& guid) {
    if (golden.isObject()) {
        // Keys that the drawn value has beyond the golden ones are ignored, so a new property of a
        // primitive does not break the golden texts. A mismatch deep inside is reported again for
        // each enclosing key on the way out.
        for (const auto& key : golden.getMemberNames()) {
            if (!drawn.isMember(key) || !HeightJsonNear(golden[key], drawn[key], guid)) {
                ADD_FAILURE() << "key " << key << ": " << drawn[key].toStyledString();
                return false;
            }
        }
        return true;
    }
    if (golden.isArray()) {
        if (!drawn.isArray() || drawn.size() != golden.size()) {
            return false;
        }
        for (Json::ArrayIndex i = 0; i < golden.size(); ++i) {
            if (!HeightJsonNear(golden[i], drawn[i], guid)) {
                return false;
            }
        }
        return true;
    }
    if (golden.isString()) {
        return drawn.isString() &&
               drawn.asString() == (golden.asString() == "output" ? guid : golden.asString());
    }
    if (golden.isBool()) {
        return drawn.isBool() && drawn.asBool() == golden.asBool();
    }
    // Whole numbers in the golden text match drawn doubles, since both sides are compared as
    // doubles.
    return drawn.isNumeric() && std::fabs(drawn.asDouble() - golden.asDouble()) <= 1e-9;
}

void ExpectGoldenBatch(const primitive::PrimitiveBatch& batch, const std::string& golden,
                       const std::string& guid) {
    Json::Value expected;
    std::string errors;
    std::istringstream text(golden);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &expected, &errors)) << errors;
    // Stops before the loop can index past the drawn primitives. A failed assertion ends this
    // helper, not the test that called it.
    ASSERT_EQ(batch.GetPrimitives().size(), expected.size());
    for (Json::ArrayIndex i = 0; i < expected.size(); ++i) {
        Json::Value drawn;
        ASSERT_TRUE(batch.GetPrimitives()[i]->ConvertToJsonValue(drawn));
        EXPECT_TRUE(HeightJsonNear(expected[i], drawn, guid)) << "primitive " << i;
    }
}

// A temporary working folder with an empty master table, given back afterwards.
class AdvancedHeightToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = utility::filesystem::GetWorkingDirectory();
        utility::filesystem::SetWorkingDirectory(root_.Path());
        // Masters left in the table by another test of the same process would occupy slots here,
        // so it is emptied before a tool is added that works with it.
        AdvancedHeightMasters::Forget();
        tool_ = job_.Add<Height>(kAdvancedHeightGuid);
    }
    void TearDown() override {
        AdvancedHeightMasters::Forget();
        // Set back while root_ still exists: the fixture's members are destroyed after TearDown,
        // and by then the process no longer works inside the temporary folder.
        utility::filesystem::SetWorkingDirectory(previous_);
    }
    std::shared_ptr<parameter::GroupParameter> Input(std::uint32_t index) const {
        return GroupOf(tool_->GetInputParameterByIndex(index));
    }
    // SetChecked changes the parameter; Edited lets the tool react, which adds or removes child
    // parameters and draggers. Children of a group just switched on are therefore looked up after
    // this call.
    void Switch(std::uint32_t input, bool on) {
        Input(input)->SetChecked(on);
        job_.Edited(*tool_);
    }
    void Regions(int count) {
        ASSERT_TRUE(testing::ChooseKey(Input(Height::HeightPositionInput)->GetParameter(0), count));
        job_.Edited(*tool_);
    }
    // The master input must be on, since its children, and with them the list of operations at
    // child 1, are cleared when it is switched off.
    void Operate(int operation) {
        ASSERT_TRUE(testing::ChooseKey(Input(Height::MasterInput)->GetParameter(1), operation));
        job_.Edited(*tool_);
    }
    void TeachMaster(const std::shared_ptr<scan::ProfileData>& master) {
        job_.Frame(master);
        // Choosing Save makes the request and names the slot; the profile is stored with the frame
        // that follows. After that frame the request is gone and the file exists, as the test of
        // corrections and differences checks.
        Operate(Height::Save);
        job_.Frame(master);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    // A frame that reached the measurement leaves "Master Correction X" at
    // 0.0; every other output not valid is NaN.
    void ExpectNothingValid(bool measured = false) const {
        for (std::uint32_t index = 0; index < Height::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            if (measured && index == Height::CorrectionX) {
                EXPECT_EQ(Value(index), 0.0);
            } else {
                EXPECT_TRUE(std::isnan(Value(index))) << index;
            }
        }
    }

    Quorvane::testing::TestFolder root_;
    std::string previous_;
    testing::EdgeToolJob job_;
    std::shared_ptr<Height> tool_;
};

TEST_F(AdvancedHeightToolTest, NewToolHasTheFixedTreeAndNoValue) {
    std::vector<std::uint32_t> inputs;
    for (const auto& [index, parameter] : tool_->GetInputParameters()) {
        inputs.push_back(index);
    }
    // Inputs 5 and 60, the difference and correction groups, are missing here because they come
    // with the master switch.
    EXPECT_EQ(inputs, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 100, 101}));
    ASSERT_EQ(tool_->GetOutputParameters().size(), Height::OutputCount);
    // The shown name has a space before the number, unlike the label drawn in the view, such as
    // "Height3:".
    EXPECT_EQ(OutputValue(*tool_, Height::Height1 + 15).GetShowName(), "Height 16");
    EXPECT_EQ(edge::KeyOf(Input(Height::HeightPositionInput)->GetParameter(0), -1), 0);
    for (std::uint32_t index = 0; index < Height::OutputCount; ++index) {
        const auto decision = GroupOf(GroupOf(tool_->GetOutputParameters().at(index))
                                          ->GetParameter(ParameterUtility::GetDecisionParameterIndex()));
        ASSERT_TRUE(decision);
        for (const auto& limit : decision->GetParameters()) {
            EXPECT_EQ(limit.second->GetUnitFlag(), index == Height::CorrectionAngle ? "°" : "mm") << index;
        }
    }
    job_.Frame(Plateau());
    ExpectNothingValid(true);  // region count 0, no master
    // A new region from the data range X 0..30, Z -10..10: x = 15 + (-10 - 10) / 4,
    // z = -10 * 0.75 + 10 * 0.25, width = height = 30 / 2.
    Switch(Height::BaseHeightInput, true);
    const auto region = Input(Height::BaseHeightInput)->GetParameter(0);
    const double expected[4] = {10.0, -5.0, 15.0, 15.0};
    for (std::uint32_t child = 0; child < 4; ++child) {
        EXPECT_DOUBLE_EQ(RawValueOf(*edge::ChildOf(region, child)), expected[child]) << child;
    }
}

TEST_F(AdvancedHeightToolTest, PlateauHeightsAgainstTheBaseForEveryMode) {
    Switch(Height::BaseHeightInput, true);
    testing::PlaceRegionGroup(Input(Height::BaseHeightInput)->GetParameter(0), 2.0, -5.0, 6.0, 10.0);
    Regions(4);
    const auto position = Input(Height::HeightPositionInput);
    for (int mode = 0; mode < 4; ++mode) {
        // After the count at child 0, each height takes two children: its region at 1, 3, 5, 7 and
        // its mode right behind it at 2, 4, 6, 8.
        const auto k = static_cast<std::uint32_t>(2 * mode + 1);
        // X 11.95 to 12.35 leaves half a step on either side of the samples at 12.0 to 12.3, so
        // neither neighbour at Z 1 can slip in through rounding and change the minimum, median or
        // average.
        testing::PlaceRegionGroup(position->GetParameter(k), 11.95, -5.0, 0.4, 15.0);
        ASSERT_TRUE(testing::ChooseKey(position->GetParameter(k + 1), mode));
    }
    job_.Edited(*tool_);
    job_.Frame(Plateau());
    ASSERT_EQ(Valid(Height::BaseHeight), 0);
    EXPECT_DOUBLE_EQ(Value(Height::BaseHeight), 1.0);
    // Keys Max, Min, Median, Average of the list.
    const double heights[4] = {8.0, 2.0, 3.0, 4.5};
    for (std::uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(Valid(i), 0) << i;
        // The base of 1 is taken off each result for 3, 4, 6, 9: 9 - 1 = 8, 3 - 1 = 2, and for the
        // average 5.5 - 1 = 4.5. With an even count the median is the lower of the two middle
        // values, 4 and not 5, hence 3.
        EXPECT_DOUBLE_EQ(Value(i), heights[i]) << i;
    }
    for (std::uint32_t i = 4; i < Height::BaseHeight; ++i) {
        EXPECT_EQ(Valid(i), 1) << i;
    }
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

TEST_F(AdvancedHeightToolTest, BumpOnASlopeIsMeasuredSquareToTheLineThroughTheBase) {
    const double k = 0.1;
    // Each sample of the bump stands 3 above z = 0.1x + 2 when measured straight up, so the height
    // does not depend on which sample the mode picks.
    const auto profile = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kHeightPitch, kHeightPoints,
                                [k](double x) { return k * x + 2.0 + (x >= 14.0 && x < 16.0 ? 3.0 : 0.0); }));
    Switch(Height::ReferenceLineInput, true);
    testing::PlaceRegionGroup(Input(Height::ReferenceLineInput)->GetParameter(1), 2.0, -5.0, 8.0, 15.0);
    Switch(Height::BaseHeightInput, true);
    // The base lies on the same slope past the bump, so a parallel to the fitted line through the
    // base is that line itself.
    testing::PlaceRegionGroup(Input(Height::BaseHeightInput)->GetParameter(0), 20.0, -5.0, 4.0, 15.0);
    Regions(1);
    testing::PlaceRegionGroup(Input(Height::HeightPositionInput)->GetParameter(1), 14.2, -5.0, 1.5, 15.0);
    job_.Edited(*tool_);
    job_.Frame(profile);
    ASSERT_EQ(Valid(Height::BaseHeight), 0);
    ASSERT_EQ(Valid(Height::Height1), 0);
    // Measured square to the line, the 3 shrinks by the cosine of the slope: 3 / sqrt(1.01) is
    // about 2.985.
    EXPECT_NEAR(Value(Height::Height1), 3.0 / std::sqrt(1.0 + k * k), 1e-9);
    // No master: the line is not a correction.
    EXPECT_EQ(Valid(Height::CorrectionZ), 1);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

TEST_F(AdvancedHeightToolTest, TaughtMasterGivesCorrectionsAndDifferences) {
    Switch(Height::MasterInput, true);
    const auto master = Input(Height::MasterInput);
    GroupOf(master->GetParameter(3))->SetChecked(true);  // X correction
    job_.Edited(*tool_);
    // Mid height 1.55 lies between two samples of the ramp.
    testing::PlaceRegionGroup(GroupOf(master->GetParameter(3))->GetParameter(0), 9.0, -1.0, 4.0, 5.1);
    Switch(Height::ReferenceLineInput, true);
    // X 14 to 24 lies on the flat top at Z 4 for both positions of the ramp, so an X shift neither
    // tilts nor lifts the fitted line.
    testing::PlaceRegionGroup(Input(Height::ReferenceLineInput)->GetParameter(1), 14.0, -1.0, 10.0, 6.0);
    job_.Edited(*tool_);

    TeachMaster(Ramp(0.0));
    ASSERT_EQ(tool_->CurrentMasterSlot(), 0);
    ASSERT_TRUE(std::filesystem::exists(AdvancedHeightMasters::Folder() + "AdvanceHeight_0.pdat"));
    ASSERT_TRUE(tool_->Process().master_valid);
    EXPECT_FALSE(tool_->SaveRequested());

    job_.Frame(Ramp(0.5));
    ASSERT_EQ(Valid(Height::CorrectionX), 0);
    // The edge is the crossing of the mid height, -1 + 5.1 / 2 = 1.55. The master crosses it at X
    // 10 + 1.55 / 2 = 10.775, between the samples at 10.7 and 10.8, and this frame at 11.275. The
    // nearest sample would miss it by more than the 1e-9 allowed, so the tool has to interpolate.
    EXPECT_NEAR(Value(Height::CorrectionX), 0.5, 1e-9);
    ASSERT_EQ(Valid(Height::MaxDifference), 0);
    // The frame is compared after its X correction: moved back by 0.5, the ramp lies on the master
    // again. Uncorrected, the two would differ by up to 1.
    EXPECT_NEAR(Value(Height::MaxDifference), 0.0, 1e-9);

    // A tilt of 0.01 rad of the whole part reads in degrees.
    auto tilted = std::make_shared<scan::ProfileData>();
    AdvancedHeightProcess::TransProfile(*Ramp(0.0), *tilted, 0.0, 0.0, 0.01, true);
    job_.Frame(tilted);
    ASSERT_EQ(Valid(Height::CorrectionAngle), 0);
    EXPECT_NEAR(Value(Height::CorrectionAngle), 0.5729577951308232, 1e-9);

    // A defect of 0.8 at X 27 (outside the line's region) shows as the largest difference there.
    auto defect = Ramp(0.0);
    defect->profile_data_z32[270] += 0.8;
    job_.Frame(defect);
    ASSERT_EQ(Valid(Height::MaxDifference), 0);
    EXPECT_NEAR(Value(Height::MaxDifference), 0.8, 1e-9);
    EXPECT_NEAR(Value(Height::MaxDifferenceX), 27.0, 1e-9);
    // A dent of 0.8 reads as the largest absolute difference, 0.8 as well.
    auto dent = Ramp(0.0);
    dent->profile_data_z32[270] -= 0.8;
    job_.Frame(dent);
    ASSERT_EQ(Valid(Height::MaxDifference), 0);
    EXPECT_NEAR(Value(Height::MaxDifference), 0.8, 1e-9);
    EXPECT_NEAR(Value(Height::MaxDifferenceX), 27.0, 1e-9);

    // A shorter profile on the master's grid reads inside both.
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kHeightPitch, 120, [](double x) { return x; })));
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
    // A profile on another grid than the master's measures nothing.
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 2 * kHeightPitch, kHeightPoints, [](double x) { return x; })));
    // The step is 0.2 against the master's 0.1. The frame still counts as measured, so the X
    // correction is 0.0 and not NaN.
    ExpectNothingValid(true);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

TEST_F(AdvancedHeightToolTest, FramesThatMeasureNothingLeaveNoValue) {
    Switch(Height::BaseHeightInput, true);
    testing::PlaceRegionGroup(Input(Height::BaseHeightInput)->GetParameter(0), 2.0, -5.0, 6.0, 10.0);
    job_.Edited(*tool_);
    job_.Frame(Plateau());
    ASSERT_EQ(Valid(Height::BaseHeight), 0);
    ASSERT_NE(tool_->ProvideProfile("Aligned"), nullptr);

    // A frame without a profile clears the outputs and the aligned profile, yet the tool still
    // counts its profile as available. Drawing depends on that flag: with it, the base height can
    // still show its last line.
    job_.Frame(nullptr);
    ExpectNothingValid();
    EXPECT_TRUE(tool_->ProfileAvailable());
    EXPECT_EQ(tool_->ProvideProfile("Aligned"), nullptr);

    // Two profiles in one group are not measured, but that is no error: Vek still returns
    // kStatusOk.
    Tool::ProfileGroup two{true, {Plateau(), Plateau()}};
    tools::testing::RunFrame(job_.job, two);
    ExpectNothingValid();
    EXPECT_EQ(tool_->Vek(two, Tool::ProfileGroup()), kStatusOk);

    auto scattered = Plateau();
    scattered->uniform_sampling = false;
    // Uneven sampling is refused with a status of its own and, unlike an empty frame, also drops
    // the available flag.
    EXPECT_EQ(tool_->Vek(Tool::ProfileGroup{true, {scattered}}, Tool::ProfileGroup()), kStatusNotUniform);
    ExpectNothingValid();
    EXPECT_FALSE(tool_->ProfileAvailable());
}

TEST_F(AdvancedHeightToolTest, FailedAnchoringMeasuresNothingAndKeepsTheLastMeasurement) {
    Switch(Height::BaseHeightInput, true);
    testing::PlaceRegionGroup(Input(Height::BaseHeightInput)->GetParameter(0), 2.0, -5.0, 6.0, 10.0);
    job_.Edited(*tool_);
    const auto producer = testing::AnchorXToNewProducer(job_, *tool_);
    // The first frame gives the producer its value and the second lets the height tool anchor to
    // it, so a single frame would not do.
    job_.Frame(Plateau());  // the producer measures after the height tool
    job_.Frame(Plateau());
    ASSERT_EQ(Valid(Height::BaseHeight), 0);
    ASSERT_TRUE(tool_->ProfileAvailable());

    // A frame whose anchor source has no value.
    const auto unanchoredFrame = [this, &producer] {
        // The steps of a frame are called one by one here, because the test needs the status that
        // Vek returns. The producer does not run in between, so its lost value stays lost.
        testing::LoseValue(*producer);
        tool_->PreVek();
        EXPECT_EQ(tool_->Vek(Tool::ProfileGroup{true, {Plateau()}}, Tool::ProfileGroup()),
                  kStatusAnchoringFailed);
        tool_->PostVek();
    };
    unanchoredFrame();
    ExpectNothingValid();  // output 17 too: nothing reached the measurement
    // The flag comes from the last frame that did anchor; a failed anchoring leaves it as it was.
    EXPECT_TRUE(tool_->ProfileAvailable());
    // A pending save waits for a frame whose anchoring holds.
    Switch(Height::MasterInput, true);
    Operate(Height::Save);
    ASSERT_TRUE(tool_->SaveRequested());
    unanchoredFrame();
    EXPECT_TRUE(tool_->SaveRequested());
}

TEST_F(AdvancedHeightToolTest, ParameterTreeFollowsTheSwitchesAndCounts) {
    Regions(3);
    // Draggers of the height regions start at 18 and go up by two, like the children of the
    // regions: 18, 20 and 22 for three heights.
    EXPECT_TRUE(tool_->IsRectDraggerExisted(22));
    Regions(1);
    const auto position = Input(Height::HeightPositionInput);
    // Children 3 to 6 are the region and mode of the second and third height. Lowering the count
    // removes them from the group.
    for (std::uint32_t child = 3; child <= 6; ++child) {
        EXPECT_FALSE(position->IsParameterIndexExisted(child)) << child;
    }
    EXPECT_TRUE(position->IsParameterIndexExisted(1));
    EXPECT_TRUE(position->IsParameterIndexExisted(2));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(18));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(20));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(22));

    Switch(Height::ReferenceLineInput, true);
    // Child 0 is the number of lines. With 2, a second region joins at child 2 together with its
    // dragger, and going back to 1 takes both away.
    ASSERT_TRUE(testing::ChooseKey(Input(Height::ReferenceLineInput)->GetParameter(0), 2));
    job_.Edited(*tool_);
    EXPECT_TRUE(tool_->IsRectDraggerExisted(Height::Line2Dragger));
    ASSERT_TRUE(testing::ChooseKey(Input(Height::ReferenceLineInput)->GetParameter(0), 1));
    job_.Edited(*tool_);
    EXPECT_FALSE(Input(Height::ReferenceLineInput)->IsParameterIndexExisted(2));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(Height::Line2Dragger));

    Switch(Height::MasterInput, true);
    const auto master = Input(Height::MasterInput);
    const auto file = std::dynamic_pointer_cast<ListParameter>(master->GetParameter(0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetListCount(), 1u);
    EXPECT_EQ(edge::KeyOf(file, 0), -1);
    const auto operation = std::dynamic_pointer_cast<ListParameter>(master->GetParameter(1));
    EXPECT_EQ(operation->GetListCount(), 2u);  // Normal and Save
    EXPECT_TRUE(master->IsParameterIndexExisted(2));
    EXPECT_FALSE(GroupOf(master->GetParameter(3))->IsChecked());
    EXPECT_TRUE(Input(Height::DifferenceInput));
    EXPECT_TRUE(Input(Height::CorrectionInput));

    // Delete without a current master touches nothing.
    std::ofstream(AdvancedHeightMasters::Folder() + "Other_4.pdat") << "{}";
    // Delete is not on offer without a master, so it is added by hand to make the choice possible.
    // Other_4.pdat would count as slot 4 and has to survive.
    operation->AddListValue(Height::Delete, "Delete", "Delete");
    Operate(Height::Delete);
    EXPECT_TRUE(std::filesystem::exists(AdvancedHeightMasters::Folder() + "Other_4.pdat"));
    EXPECT_EQ(tool_->CurrentMasterSlot(), -1);

    // The difference and correction inputs go with the master, while their share inputs stay. The
    // group held in master is emptied in place, so the pointer taken earlier still shows the
    // result.
    Switch(Height::MasterInput, false);
    EXPECT_FALSE(tool_->GetInputParameterByIndex(Height::DifferenceInput));
    EXPECT_FALSE(tool_->GetInputParameterByIndex(Height::CorrectionInput));
    EXPECT_TRUE(tool_->GetInputParameterByIndex(Height::DifferenceShareInput));
    EXPECT_TRUE(tool_->GetInputParameterByIndex(Height::CorrectionShareInput));
    EXPECT_TRUE(master->GetParameters().empty());
}

TEST_F(AdvancedHeightToolTest, SaveTakesTheLowestFreeSlotAndDeleteFallsBack) {
    Switch(Height::MasterInput, true);
    TeachMaster(Plateau());
    TeachMaster(Plateau());
    TeachMaster(Plateau());
    ASSERT_EQ(tool_->CurrentMasterSlot(), 2);
    ASSERT_TRUE(testing::ChooseKey(Input(Height::MasterInput)->GetParameter(0), 1));
    job_.Edited(*tool_);
    Operate(Height::Delete);
    EXPECT_FALSE(std::filesystem::exists(AdvancedHeightMasters::Folder() + "AdvanceHeight_1.pdat"));
    EXPECT_EQ(tool_->CurrentMasterSlot(), 2);  // the highest one left

    job_.Frame(Plateau());
    Operate(Height::Save);
    // The slot is taken as soon as Save is chosen, before a frame delivers the profile: 1 is the
    // gap between 0 and 2. The list shows it at once and so counts three again.
    EXPECT_EQ(tool_->CurrentMasterSlot(), 1);
    EXPECT_TRUE(tool_->SaveRequested());
    const auto file = std::dynamic_pointer_cast<ListParameter>(Input(Height::MasterInput)->GetParameter(0));
    EXPECT_EQ(file->GetListCount(), 3u);
    EXPECT_EQ(edge::KeyOf(file, -2), 1);
    // A second save while the first is pending names no slot.
    Operate(Height::Save);
    EXPECT_EQ(tool_->CurrentMasterSlot(), 1);
    EXPECT_EQ(file->GetListCount(), 3u);
}

// A restored tool has made no profile group yet: its first update with the
// master on puts fresh, unchecked groups under inputs 5 and 60.
TEST_F(AdvancedHeightToolTest, StoredToolGetsFreshProfileGroups) {
    Switch(Height::MasterInput, true);
    Input(Height::DifferenceInput)->SetChecked(true);
    Input(Height::CorrectionInput)->SetChecked(true);
    job_.Edited(*tool_);
    const auto display = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        Input(Height::DifferenceInput)->GetParameter(0));
    ASSERT_TRUE(display);
    display->Value() = true;
    job_.Edited(*tool_);
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));

    // Built from the same tool GUID but with a run-time GUID of its own. It is not part of the
    // job, so the two update calls below are made by hand in place of Edited.
    auto loaded = std::make_shared<Height>(kAdvancedHeightGuid, utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    loaded->CacheParamers();
    loaded->UpdateParams();
    // Both groups were stored checked, and the difference group had a child; neither state may
    // show up in the restored tool.
    for (const auto input : {Height::DifferenceInput, Height::CorrectionInput}) {
        const auto group = GroupOf(loaded->GetInputParameterByIndex(input));
        ASSERT_TRUE(group) << input;
        EXPECT_TRUE(group->IsCheckable()) << input;
        EXPECT_FALSE(group->IsChecked()) << input;
        EXPECT_FALSE(group->IsParameterIndexExisted(0)) << input;
    }
    // Checked again, the group takes its child with the next update.
    GroupOf(loaded->GetInputParameterByIndex(Height::DifferenceInput))->SetChecked(true);
    loaded->CacheParamers();
    loaded->UpdateParams();
    EXPECT_TRUE(
        GroupOf(loaded->GetInputParameterByIndex(Height::DifferenceInput))->IsParameterIndexExisted(0));
    EXPECT_TRUE(loaded->GetInputParameterByIndex(Height::DifferenceShareInput)->IsActive());
}

// A master file that cannot be read stays listed without a profile, and the
// master loaded before stays in use.
TEST_F(AdvancedHeightToolTest, UnreadableMasterLeavesTheLoadedOne) {
    Switch(Height::MasterInput, true);
    TeachMaster(Plateau());
    ASSERT_EQ(tool_->CurrentMasterSlot(), 0);
    ASSERT_TRUE(tool_->Process().master_valid);
    std::ofstream(AdvancedHeightMasters::Folder() + "AdvanceHeight_1.pdat") << "not a master";
    // The file was written past the table. Emptying the table makes the next edit read the folder
    // again, and that is what lists key 1 for the choice below.
    AdvancedHeightMasters::Forget();
    job_.Edited(*tool_);
    ASSERT_TRUE(testing::ChooseKey(Input(Height::MasterInput)->GetParameter(0), 1));
    job_.Edited(*tool_);
    EXPECT_EQ(tool_->CurrentMasterSlot(), 1);
    ASSERT_NE(AdvancedHeightMasters::Get(1), nullptr);
    EXPECT_EQ(AdvancedHeightMasters::Get(1)->name, "AdvanceHeight_1.pdat");
    EXPECT_FALSE(AdvancedHeightMasters::Get(1)->profile);
    // The profile still in use is the plateau from slot 0, as its 300 points show, although the
    // current slot is now 1.
    EXPECT_TRUE(tool_->Process().master_valid);
    EXPECT_EQ(tool_->Process().master_profile.profile_data_z32.size(), kHeightPoints);
}

// Switching the master off clears its group and nothing else of it: the
// edge dragger stays where X correction put it.
TEST_F(AdvancedHeightToolTest, MasterOffKeepsTheEdgeDragger) {
    Switch(Height::MasterInput, true);
    GroupOf(Input(Height::MasterInput)->GetParameter(3))->SetChecked(true);
    job_.Edited(*tool_);
    ASSERT_TRUE(tool_->IsRectDraggerExisted(Height::EdgeDragger));
    Switch(Height::MasterInput, false);
    EXPECT_TRUE(Input(Height::MasterInput)->GetParameters().empty());
    EXPECT_TRUE(tool_->IsRectDraggerExisted(Height::EdgeDragger));
    EXPECT_FALSE(tool_->Process().master_valid);
}

TEST_F(AdvancedHeightToolTest, ShownHeightDrawsItsMarkerAndLabel) {
    Regions(3);
    testing::PlaceRegionGroup(Input(Height::HeightPositionInput)->GetParameter(5), 11.95, -5.0, 0.4, 15.0);
    job_.Edited(*tool_);
    OutputValue(*tool_, Height::Height1).SetActive(false);
    OutputValue(*tool_, Height::Height1 + 2).SetActive(true);
    OutputValue(*tool_, Height::MaxDifference).SetPin(true);
    job_.Edited(*tool_);
    job_.Frame(Plateau());
    ASSERT_EQ(Valid(Height::Height1 + 2), 0);

    const auto live = testing::DrawnBatch(*tool_);
    ASSERT_EQ(live->GetPrimitives().size(), 2u);
    EXPECT_EQ(live->GetPrimitives()[0]->GetType(), primitive::Primitive::CircleMaker);
    const auto label =
        std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(live->GetPrimitives()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->value_tag, "Height3:");
    // With neither a base height nor a reference line, the height is the Z of the point itself: 9,
    // the top of the plateau. That is also why the marker has no line or foot beside it.
    EXPECT_DOUBLE_EQ(label->float_value, 9.0);
    for (const auto& item : live->GetPrimitives()) {
        EXPECT_EQ(item->GetTarget(), 2);
        EXPECT_EQ(item->GetTargetRunTimeGuid(), OutputValue(*tool_, Height::Height1 + 2).GetRunTimeGuid());
    }

    // Pinned only: the label of an output without value, qualification 2.
    const auto pinned = testing::DrawnBatch(*tool_, true);
    // No master is on, so the maximum difference has no value and no marker, yet its label is
    // still drawn, with NaN.
    ASSERT_EQ(pinned->GetPrimitives().size(), 1u);
    const auto pinnedLabel =
        std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(pinned->GetPrimitives()[0]);
    ASSERT_TRUE(pinnedLabel);
    EXPECT_EQ(pinnedLabel->value_tag, "MaxHeightDifference:");
    EXPECT_EQ(pinnedLabel->qualitifiled, 2);
    EXPECT_TRUE(std::isnan(pinnedLabel->float_value));
}

TEST_F(AdvancedHeightToolTest, EmptyFrameKeepsTheLastLineButNoMarkers) {
    Switch(Height::ReferenceLineInput, true);
    testing::PlaceRegionGroup(Input(Height::ReferenceLineInput)->GetParameter(1), 2.0, -5.0, 6.0, 10.0);
    Switch(Height::BaseHeightInput, true);
    testing::PlaceRegionGroup(Input(Height::BaseHeightInput)->GetParameter(0), 2.0, -5.0, 6.0, 10.0);
    OutputValue(*tool_, Height::Height1).SetActive(false);
    OutputValue(*tool_, Height::BaseHeight).SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(Plateau());
    ASSERT_EQ(Valid(Height::BaseHeight), 0);
    // Draws afresh on each call, so the same lambda serves before and after the empty frame. The
    // order of the kinds counts as well.
    auto types = [this] {
        std::vector<int> kinds;
        const auto batch = testing::DrawnBatch(*tool_);
        for (const auto& item : batch->GetPrimitives()) {
            kinds.push_back(item->GetType());
        }
        return kinds;
    };
    const int label = primitive::Primitive::FloatValueWithChecked;
    EXPECT_EQ(types(),
              (std::vector<int>{primitive::Primitive::CircleMaker, primitive::Primitive::Line, label}));

    job_.Frame(nullptr);
    // No value: the last line and the label, no marker.
    EXPECT_EQ(types(), (std::vector<int>{primitive::Primitive::Line, label}));
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

// The steep bump's peak (X 15, Z 14) stands 4 / sqrt(5) off the line
// z = 2x - 20 fitted left of it; its foot on the line is (16.6, 13.2).
// Shown, Height 3 draws its point, the line across the X range (also at
// slope 2) and the way to the foot, then its label; pinned and not shown,
// the same goes into the pinned batch only.
TEST_F(AdvancedHeightToolTest, GoldenBatchesOfAShownAndAPinnedHeight) {
    Switch(Height::ReferenceLineInput, true);
    testing::PlaceRegionGroup(Input(Height::ReferenceLineInput)->GetParameter(1), 2.0, -30.0, 8.0, 40.0);
    Regions(3);
    // The maximum goes by distance from the line and not by Z: the sample at X 15.7 has Z 14.4,
    // above the peak's 14, but stands 3 over the line where the peak stands 4.
    testing::PlaceRegionGroup(Input(Height::HeightPositionInput)->GetParameter(5), 14.25, -10.0, 1.5, 30.0);
    OutputValue(*tool_, Height::Height1).SetActive(false);
    OutputValue(*tool_, Height::Height1 + 2).SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(SteepBump());
    ASSERT_EQ(Valid(Height::Height1 + 2), 0);
    // No base height is set, so the height counts from the line, and the drawing works out the
    // foot itself instead of using a stored one.
    ASSERT_EQ(Valid(Height::BaseHeight), 1);
    const std::string guid = OutputValue(*tool_, Height::Height1 + 2).GetRunTimeGuid();
    const auto golden = [](bool pin) {
        const std::string bound = std::string(R"("target": 2, "target_run_time_guid": "output", "pin": )") +
                                  (pin ? "true" : "false");
        return "[{" + bound +
               R"(, "type": 12, "position": [15.0, 14.0], "outline_color": [1, 1, 0, 1], "marker_size": 3,
                    "fill_alpha": 1.0},
                  {)" +
               bound +
               R"(, "type": 1, "start_point": [0.0, -20.0], "end_point": [30.0, 40.0], "color": [0, 1, 1, 1],
                    "line_width": 1},
                  {)" +
               bound +
               R"(, "type": 1, "start_point": [15.0, 14.0], "end_point": [16.6, 13.2], "color": [1, 1, 0, 1],
                    "line_width": 1},
                  {)" +
               bound +
               R"(, "type": 28, "value_tag": "Height3:", "float_value": 1.7888543819998317, "qualitifiled": 0,
                    "text_center_position": [15.0, 0.0]}])";
    };
    ExpectGoldenBatch(*testing::DrawnBatch(*tool_), golden(false), guid);
    EXPECT_TRUE(testing::DrawnBatch(*tool_, true)->GetPrimitives().empty());

    OutputValue(*tool_, Height::Height1 + 2).SetActive(false);
    OutputValue(*tool_, Height::Height1 + 2).SetPin(true);
    job_.Edited(*tool_);
    job_.Frame(SteepBump());
    EXPECT_TRUE(testing::DrawnBatch(*tool_)->GetPrimitives().empty());
    ExpectGoldenBatch(*testing::DrawnBatch(*tool_, true), golden(true), guid);
}

TEST_F(AdvancedHeightToolTest, DisplayEdgeCases) {
    const int marker = primitive::Primitive::CircleMaker;
    const int line = primitive::Primitive::Line;
    const int label = primitive::Primitive::FloatValueWithChecked;
    // prepare runs after the case's tool has been added and its outputs set. The lambdas capture
    // this rather than the tool, so they reach whatever tool_ holds when they are called.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> shown;
        std::function<void()> prepare;
        std::vector<int> kinds;
    };
    const auto steepLine = [this] {
        Switch(Height::ReferenceLineInput, true);
        testing::PlaceRegionGroup(Input(Height::ReferenceLineInput)->GetParameter(1), 2.0, -30.0, 8.0, 40.0);
        job_.Frame(SteepBump());
    };
    const Case cases[] = {
        {"no output shown", {}, [this] { job_.Frame(Plateau()); }, {}},
        // Without a result the label reads 0.0 at qualification 2; the
        // x correction is off, so no edge line.
        {"master correction X without value",
         {Height::CorrectionX},
         [this] { job_.Frame(Plateau()); },
         {label}},
        // Slope 2: across the Z range, no markers without a master.
        {"master correction Z on a steep line", {Height::CorrectionZ}, steepLine, {line, label}},
        {"max difference position X with a difference",
         {Height::MaxDifferenceX},
         [this] {
             // This is the one case that fills the static master table, and it runs last, so the
             // cases before it meet an empty one.
             Switch(Height::MasterInput, true);
             TeachMaster(Plateau());
             auto defect = Plateau();
             // Index 200 is X 20, on the flat part away from the four tops. The output shown is a
             // position, but the marker sits on the point of the difference.
             defect->profile_data_z32[200] += 0.8;
             job_.Frame(defect);
         },
         {marker, label}},
    };
    for (const Case& item : cases) {
        // A fresh tool for every case.
        job_.job.RemoveTool(tool_);
        tool_ = job_.Add<Height>(kAdvancedHeightGuid);
        // All outputs are turned off first, so the defaults of a new tool cannot add primitives to
        // a case that does not ask for them.
        for (std::uint32_t index = 0; index < Height::OutputCount; ++index) {
            OutputValue(*tool_, index).SetActive(false);
        }
        for (const std::uint32_t index : item.shown) {
            OutputValue(*tool_, index).SetActive(true);
        }
        job_.Edited(*tool_);
        item.prepare();
        const auto live = testing::DrawnBatch(*tool_);
        std::vector<int> kinds;
        for (const auto& primitive : live->GetPrimitives()) {
            kinds.push_back(primitive->GetType());
        }
        EXPECT_EQ(kinds, item.kinds) << item.what;
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_)) << item.what;
        // The table compares kinds alone; these branches add the numbers for three of the cases.
        // They recognise a case by its list of shown outputs, so a changed list needs a change
        // here too.
        if (item.shown == std::vector<std::uint32_t>{Height::CorrectionX}) {
            const auto text =
                std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(live->GetPrimitives().back());
            ASSERT_TRUE(text);
            EXPECT_EQ(text->float_value, 0.0);
            EXPECT_EQ(text->qualitifiled, 2);
        } else if (item.shown == std::vector<std::uint32_t>{Height::CorrectionZ}) {
            const auto steep =
                std::dynamic_pointer_cast<primitive::LinePrimitive>(live->GetPrimitives().front());
            ASSERT_TRUE(steep);
            // z = 2x - 20 from Z -10 to Z 10 of the data range.
            EXPECT_NEAR(steep->start_point[0], 5.0, 1e-9);
            EXPECT_NEAR(steep->start_point[1], -10.0, 1e-9);
            EXPECT_NEAR(steep->end_point[0], 15.0, 1e-9);
            EXPECT_NEAR(steep->end_point[1], 10.0, 1e-9);
        } else if (item.shown == std::vector<std::uint32_t>{Height::MaxDifferenceX}) {
            const auto point =
                std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(live->GetPrimitives().front());
            ASSERT_TRUE(point);
            EXPECT_NEAR(point->position[0], 20.0, 1e-9);
        }
    }

    // The drawing switch off: nothing drawn, false returned.
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    EXPECT_FALSE(tool_->UpdatePrimitiveBatch(batch));
    EXPECT_FALSE(tool_->UpdatePinPrimitiveBatch(batch));
    EXPECT_TRUE(batch->GetPrimitives().empty());
}

TEST_F(AdvancedHeightToolTest, DeletingTheLastMasterLeavesNone) {
    Switch(Height::MasterInput, true);
    TeachMaster(Plateau());
    TeachMaster(Plateau());
    TeachMaster(Plateau());
    ASSERT_TRUE(testing::ChooseKey(Input(Height::MasterInput)->GetParameter(0), 1));
    job_.Edited(*tool_);
    Operate(Height::Delete);  // slots 0 and 2 left, 2 current
    ASSERT_EQ(tool_->CurrentMasterSlot(), 2);
    // Slot 2 was the current one, so the tool falls back to slot 0 and loads it, which keeps
    // master_valid true.
    Operate(Height::Delete);
    EXPECT_EQ(tool_->CurrentMasterSlot(), 0);
    EXPECT_TRUE(tool_->Process().master_valid);
    // With the last master gone there is nothing to fall back to: the slot becomes -1, and the
    // list returns to its single entry.
    Operate(Height::Delete);
    EXPECT_EQ(tool_->CurrentMasterSlot(), -1);
    EXPECT_FALSE(tool_->Process().master_valid);
    const auto file = std::dynamic_pointer_cast<ListParameter>(Input(Height::MasterInput)->GetParameter(0));
    ASSERT_EQ(file->GetListCount(), 1u);
    EXPECT_EQ(edge::KeyOf(file, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(AdvancedHeightMasters::Folder() + "AdvanceHeight_0.pdat"));
    // Without a master nothing is corrected or compared.
    job_.Frame(Plateau());
    EXPECT_EQ(Valid(Height::MaxDifference), 1);
    EXPECT_TRUE(std::isnan(Value(Height::MaxDifference)));
}

// The number after the first "_" names the slot, whatever stands before it.
TEST(AdvancedHeightMasters, TheNumberAfterTheFirstUnderscoreFillsSlots) {
    // -1 stands for no slot. 99 is still accepted and 120 is not, a leading zero does not matter,
    // and letters in place of the number count as 0, whereas nothing between underscore and
    // extension gives no slot. A .json file is refused even with a good number.
    const std::pair<const char*, int> cases[] = {{"AdvanceHeight_0.pdat", 0},
                                                 {"AdvanceHeight_3.pdat", 3},
                                                 {"AdvanceHeight_99.pdat", 99},
                                                 {"AdvanceHeight_120.pdat", -1},
                                                 {"AdvanceHeight_abc.pdat", 0},
                                                 {"AdvanceHeight_.pdat", -1},
                                                 {"AdvanceHeight_07.pdat", 7},
                                                 {"AdvanceHeight_-1.pdat", -1},
                                                 {"Other_4.pdat", 4},
                                                 {"x_.pdat", -1},
                                                 {"notes.pdat", -1},
                                                 {"AdvanceHeight_4.json", -1}};
    for (const auto& [name, slot] : cases) {
        EXPECT_EQ(AdvancedHeightMasters::SlotOfFileName(name).value_or(-1), slot) << name;
    }
}

// For tests that work on the master files directly, without a tool or a job. SetUp therefore scans
// the folder itself after emptying the table.
class AdvancedHeightMasterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = utility::filesystem::GetWorkingDirectory();
        utility::filesystem::SetWorkingDirectory(root_.Path());
        AdvancedHeightMasters::Forget();
        AdvancedHeightMasters::Scan();
    }
    void TearDown() override {
        AdvancedHeightMasters::Forget();
        utility::filesystem::SetWorkingDirectory(previous_);
    }
    void Put(const std::string& name, const std::string& text) const {
        // The stream is a temporary and closes at the end of this statement, so the text is
        // written out before the test goes on to read it.
        std::ofstream(AdvancedHeightMasters::Folder() + name) << text;
    }

    Quorvane::testing::TestFolder root_;
    std::string previous_;
};

TEST_F(AdvancedHeightMasterFileTest, SavedMasterReadsBackBitForBit) {
    scan::ProfileData master =
        testing::UniformProfile(-3.3, 0.1, 50, [](double x) { return std::sin(x) / 3.0; });
    // The values set here are hard to carry through text: 0.1 + 0.2 is not exactly 0.3, a third
    // has no finite binary form, and x_end is the largest double. Too few digits would change
    // them, and rounding x_end upward would leave the range.
    master.profile_data_z32[7] = 1e9;
    master.alignment_shift_x = 0.1 + 0.2;
    master.alignment_shift_z = -1.0 / 3.0;
    master.x_end = 1.7976931348623157e308;
    const auto slot = AdvancedHeightMasters::Reserve();
    ASSERT_EQ(slot.value_or(-1), 0);
    ASSERT_TRUE(AdvancedHeightMasters::Write(*slot, master));

    AdvancedHeightMasters::Forget();
    AdvancedHeightMasters::Scan();  // a fresh process finds it in the folder
    ASSERT_TRUE(AdvancedHeightMasters::Load(0));
    const auto& read = *AdvancedHeightMasters::Get(0)->profile;
    // The sizes must agree first, because memcmp reads as many bytes from both arrays as the
    // master has. It compares bits, so even 0.0 and -0.0 would be told apart.
    ASSERT_EQ(read.profile_data_x32.size(), master.profile_data_x32.size());
    EXPECT_EQ(0, std::memcmp(read.profile_data_x32.data(), master.profile_data_x32.data(),
                             master.profile_data_x32.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(read.profile_data_z32.data(), master.profile_data_z32.data(),
                             master.profile_data_z32.size() * sizeof(double)));
    EXPECT_EQ(read.resolution, master.resolution);
    EXPECT_EQ(read.x_begin, master.x_begin);
    EXPECT_EQ(read.x_end, master.x_end);
    EXPECT_EQ(read.alignment_shift_x, master.alignment_shift_x);
    EXPECT_EQ(read.alignment_shift_z, master.alignment_shift_z);
    EXPECT_TRUE(read.uniform_sampling);
}

TEST_F(AdvancedHeightMasterFileTest, MalformedFilesAreNoMaster) {
    // Shared ending, so that a case using it differs from the good text in one field. The good
    // text is read with the key spelled niform_sample, so keep it letter for letter.
    const std::string tail = R"("order":true,"niform_sample":true,"x_sample_begin":0,"x_sample_end":0.3})";
    const std::string good =
        R"({"x_profile_data":[0,0.1,0.2],"z_profile_data":[1,2,3],"resolution":0.1,)" + tail;
    // The good text is read first: it shows that a refusal further down is due to the changed part
    // and not to the common one. It also names no shifts, which then read as 0.
    Put("good.pdat", good);
    const auto read = ReadProfileFile("good.pdat");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->alignment_shift_x, 0.0);
    EXPECT_EQ(read->alignment_shift_z, 0.0);
    // In turn: arrays of different length, text among the numbers, a resolution of zero, below
    // zero and too large for a double, a null sample, a single point without x_sample_end, a
    // missing closing brace, an array in place of the object, and an empty file.
    const std::string cases[] = {
        R"({"x_profile_data":[0,0.1],"z_profile_data":[1,2,3],"resolution":0.1,)" + tail,
        R"({"x_profile_data":[0,"a",0.2],"z_profile_data":[1,2,3],"resolution":0.1,)" + tail,
        R"({"x_profile_data":[0,0.1,0.2],"z_profile_data":[1,2,3],"resolution":0,)" + tail,
        R"({"x_profile_data":[0,0.1,0.2],"z_profile_data":[1,2,3],"resolution":-0.1,)" + tail,
        R"({"x_profile_data":[0,0.1,0.2],"z_profile_data":[1,2,3],"resolution":1e999,)" + tail,
        R"({"x_profile_data":[0,0.1,0.2],"z_profile_data":[1,2,null],"resolution":0.1,)" + tail,
        R"({"x_profile_data":[0],"z_profile_data":[1],"resolution":0.1,"order":true,"niform_sample":true,"x_sample_begin":0})",
        good.substr(0, good.size() - 1),
        "[]",
        ""};
    int index = 0;
    for (const auto& text : cases) {
        // Each case gets a file name of its own, so a result cannot come from the file of the case
        // before.
        const std::string name = "bad" + std::to_string(index++) + ".pdat";
        Put(name, text);
        EXPECT_FALSE(ReadProfileFile(name)) << text;
    }
    EXPECT_FALSE(ReadProfileFile("missing.pdat"));
}

}  // namespace
}  // namespace Quorvane::tools
