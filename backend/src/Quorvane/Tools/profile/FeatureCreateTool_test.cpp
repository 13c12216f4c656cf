/*
 * Runs the feature creation tool inside a small test job and checks its inputs, outputs, own
 * features and drawn primitives against numbers worked out by hand. A source tool publishes
 * features whose values the test sets directly, and the fixture puts both tools into one job. A
 * typical test sets the mode, chooses source features by run-time guid, runs the confluence so
 * that the choices are wired, and then runs a frame. The order matters: a mode change rebuilds the
 * slots, so choices for slots of a new kind are made after it. The display tests add a drawing
 * step on top of the same fixture.
 */
#include "Quorvane/Tools/profile/FeatureCreateTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <json/json.h>
#include <cmath>
#include <vector>

namespace Quorvane::tools {
namespace {

using testing::RawValueOf;
using testing::RunConfluence;
using testing::RunFrame;
using testing::TestJobScope;
namespace fc = feature_creation;

constexpr const char* kCreateGuid = "42C9269F-807E-4EA4-8431-E9917B8E197D";

// Publishes points, lines and a circle with values the test sets.
class SourceTool : public CommonProfileTool {
public:
    SourceTool()
        : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {
        SetName("source");
    }
    // The position in the types array becomes the key of the feature, so this order and the P1 to
    // C enum below must stay in step: 0 to 2 are points, 3 and 4 are lines, 5 is the circle.
    void InitTool() override {
        CommonProfileTool::InitTool();
        const Feature::FeatureType types[] = {PointFeature::kFeatureType, PointFeature::kFeatureType,
                                              PointFeature::kFeatureType, LineFeature::kFeatureType,
                                              LineFeature::kFeatureType,  CircleFeature::kFeatureType};
        for (std::uint32_t index = 0; index < std::size(types); ++index) {
            auto feature = FeatureFactory::CreateFeatureFromType(types[index]);
            feature->InitFeature();
            feature->SetActive(true);
            GetOutputFeatures()[index] = feature;
        }
    }
    // Computes nothing, so the numbers a test has set are still there when the whole job runs a
    // frame.
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }

    enum : std::uint32_t { P1, P2, P3, L1, L2, C };
    // The guid is the key by which a feature is chosen in a slot list of the tool under test.
    const std::string& Guid(std::uint32_t index) const {
        return GetOutputFeatures().at(index)->GetRunTimeGuid();
    }
    // Writes the raw number and the state apart from each other: valid 0 means measured and 1
    // means not measured, so a test can leave a plausible number in a value that must not be used.
    void SetValue(std::uint32_t feature, std::uint32_t value, double number, std::uint8_t valid = 0) {
        auto parameter = GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(value);
        RawValueOf(*parameter) = number;
        parameter->SetValid(valid);
    }
    void SetPoint(std::uint32_t feature, double x, double z) {
        SetValue(feature, 0, x);
        SetValue(feature, 1, z);
    }
    // Value 0 of a line is the flag for having a slope, 1 is k and 2 is b in z = k x + b. The flag
    // is set to true on each call, so a test that wants a line without slope must clear it
    // afterwards.
    void SetLine(std::uint32_t feature, double k, double b) {
        std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
            GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(0))
            ->Value() = true;
        SetValue(feature, 1, k);
        SetValue(feature, 2, b);
    }
    void SetCircle(double cx, double cz, double r) {
        SetValue(C, 0, cx);
        SetValue(C, 1, cz);
        SetValue(C, 2, r);
    }
};

class FeatureCreateToolTest : public ::testing::Test {
protected:
    // Gives every test the same starting state: the default mode, no references chosen and the
    // tool's own features still inactive.
    void SetUp() override {
        auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
        // X runs from -10 to 10 and Z from 0 to 20, which puts the centre of the range at (0, 10).
        // Placeholders, lines without slope and the ends of drawn lines in the tests below all
        // depend on these four numbers.
        dimension[0] = -10, dimension[1] = 10, dimension[2] = 0, dimension[3] = 20;
        source_ = std::make_shared<SourceTool>();
        source_->InitTool();
        source_->CacheParamers();
        job_.AppendTool(source_);
        source_->UpdateParams();
        tool_ = std::make_shared<FeatureCreateTool>(kCreateGuid, utility::UUID::GenerateUUID());
        tool_->InitTool();
        tool_->CacheParamers();
        job_.AppendTool(tool_);
        tool_->UpdateParams();
        // P2 lies to the right of and above P1. The lines z = x and z = -x + 4 cross at (2, 2),
        // and the circle has radius 1 about the origin.
        source_->SetPoint(SourceTool::P1, 0, 0);
        source_->SetPoint(SourceTool::P2, 2, 1);
        source_->SetPoint(SourceTool::P3, 1, 4);
        source_->SetLine(SourceTool::L1, 1, 0);
        source_->SetLine(SourceTool::L2, -1, 4);
        source_->SetCircle(0, 0, 1);
    }

    // Gives null when the parameter at the index is of another type, so callers pass only the
    // indexes of slots that the current mode has.
    std::shared_ptr<parameter::StringListOneActiveValueParameter> List(std::uint32_t index) const {
        return std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            tool_->GetInputParameterByIndex(index));
    }
    // Input 1 holds the mode. The edit that follows makes the tool rebuild its slots, so a list
    // pointer fetched before this call may no longer be the one in use.
    void SetMode(int mode) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            tool_->GetInputParameterByIndex(1))
            ->ActiveListItemByKey(mode);
        Edit();
    }
    // Hands changed inputs to the tool in the same order as the set-up: first cache the
    // parameters, then update.
    void Edit() {
        tool_->CacheParamers();
        tool_->UpdateParams();
    }
    // Chooses features for the slots in order, then wires the job.
    void Choose(std::initializer_list<std::uint32_t> features) {
        // Slots are numbered upwards from this index, so the first feature goes to input 100, the
        // second to 101 and the third to 102.
        std::uint32_t input = FeatureCreateTool::g_first_feature_ref_input_param_index_;
        // This first run fills the lists with the features on offer; before it, a new slot has no
        // entry for the guid to match. The second run, after the choices, connects the slots to
        // the chosen values.
        RunConfluence(job_);
        for (std::uint32_t feature : features) {
            // A failed assertion here leaves only this helper, and the calling test goes on.
            ASSERT_TRUE(List(input++)->ActiveListItemByKey(source_->Guid(feature)));
        }
        RunConfluence(job_);
    }
    // Runs the three steps of this tool alone and drops the status that Vek returns. The source
    // and any anchor are not run, so a test that depends on them runs them itself or uses RunFrame
    // for the whole job.
    void Frame() {
        tool_->PreVek();
        tool_->Vek({}, {});
        tool_->PostVek();
    }
    // Outputs follow the order of the geometry results: 0 is X, 1 is a constant zero, 2 is Z, and
    // 3 to 5 are the angles about X, Y and Z.
    parameter::Parameter& Output(std::uint32_t index) const {
        return *ParameterUtility::GetOutputValueParameter(tool_->GetOutputParameters().at(index));
    }
    // Reads a value of a feature the tool itself creates, as opposed to one of its outputs.
    parameter::Parameter& OwnValue(std::uint32_t feature, std::uint32_t index) const {
        return *tool_->GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(index);
    }
    std::vector<std::uint32_t> InputIndexes() const {
        std::vector<std::uint32_t> indexes;
        for (const auto& input : tool_->GetInputParameters()) {
            indexes.push_back(input.first);
        }
        return indexes;
    }
    // The tool's features start inactive, so tests that look at feature values or at their
    // drawings call this first.
    void ActivateOwnFeatures() {
        for (auto& feature : tool_->GetOutputFeatures()) {
            feature.second->SetActive(true);
        }
        Edit();
    }

    // Declared first, so it is constructed before the job and the tools and destroyed after them.
    testing::ToolModulesScope modules_;
    TestJobScope job_;
    std::shared_ptr<SourceTool> source_;
    std::shared_ptr<FeatureCreateTool> tool_;
};

TEST_F(FeatureCreateToolTest, NewToolOffersTwoPointSlotsAndMeasuresNothingWithoutReferences) {
    // Inputs 0 and 1 are there in every mode tested, slots for features start at 100, and the auto
    // line group is at 200.
    EXPECT_EQ(InputIndexes(), (std::vector<std::uint32_t>{0, 1, 100, 101, 200}));
    EXPECT_EQ(List(100)->GetName(), "Point1");
    EXPECT_EQ(List(101)->GetName(), "Point2");
    const auto autoLine =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(200));
    EXPECT_TRUE(autoLine->IsCheckable());
    EXPECT_FALSE(autoLine->IsChecked());
    EXPECT_TRUE(autoLine->GetParameters().empty());
    for (const auto& feature : tool_->GetOutputFeatures()) {
        EXPECT_FALSE(feature.second->IsActive());
    }
    EXPECT_EQ(Output(0).GetTag(), 1U);
    EXPECT_EQ(Output(2).GetTag(), 64U);

    RunConfluence(job_);
    // Both slots list the source's three points and nothing else.
    EXPECT_EQ(List(100)->GetListCount(), 4U);
    // Three points and one more entry make four.
    EXPECT_EQ(List(101)->GetListCount(), 4U);
    // Taken before the frame, to show that a frame without references changes the state of the
    // outputs but not their numbers.
    double before[fc::OutputCount];
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        before[index] = RawValueOf(Output(index));
    }
    Frame();
    // Not measured: the values stay as they were.
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        EXPECT_EQ(Output(index).GetValid(), 1) << index;
        EXPECT_EQ(RawValueOf(Output(index)), before[index]) << index;
    }
}

TEST_F(FeatureCreateToolTest, TypeRebuildsInputsAndSlots) {
    // A circle needs three points, so a third slot appears at 102.
    SetMode(fc::CircleFromPoints);
    EXPECT_EQ(InputIndexes(), (std::vector<std::uint32_t>{0, 1, 100, 101, 102, 200}));
    EXPECT_EQ(List(102)->GetName(), "Point3");

    auto direction = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(103));
    // Input 103 belongs to the line and circle mode, so in this mode the cast has nothing to give.
    EXPECT_EQ(direction, nullptr);
    // The third slot goes away again and the direction list comes in at 103, while the two
    // remaining slots change their kind and their names.
    SetMode(fc::PointFromLineAndCircle);
    EXPECT_EQ(InputIndexes(), (std::vector<std::uint32_t>{0, 1, 100, 101, 103, 200}));
    EXPECT_EQ(List(100)->GetName(), "Line1");
    EXPECT_EQ(List(101)->GetName(), "Circle1");
    direction = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(103));
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->GetName(), "Intersection Direction");
    EXPECT_EQ(direction->GetActiveItemKey().second, 0);
    RunConfluence(job_);
    EXPECT_EQ(List(100)->GetListCount(), 3U) << "the two lines";
    EXPECT_EQ(List(101)->GetListCount(), 2U) << "the circle";

    // Modes with a single reference keep slot 100 only.
    SetMode(fc::PointOnly);
    EXPECT_EQ(InputIndexes(), (std::vector<std::uint32_t>{0, 1, 100, 200}));
    SetMode(fc::LineOnly);
    EXPECT_EQ(InputIndexes(), (std::vector<std::uint32_t>{0, 1, 100, 200}));
    EXPECT_EQ(List(100)->GetName(), "Line1");
}

TEST_F(FeatureCreateToolTest, ModeChangeKeepsAPointOfTheSameKind) {
    Choose({SourceTool::P1, SourceTool::P2});
    // Slot 100 holds a point in both modes and keeps its choice. Slot 101 turns from a point slot
    // into a line slot, so its old choice must go.
    SetMode(fc::PerpendicularLineFromPointAndLine);
    RunConfluence(job_);
    EXPECT_EQ(List(100)->GetActiveItemKey().second, source_->Guid(SourceTool::P1));
    EXPECT_EQ(List(101)->GetListCount(), 3U) << "the second slot now lists the lines";
    EXPECT_EQ(List(101)->GetActiveItemKey().second, "");
    // A frame before a line is chosen reads nothing of the old point.
    Frame();
    EXPECT_EQ(Output(0).GetValid(), 1);
    ASSERT_TRUE(List(101)->ActiveListItemByKey(source_->Guid(SourceTool::L1)));
    RunConfluence(job_);
    Frame();
    EXPECT_EQ(Output(0).GetValid(), 0);
    // A perpendicular through P1 reports the point itself, so X is the 0 of P1.
    EXPECT_EQ(RawValueOf(Output(0)), 0.0);
}

TEST_F(FeatureCreateToolTest, FramesFollowTheReferencedValuesAndWriteActiveFeatures) {
    ActivateOwnFeatures();
    Choose({SourceTool::P1, SourceTool::P2});
    // For (0, 0) and (2, 1) the outputs give the midpoint (1, 0.5), and the slope 0.5 gives about
    // 26.57 degrees about Y.
    RunFrame(job_);
    EXPECT_EQ(Output(0).GetValid(), 0);
    EXPECT_DOUBLE_EQ(RawValueOf(Output(0)), 1.0);
    EXPECT_DOUBLE_EQ(RawValueOf(Output(2)), 0.5);
    EXPECT_DOUBLE_EQ(RawValueOf(Output(4)), fc::Degrees(std::atan(0.5)));
    EXPECT_DOUBLE_EQ(RawValueOf(OwnValue(FeatureCreateTool::LineFeatureIndex, 1)), 0.5);
    // The Point feature takes its place from the outputs, hence the same X as output 0.
    EXPECT_DOUBLE_EQ(RawValueOf(OwnValue(FeatureCreateTool::PointFeatureIndex, 0)), 1.0);

    // The source moves its second point straight above the first.
    source_->SetPoint(SourceTool::P2, 0, 4);
    RunFrame(job_);
    const auto hasSlope = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        tool_->GetOutputFeatures().at(FeatureCreateTool::LineFeatureIndex)->GetSpecialParmeterByIndex(0));
    EXPECT_FALSE(hasSlope->Value());
    // A line without slope carries no numbers.
    EXPECT_EQ(OwnValue(FeatureCreateTool::LineFeatureIndex, 1).GetValid(), 1);
    EXPECT_EQ(OwnValue(FeatureCreateTool::LineFeatureIndex, 2).GetValid(), 1);
    EXPECT_TRUE(std::isnan(RawValueOf(OwnValue(FeatureCreateTool::LineFeatureIndex, 2))));

    // A point the source could not measure fails the frame: the outputs keep
    // their values as not measured, the features hold the placeholder.
    source_->SetValue(SourceTool::P2, 0, 3.0, 1);
    RunFrame(job_);
    EXPECT_EQ(Output(0).GetValid(), 1);
    // The 0 comes from the frame before, the midpoint of X 0 and X 0. Had 3.0 been used, it would
    // be 1.5.
    EXPECT_DOUBLE_EQ(RawValueOf(Output(0)), 0.0);
    // Unlike the outputs, the Point feature is valid here, because the placeholder is a real
    // position at the centre of the range.
    EXPECT_EQ(OwnValue(FeatureCreateTool::PointFeatureIndex, 0).GetValid(), 0);
    EXPECT_EQ(RawValueOf(OwnValue(FeatureCreateTool::CircleFeatureIndex, 2)), 1.0);
    EXPECT_FALSE(
        std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
            tool_->GetOutputFeatures().at(FeatureCreateTool::LineFeatureIndex)->GetSpecialParmeterByIndex(0))
            ->Value());
    // The result point offered for display carries no number after a failed frame.
    EXPECT_TRUE(std::isnan(tool_->GetResultPoint()[0]));
}

// A "Type" key of no mode, as only damaged stored data holds, is taken as read:
// the tool then measures nothing.
TEST_F(FeatureCreateToolTest, ATypeKeyOfNoModeMeasuresNothing) {
    Choose({SourceTool::P1, SourceTool::P2});
    RunFrame(job_);
    // Starts from a measured frame, so that the failed state checked below can only come from the
    // change of the key.
    ASSERT_EQ(Output(0).GetValid(), 0);
    auto type = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(1));
    // The key has to be in the list before it can be made active. In the geometry it matches no
    // case, which leaves the placeholder and no measurement.
    type->AddListValue(9, "Nine", "Nine");
    SetMode(9);
    ASSERT_EQ(type->GetActiveItemKey().second, 9);
    RunFrame(job_);
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        EXPECT_EQ(Output(index).GetValid(), 1) << index;
    }
}

TEST_F(FeatureCreateToolTest, LinesAndCircleOfOtherModes) {
    SetMode(fc::PointFromLineAndLine);
    Choose({SourceTool::L1, SourceTool::L2});
    Frame();
    // From z = x and z = -x + 4: x = (0 - 4) / (-1 - 1) = 2 and z = 2.
    EXPECT_DOUBLE_EQ(RawValueOf(Output(0)), 2.0);
    EXPECT_DOUBLE_EQ(RawValueOf(Output(2)), 2.0);

    SetMode(fc::PointFromLineAndCircle);
    RunConfluence(job_);
    EXPECT_EQ(List(100)->GetActiveItemKey().second, source_->Guid(SourceTool::L1)) << "still a line";
    // Slot 101 held a line and now lists circles, so it needs a new choice, while slot 100 keeps
    // its line.
    ASSERT_TRUE(List(101)->ActiveListItemByKey(source_->Guid(SourceTool::C)));
    std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(103))
        ->ActiveListItemByKey(fc::Lower);
    Edit();
    RunConfluence(job_);
    Frame();
    // The line z = x meets the unit circle at x = z = ±0.7071, and the lower one is the point with
    // the smaller Z.
    EXPECT_NEAR(RawValueOf(Output(0)), -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(RawValueOf(Output(2)), -std::sqrt(0.5), 1e-12);
    // This is the radius of the referenced circle, not a computed one.
    EXPECT_EQ(tool_->GetCircleRadius(), 1.0);

    // A stored direction key other than the three measures as the middle.
    auto direction = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(103));
    direction->AddListValue(7, "Seven", " Seven");
    ASSERT_TRUE(direction->ActiveListItemByKey(7));
    Edit();
    RunConfluence(job_);
    Frame();
    // The middle of the two meeting points (0.7071, 0.7071) and (-0.7071, -0.7071) is the origin.
    EXPECT_NEAR(RawValueOf(Output(0)), 0.0, 1e-12);
    EXPECT_NEAR(RawValueOf(Output(2)), 0.0, 1e-12);
}

TEST_F(FeatureCreateToolTest, DeletedSourceLeavesNoResultAndNoReadThroughIt) {
    ActivateOwnFeatures();
    SetMode(fc::CircleFromPoints);
    Choose({SourceTool::P1, SourceTool::P2, SourceTool::P3});
    Frame();
    // Proves that the slots were wired and read live values before the source goes away.
    ASSERT_EQ(Output(0).GetValid(), 0);

    // The source leaves the job first, is then told of its end, and only then loses the reference
    // held by the test.
    job_.RemoveTool(source_);
    source_->PreToolDestory();
    source_.reset();
    // Before the job wires again the slots may only read values that are
    // still alive (the address sanitiser watches this frame).
    Frame();
    // This run drops the choice of a guid that no tool offers any more, which the last check
    // confirms for slot 100.
    RunConfluence(job_);
    Frame();
    EXPECT_EQ(Output(0).GetValid(), 1);
    // The placeholder circle: radius 1 about the centre of the range.
    EXPECT_EQ(OwnValue(FeatureCreateTool::CircleFeatureIndex, 0).GetValid(), 0);
    EXPECT_EQ(RawValueOf(OwnValue(FeatureCreateTool::CircleFeatureIndex, 2)), 1.0);
    EXPECT_EQ(List(100)->GetActiveItemKey().second, "");
}

TEST_F(FeatureCreateToolTest, FailedAnchorKeepsEveryValueButNoneAsValid) {
    ActivateOwnFeatures();
    auto anchor = testing::MakeTestTool();
    // The X output carries the tag 1 as well, and the anchor is picked from the list for X below.
    anchor->OutputValue()->SetTag(1);
    // The anchor joins the job before Choose, whose confluence runs come before the anchor is
    // looked up in the list.
    job_.AppendTool(anchor);
    Choose({SourceTool::P1, SourceTool::P2});
    const auto group =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetReferenceParameters().at(0));
    const auto xAnchors =
        std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(group->GetParameter(0));
    ASSERT_TRUE(xAnchors->ActiveListItemByKey(anchor->OutputValue()->GetRunTimeGuid()));
    tool_->CacheParamers();
    RunConfluence(job_);
    // Frame runs only the tool under test, so the anchor must compute its value beforehand.
    anchor->Vek({}, {});
    Frame();
    ASSERT_EQ(Output(0).GetValid(), 0);
    // Everything the good frame produced is stored here, for comparison after the anchor has
    // failed.
    std::vector<double> outputs;
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        outputs.push_back(RawValueOf(Output(index)));
    }
    const double pointX = RawValueOf(OwnValue(FeatureCreateTool::PointFeatureIndex, 0));
    const double lineB = RawValueOf(OwnValue(FeatureCreateTool::LineFeatureIndex, 2));
    const auto shown = tool_->GetResultPoint();
    const auto angles = tool_->GetResultAngles();

    // The same number, NaN included.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };

    // An anchor value that is no number makes the anchoring fail.
    anchor->SetFixedValue(std::nan(""));
    anchor->Vek({}, {});
    // Vek is called directly because Frame would hide the status checked here.
    EXPECT_EQ(tool_->Vek({}, {}), kStatusAnchoringFailed);
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        EXPECT_EQ(Output(index).GetValid(), 1) << index;
        EXPECT_TRUE(same(RawValueOf(Output(index)), outputs[index])) << index;
    }
    // A failed anchor differs from a failed reference: the features keep their last numbers and
    // are marked as not measured, while a failed reference writes the valid placeholder.
    EXPECT_EQ(OwnValue(FeatureCreateTool::PointFeatureIndex, 0).GetValid(), 1);
    EXPECT_EQ(RawValueOf(OwnValue(FeatureCreateTool::PointFeatureIndex, 0)), pointX);
    EXPECT_EQ(OwnValue(FeatureCreateTool::LineFeatureIndex, 2).GetValid(), 1);
    EXPECT_EQ(RawValueOf(OwnValue(FeatureCreateTool::LineFeatureIndex, 2)), lineB);
    EXPECT_TRUE(same(tool_->GetResultPoint()[0], shown[0]));
    EXPECT_TRUE(same(tool_->GetResultAngles()[1], angles[1]));
}

TEST_F(FeatureCreateToolTest, SlotsFollowListsReadAgainFromJson) {
    Choose({SourceTool::P1, SourceTool::P2});
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    // The lists are fetched anew below. A slot still bound to a list from before the reading would
    // miss the choice made there.
    ASSERT_TRUE(tool_->ConvertFromJsonValue(stored));
    Edit();
    RunConfluence(job_);
    ASSERT_TRUE(List(100)->ActiveListItemByKey(source_->Guid(SourceTool::P3)));
    RunConfluence(job_);
    Frame();
    // P3 has X 1 and P2 has X 2, so the midpoint is 1.5. With the earlier choice of P1 it would
    // still be 1.0.
    EXPECT_DOUBLE_EQ(RawValueOf(Output(0)), 1.5) << "the choice made in the list read from JSON";
}

TEST_F(FeatureCreateToolTest, AutoLineChildrenFollowTheCheck) {
    const auto group =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(200));
    // The children a, b and c exist only while the group is checked, and each edit brings them in
    // line with the check.
    group->SetChecked(true);
    Edit();
    ASSERT_EQ(group->GetParameters().size(), 3U);
    EXPECT_FALSE(group->IsCollapsed());
    auto a = std::dynamic_pointer_cast<parameter::FloatValueParameter>(group->GetParameter(0));
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(std::get<1>(a->Value().first), 1.0F);
    std::get<1>(
        std::dynamic_pointer_cast<parameter::FloatValueParameter>(group->GetParameter(1))->Value().first) =
        2.0F;
    // No references are chosen in this test, so the auto line is shown not to depend on a measured
    // frame.
    tool_->GetOutputFeatures().at(FeatureCreateTool::AutoLineIndex)->SetActive(true);
    Edit();
    Frame();
    EXPECT_EQ(RawValueOf(OwnValue(FeatureCreateTool::AutoLineIndex, 1)), -0.5);
    EXPECT_EQ(RawValueOf(OwnValue(FeatureCreateTool::AutoLineIndex, 2)), -0.5);

    group->SetChecked(false);
    Edit();
    EXPECT_TRUE(group->GetParameters().empty());
    // Checking the group again creates new children with the default 1.0, and the 2.0 entered
    // before is gone.
    group->SetChecked(true);
    Edit();
    EXPECT_EQ(
        std::get<1>(
            std::dynamic_pointer_cast<parameter::FloatValueParameter>(group->GetParameter(1))->Value().first),
        1.0F);
}

// The display of the tool after a frame, as JSON text.
class FeatureCreateToolDisplayTest : public FeatureCreateToolTest {
protected:
    // Fills a fresh batch on each call, between the begin and end calls the tool expects around an
    // update. The normal and the pinned drawing are separate batches.
    std::shared_ptr<primitive::PrimitiveBatch> Draw(bool pinned) {
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        tool_->BeginPrimitiveBatch();
        if (pinned) {
            tool_->UpdatePinPrimitiveBatch(batch);
        } else {
            tool_->UpdatePrimitiveBatch(batch);
        }
        tool_->EndPrimitiveBatch();
        return batch;
    }
    static std::vector<std::shared_ptr<primitive::LinePrimitive>> Lines(
        const primitive::PrimitiveBatch& batch) {
        std::vector<std::shared_ptr<primitive::LinePrimitive>> lines;
        for (const auto& primitive : batch.GetPrimitives()) {
            if (auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(primitive)) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    // The direction counts: the start must match the first point and the end the second. Colour
    // and target are ignored here.
    static bool HasLine(const primitive::PrimitiveBatch& batch, primitive::Point2d from,
                        primitive::Point2d to) {
        for (const auto& line : Lines(batch)) {
            if (std::fabs(line->start_point[0] - from[0]) < 1e-9 &&
                std::fabs(line->start_point[1] - from[1]) < 1e-9 &&
                std::fabs(line->end_point[0] - to[0]) < 1e-9 &&
                std::fabs(line->end_point[1] - to[1]) < 1e-9) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(FeatureCreateToolDisplayTest, ExamplesDrawTheirLinesAndNoNaN) {
    ActivateOwnFeatures();
    const auto group =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(200));
    group->SetChecked(true);
    Edit();
    // The two points are where the expected line leaves the range, since lines are drawn from edge
    // to edge.
    struct Example {
        int mode;
        std::vector<std::uint32_t> features;
        primitive::Point2d from, to;
    };
    // A slope of 0.5 keeps the expected line ends at simple numbers.
    source_->SetLine(SourceTool::L1, 0.5, 0);
    source_->SetPoint(SourceTool::P3, 1, 1);
    // The perpendicular through (1, 1) is z = 3 - 2 x, which leaves the range at (1.5, 0) and
    // (-8.5, 20). The parallel is z = 0.5 x + 0.5. The circle through (0, 0), (2, 1) and (1, 2)
    // has its centre at (5/6, 5/6), and the line looked for is the level one through it.
    const std::vector<Example> examples = {
        {fc::LineFromTwoPoints, {SourceTool::P1, SourceTool::P2}, {-10, -5}, {10, 5}},
        {fc::PerpendicularLineFromPointAndLine, {SourceTool::P3, SourceTool::L1}, {1.5, 0}, {-8.5, 20}},
        {fc::ParallelLineFromPointAndLine, {SourceTool::P3, SourceTool::L1}, {-10, -4.5}, {10, 5.5}},
        // P3 moves to (1, 2) for this one: three different Z values.
        {fc::CircleFromPoints,
         {SourceTool::P1, SourceTool::P2, SourceTool::P3},
         {-10, 5.0 / 6.0},
         {10, 5.0 / 6.0}},
        {fc::PointFromLineAndCircle, {SourceTool::L1, SourceTool::C}, {-10, -5}, {10, 5}},
        {fc::PointFromLineAndLine, {SourceTool::L1, SourceTool::L2}, {-10, -5}, {10, 5}},
        {fc::PointOnly, {SourceTool::P2}, {-10, 1}, {10, 1}},
        {fc::LineOnly, {SourceTool::L1}, {-10, -5}, {10, 5}},
    };
    for (const auto& example : examples) {
        SCOPED_TRACE(example.mode);
        SetMode(example.mode);
        // P2 has Z 1, and the circle mode refuses points that share a Z, so P3 moves to Z 2 for
        // that mode alone.
        source_->SetPoint(SourceTool::P3, 1, example.mode == fc::CircleFromPoints ? 2 : 1);
        RunConfluence(job_);
        std::uint32_t input = FeatureCreateTool::g_first_feature_ref_input_param_index_;
        for (std::uint32_t feature : example.features) {
            ASSERT_TRUE(List(input++)->ActiveListItemByKey(source_->Guid(feature)));
        }
        RunConfluence(job_);
        Frame();
        // Both batches must be free of text that is no number. The expected line is looked for
        // only in the normal one, as no output is pinned here.
        for (bool pinned : {false, true}) {
            const auto batch = Draw(pinned);
            std::string text;
            batch->WriteJsonText(text);
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            EXPECT_EQ(text.find("null"), std::string::npos) << text;
            if (!pinned) {
                EXPECT_TRUE(HasLine(*batch, example.from, example.to));
            }
        }
    }
    // A failed frame: labels stand at the range's centre, nothing else of the outputs.
    source_->SetValue(SourceTool::L1, 2, 0, 1);
    Frame();
    const auto batch = Draw(false);
    std::size_t labels = 0;
    for (const auto& primitive : batch->GetPrimitives()) {
        if (auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(primitive)) {
            ++labels;
            EXPECT_EQ(label->qualitifiled, 2);
            EXPECT_EQ(label->text_center_position, (primitive::Point2d{0, 10}));
        } else {
            // Target 2 stands for drawings bound to an output, and target 1 for those bound to a
            // feature of the tool.
            EXPECT_NE(primitive->GetTarget(), 2) << "no output drawing without a result";
        }
    }
    // One label for each of the six outputs.
    EXPECT_EQ(labels, 6U);
}

// Whether the batch holds a line of the colour from one point to the other,
// bound to the target kind.
bool HasLineOf(const primitive::PrimitiveBatch& batch, primitive::Point2d from, primitive::Point2d to,
               const primitive::Color4f& color, std::uint8_t target) {
    // Unlike HasLine, this tells apart lines that lie on top of each other but belong to different
    // drawings.
    for (const auto& primitive : batch.GetPrimitives()) {
        const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(primitive);
        if (line && line->GetTarget() == target && line->color == color &&
            std::fabs(line->start_point[0] - from[0]) < 1e-9 &&
            std::fabs(line->start_point[1] - from[1]) < 1e-9 &&
            std::fabs(line->end_point[0] - to[0]) < 1e-9 && std::fabs(line->end_point[1] - to[1]) < 1e-9) {
            return true;
        }
    }
    return false;
}

TEST_F(FeatureCreateToolDisplayTest, LinesWithoutSlopeAsEachDrawingTakesThem) {
    // Cyan is the referenced line and yellow the created line in the drawing of the outputs. White
    // is the line of the tool's own Line feature.
    constexpr primitive::Color4f kCyan{0, 1, 1, 1};
    constexpr primitive::Color4f kYellow{1, 1, 0, 1};
    constexpr primitive::Color4f kWhite{1, 1, 1, 1};
    ActivateOwnFeatures();
    // A referenced line flagged without slope whose numbers read z = 0.5 x.
    source_->SetLine(SourceTool::L1, 0.5, 0);
    // Has to follow SetLine, which sets this flag to true.
    std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        source_->GetOutputFeatures().at(SourceTool::L1)->GetSpecialParmeterByIndex(0))
        ->Value() = false;
    source_->SetPoint(SourceTool::P3, 1, 1);

    SetMode(fc::ParallelLineFromPointAndLine);
    Choose({SourceTool::P3, SourceTool::L1});
    Frame();
    ASSERT_EQ(Output(fc::X).GetValid(), 0);
    auto batch = Draw(false);
    // The output's reference line from k and b, its parallel at the point's X;
    // the Line feature's parallel at the centre of the range.
    EXPECT_TRUE(HasLineOf(*batch, {-10, -5}, {10, 5}, kCyan, 2));
    EXPECT_TRUE(HasLineOf(*batch, {1, 0}, {1, 20}, kYellow, 2));
    EXPECT_TRUE(HasLineOf(*batch, {0, 0}, {0, 20}, kWhite, 1));

    SetMode(fc::PerpendicularLineFromPointAndLine);
    Choose({SourceTool::P3, SourceTool::L1});
    Frame();
    batch = Draw(false);
    // The perpendicular of a line without slope is level through the point.
    EXPECT_TRUE(HasLineOf(*batch, {-10, 1}, {10, 1}, kYellow, 2));
    EXPECT_TRUE(HasLineOf(*batch, {-10, 1}, {10, 1}, kWhite, 1));

    // "Line" with the point still chosen has no line: the Line feature's line
    // stands at the centre of the range.
    SetMode(fc::LineOnly);
    // No line is chosen after the mode change, so the geometry returns its placeholder, whose line
    // has no slope.
    RunConfluence(job_);
    Frame();
    batch = Draw(false);
    EXPECT_TRUE(HasLineOf(*batch, {0, 0}, {0, 20}, kWhite, 1));

    // With the line chosen, the output's reference line is drawn from k and b.
    Choose({SourceTool::L1});
    Frame();
    ASSERT_EQ(Output(fc::X).GetValid(), 0);
    batch = Draw(false);
    EXPECT_TRUE(HasLineOf(*batch, {-10, -5}, {10, 5}, kCyan, 2));
    EXPECT_TRUE(HasLineOf(*batch, {0, 0}, {0, 20}, kWhite, 1));
}

TEST_F(FeatureCreateToolDisplayTest, PinnedBatchHoldsOnlyPinnedOutputs) {
    ActivateOwnFeatures();
    Choose({SourceTool::P1, SourceTool::P2});
    // Output 0 is active but not pinned, output 2 is pinned but not active, and the others are
    // neither. Each batch can thus hold the drawing of exactly one output.
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        Output(index).SetActive(index == 0);
        Output(index).SetPin(index == 2);
    }
    Edit();
    Frame();
    const auto pinned = Draw(true);
    ASSERT_FALSE(pinned->GetPrimitives().empty());
    for (const auto& primitive : pinned->GetPrimitives()) {
        EXPECT_EQ(primitive->GetTarget(), 2);
        EXPECT_EQ(primitive->GetTargetRunTimeGuid(), Output(2).GetRunTimeGuid());
        EXPECT_TRUE(primitive->IsPin());
    }
    const auto normal = Draw(false);
    bool labelOfX = false;
    for (const auto& primitive : normal->GetPrimitives()) {
        EXPECT_NE(primitive->GetTargetRunTimeGuid(), Output(2).GetRunTimeGuid());
        if (auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(primitive)) {
            labelOfX = label->value_tag == "X:";
            // The result is the midpoint (1, 0.5), and the label stands 0.1 lower in both
            // coordinates.
            EXPECT_EQ(label->text_center_position, (primitive::Point2d{0.9, 0.4}));
        }
    }
    EXPECT_TRUE(labelOfX);
    // Draw has already ended the batch, so this is a second end in a row. Outside a begin and end
    // pair both updates return false and add nothing.
    tool_->EndPrimitiveBatch();
    auto empty = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    EXPECT_FALSE(tool_->UpdatePrimitiveBatch(empty));
    EXPECT_FALSE(tool_->UpdatePinPrimitiveBatch(empty));
    EXPECT_TRUE(empty->GetPrimitives().empty());
}

}  // namespace
}  // namespace Quorvane::tools
