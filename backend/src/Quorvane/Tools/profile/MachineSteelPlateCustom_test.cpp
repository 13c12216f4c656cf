/*
 * Runs the plate tool in a small job on synthetic profiles and compares its widths, angles, breaks
 * and drawing with values worked out by hand. Plate builds a three-faced profile, PointSource
 * supplies the two points that mark its bends, and SetUp wires both tools together; a test then
 * alters points, thresholds or profile, calls Run and reads the outputs. A validity flag of 0
 * means measured and 1 means not. A profile that cannot be measured still returns kStatusOk, so
 * the flags have to be checked beside the status.
 */
#include "Quorvane/Tools/profile/MachineSteelPlateCustom.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <json/json.h>
#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using testing::RawValueOf;
using testing::RunConfluence;
using testing::TestJobScope;

constexpr const char* kSteelPlateGuid = "F96113CF-7915-4871-BCCE-01D34BED3D02";
// Degrees per radian: a slope of 0.1 is 0.0997 rad, or about 5.711 degrees.
constexpr double kDegrees = 57.29577951308232;

// Two point features whose values the test sets.
class PointSource : public CommonProfileTool {
public:
    PointSource()
        : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {}
    void InitTool() override {
        CommonProfileTool::InitTool();
        for (std::uint32_t index = 0; index < 2; ++index) {
            auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
            point->InitFeature();
            point->SetActive(true);
            GetOutputFeatures()[index] = point;
        }
    }
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }
    // Writes X and its flag together; the default 0 marks the point as measured, so a plain call
    // also undoes an earlier one that passed 1.
    void SetX(std::uint32_t index, double x, std::uint8_t valid = 0) {
        auto value = GetOutputFeatures().at(index)->GetSpecialParmeterByIndex(0);
        RawValueOf(*value) = x;
        value->SetValid(valid);
    }
};

// A plate on the grid -10 .. 10 mm (step 0.01): a left face of slope 1 and
// a right face of slope -0.5 bent from a middle face z = 0.1 x + 5 at
// x = -4 and x = 4.
std::shared_ptr<scan::ProfileData> Plate(const std::function<void(double x, double& z)>& change = nullptr,
                                         double resolution = 0.01, int count = 2001) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution = resolution;
    profile->x_begin = -10.0;
    for (int i = 0; i < count; ++i) {
        // Computed from the index rather than summed up, so rounding does not build up: index 600
        // gives -4 and index 2000 gives 10.
        const double x = -10.0 + i * resolution;
        double z = 0.1 * x + 5.0;
        // Neighbouring faces agree at the bends, so it makes no difference which branch a point
        // exactly there takes: both formulas give 4.6 at -4 and 5.4 at 4.
        if (x < -4.0) {
            z = x + 8.6;
        } else if (x > 4.0) {
            z = -0.5 * x + 7.4;
        }
        if (change) {
            change(x, z);
        }
        profile->profile_data_x32.push_back(x);
        profile->profile_data_z32.push_back(z);
    }
    return profile;
}

class MachineSteelPlateCustomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These settings are process-wide, so they are written for each test instead of relying on
        // what an earlier one left.
        auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
        dimension[0] = -10, dimension[1] = 10, dimension[2] = 0, dimension[3] = 20;
        source_ = std::make_shared<PointSource>();
        source_->InitTool();
        source_->CacheParamers();
        job_.AppendTool(source_);
        tool_ = std::make_shared<MachineSteelPlateCustom>(kSteelPlateGuid, utility::UUID::GenerateUUID());
        tool_->InitTool();
        tool_->CacheParamers();
        job_.AppendTool(tool_);
        tool_->UpdateParams();
        // The lists at 100 and 101 select points by run-time guid. The job runs once with both
        // tools in it before the points are selected, and again afterwards so that the selection
        // reaches the tool.
        RunConfluence(job_);
        for (std::uint32_t index = 0; index < 2; ++index) {
            const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
                tool_->GetInputParameterByIndex(100 + index));
            list->ActiveListItemByKey(source_->GetOutputFeatures().at(index)->GetRunTimeGuid());
        }
        RunConfluence(job_);
        source_->SetX(0, -4.0);
        source_->SetX(1, 4.0);
    }
    // Calls the tool's three steps directly and passes on the status of Vek. The source is not run
    // here, so its points keep the values SetX gave them.
    std::int32_t Run(const std::shared_ptr<scan::ProfileData>& profile) {
        tool_->PreVek();
        const std::int32_t status = tool_->Vek({true, {profile}}, {});
        tool_->PostVek();
        return status;
    }
    parameter::Parameter& Output(std::uint32_t index) const {
        return *ParameterUtility::GetOutputValueParameter(tool_->GetOutputParameters().at(index));
    }
    // The NaN check on the left intersection also catches geometry left over from an earlier Run.
    void ExpectNoMeasurement() const {
        for (std::uint32_t index = 0; index < MachineSteelPlateCustom::OutputCount; ++index) {
            EXPECT_EQ(Output(index).GetValid(), 1) << index;
        }
        EXPECT_TRUE(std::isnan(tool_->GetLeftIntersection().first));
    }
    // Writes straight into the parameter; CacheParamers has to follow, or the tool would go on
    // with the value it cached before.
    void SetThreshold(std::uint32_t index, float value) {
        std::get<1>(
            std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(index))
                ->Value()
                .first) = value;
        tool_->CacheParamers();
    }

    testing::ToolModulesScope modules_;
    TestJobScope job_;
    std::shared_ptr<PointSource> source_;
    std::shared_ptr<MachineSteelPlateCustom> tool_;
};

TEST_F(MachineSteelPlateCustomTest, ThreeFacesGiveTheClosedFormWidthsAndBends) {
    EXPECT_EQ(Run(Plate()), kStatusOk);
    const double middle = std::atan(0.1) * kDegrees;
    // From the plate's equations: 10 - 4 on either side, 8 between the bends, then the left bend
    // (45 - 5.711 = 39.289), the right bend (5.711 + 26.565 = 32.276) and the middle face's own
    // tilt.
    const double expected[MachineSteelPlateCustom::OutputCount] = {
        6.0, 6.0, 8.0, 45.0 - middle, middle - std::atan(-0.5) * kDegrees, middle};
    for (std::uint32_t index = 0; index < MachineSteelPlateCustom::OutputCount; ++index) {
        EXPECT_EQ(Output(index).GetValid(), 0) << index;
        EXPECT_NEAR(RawValueOf(Output(index)), expected[index], 1e-6) << index;
    }
    EXPECT_NEAR(tool_->GetLeftIntersection().second, 4.6, 1e-6);
    EXPECT_NEAR(tool_->GetSegmentEnd().first, 10.0, 1e-9);

    // The sampling flag is not asked: the indices come from start and pitch.
    auto unflagged = Plate();
    unflagged->uniform_sampling = false;
    EXPECT_EQ(Run(unflagged), kStatusOk);
    for (std::uint32_t index = 0; index < MachineSteelPlateCustom::OutputCount; ++index) {
        EXPECT_EQ(Output(index).GetValid(), 0) << index;
        EXPECT_NEAR(RawValueOf(Output(index)), expected[index], 1e-6) << index;
    }
}

TEST_F(MachineSteelPlateCustomTest, StepsAndGapsEndTheStretchOnlyWhenTheyBreakIt) {
    struct Case {
        const char* name;
        std::function<void(double, double&)> change;
        std::uint32_t output;
        double expected;
    };
    // Limits such as 7.005 lie between samples, so rounding of X cannot move a point across them.
    // The step leaves 7.00 as the last point, hence 7 - 4 = 3. The smooth gap has edges at -7.31
    // and -6.89 with heights 1.29 and 1.71; they differ by 0.42, so the width stays 6.
    const std::vector<Case> cases = {
        {"step above the filter threshold right of point 2",
         [](double x, double& z) { z += x > 7.005 ? 3.0 : 0.0; }, MachineSteelPlateCustom::RightDistance,
         3.0},
        {"smooth gap below the gap threshold",
         [](double x, double& z) { z = (x > -7.305 && x < -6.895) ? scan::InvalidValue : z; },
         MachineSteelPlateCustom::LeftDistance, 6.0},
        {"gap whose edges differ by more than the gap threshold",
         [](double x, double& z) {
             z = (x > -7.305 && x < -6.895) ? scan::InvalidValue : z;
             // Lowering the part left of -7 by 2 makes the gap's edges differ by 2.42. The stretch
             // then starts after the gap at -6.89, and -4 + 6.89 gives 2.89.
             z += x < -7.0 ? -2.0 : 0.0;
         },
         MachineSteelPlateCustom::LeftDistance, 2.89},
        {"isolated point between two gaps",
         [](double x, double& z) {
             // The point at -7.60 stays valid. Heights differ by just 0.71 across either gap, but
             // a lone point between two gaps ends the first, so the stretch starts at -7.60 and
             // measures 3.6.
             z = (x > -8.305 && x < -6.895 && std::fabs(x + 7.6) > 0.001) ? scan::InvalidValue : z;
         },
         MachineSteelPlateCustom::LeftDistance, 3.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(Plate(c.change)), kStatusOk);
        ASSERT_EQ(Output(c.output).GetValid(), 0);
        EXPECT_NEAR(RawValueOf(Output(c.output)), c.expected, 1e-6);
    }
}

TEST_F(MachineSteelPlateCustomTest, NoMeasurementCases) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::shared_ptr<scan::ProfileData> profile;
        std::int32_t status;
    };
    const auto flat = Plate([](double x, double& z) { z = 0.1 * x + 5.0; });
    auto coarse = Plate();
    // The stated pitch changes while the points stay 0.01 apart.
    coarse->resolution = 0.0005;
    // Leaves -10.00 and -9.99 valid on the left, too few for fitline2. The gap's edge heights,
    // -1.39 and 4.6, differ by 5.99, so the case raises threshold 2 to 100; at 1 the gap would
    // break the stretch first.
    const auto twoPointsLeft =
        Plate([](double x, double& z) { z = x < -4.005 && x > -9.985 ? scan::InvalidValue : z; });
    const std::vector<Case> cases = {
        {"flat plate", [] {}, flat, kStatusOk},
        {"resolution at the grid floor", [] {}, coarse, kStatusOk},
        {"point 1 right of point 2", [this] { source_->SetX(0, 5.0); }, Plate(), kStatusOk},
        {"both points at one index", [this] { source_->SetX(0, 4.0); }, Plate(), kStatusOk},
        {"point 1 not measured", [this] { source_->SetX(0, -4.0, 1); }, Plate(), kStatusOk},
        {"point 2 off the grid", [this] { source_->SetX(1, 30.0); }, Plate(), kStatusOk},
        {"left part of two valid points", [this] { SetThreshold(2, 100.0F); }, twoPointsLeft, kStatusOk},
        {"one point", [] {}, Plate(nullptr, 0.01, 1), kStatusOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prepare functions change the shared fixture, so points, flags and thresholds return
        // to a common base before each case; otherwise the 100 or the not-measured flag would
        // carry over.
        source_->SetX(0, -4.0);
        source_->SetX(1, 4.0);
        SetThreshold(1, 1.0F);
        SetThreshold(2, 1.0F);
        c.prepare();
        EXPECT_EQ(Run(c.profile), c.status);
        ExpectNoMeasurement();
    }
}

// However slight, a bend is measured: a left face 0.005 degrees off the
// middle one still meets it at X -4.
TEST_F(MachineSteelPlateCustomTest, SlightBendIsMeasured) {
    // The left face turns about (-4, 4.6), a point of the middle face, so the crossing stays put
    // while the slope becomes about 0.100088.
    const double nearlyFlat = std::tan(std::atan(0.1) + 0.005 / kDegrees);
    EXPECT_EQ(Run(Plate([nearlyFlat](double x, double& z) {
                  z = x < -4.0 ? nearlyFlat * (x + 4.0) + 4.6 : (x > 4.0 ? -0.5 * x + 7.4 : 0.1 * x + 5.0);
              })),
              kStatusOk);
    EXPECT_EQ(Output(0).GetValid(), 0);
    // Looser than the angle's bound: with slopes 8.8e-5 apart, a height error of 1e-9 already
    // moves the crossing by about 1.1e-5.
    EXPECT_NEAR(RawValueOf(Output(0)), 6.0, 1e-4);
    EXPECT_NEAR(RawValueOf(Output(3)), 0.005, 1e-6);
}

TEST_F(MachineSteelPlateCustomTest, FitLeavesOutTheTenthFarthestAbove) {
    scan::ProfileData profile;
    for (int i = 0; i < 25; ++i) {
        profile.profile_data_x32.push_back(i);
        // A tenth of 25 covers the two points lifted 4 above z = x; had either stayed in the fit,
        // slope and offset would miss the 1e-12 bounds.
        profile.profile_data_z32.push_back(i == 5 || i == 17 ? i + 4.0 : i);
    }
    double k = 0, b = 0;
    ASSERT_TRUE(tool_->fitline2(profile, k, b, 0, 25));
    EXPECT_NEAR(k, 1.0, 1e-12);
    EXPECT_NEAR(b, 0.0, 1e-12);
    // The end index is exclusive: 3 to 5 takes points 3 and 4, and 7 to 7 is empty.
    EXPECT_FALSE(tool_->fitline2(profile, k, b, 3, 5)) << "two points";
    EXPECT_FALSE(tool_->fitline2(profile, k, b, 7, 7));
}

TEST_F(MachineSteelPlateCustomTest, SlotsFollowListsReadAgainFromJson) {
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    ASSERT_TRUE(tool_->ConvertFromJsonValue(stored));
    tool_->CacheParamers();
    RunConfluence(job_);
    // Fetched after the round trip, so the choice is made on the list the tool holds now.
    const auto second = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(101));
    ASSERT_TRUE(second->ActiveListItemByKey(""));
    RunConfluence(job_);
    Run(Plate());
    ExpectNoMeasurement();
}

TEST(MachineSteelPlateBreaksTest, BreaksInRecordingOrder) {
    const double n = scan::InvalidValue;
    using Breaks = std::vector<std::pair<int, int>>;
    // A pair holds the indices of the last point before a break and the first valid point after
    // it. Comparing whole vectors checks order and repeats too.
    EXPECT_EQ(MachineSteelPlateCustom::FindBreaks({0, 5, 5, 5}, 1, 1), (Breaks{{0, 1}}));
    EXPECT_EQ(MachineSteelPlateCustom::FindBreaks({0, n, n, 0, 0}, 1, 1), (Breaks{}))
        << "invalid points right after the first never break";
    EXPECT_EQ(MachineSteelPlateCustom::FindBreaks({0, 0, n, n, 0.5, 0.5, 0.5}, 1, 1), (Breaks{}));
    // The gap covers indices 2 and 3; its edge values 0 and 3 differ by more than 1, so the pair
    // spans it from 1 to 4.
    EXPECT_EQ(MachineSteelPlateCustom::FindBreaks({0, 0, n, n, 3, 3, 3}, 1, 1), (Breaks{{1, 4}}));
    EXPECT_EQ(MachineSteelPlateCustom::FindBreaks({0, 0, n, 0, n, 0, 0}, 1, 1), (Breaks{{1, 3}}))
        << "a point alone between two gaps ends the first";
    EXPECT_EQ(MachineSteelPlateCustom::FindBreaks({0, 0, n, 0, 5, 5}, 1, 1), (Breaks{{3, 4}, {1, 3}, {3, 4}}))
        << "a step right after a gap is found twice";
}

TEST_F(MachineSteelPlateCustomTest, DisplayOfAMeasurementAndOfNone) {
    Run(Plate());
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    tool_->BeginPrimitiveBatch();
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    std::map<primitive::Primitive::PrimitiveType, int> kinds;
    for (const auto& primitive : batch->GetPrimitives()) {
        ++kinds[primitive->GetType()];
        EXPECT_EQ(primitive->GetTarget(), 0);
    }
    EXPECT_EQ(kinds, (std::map<primitive::Primitive::PrimitiveType, int>{
                         {primitive::Primitive::Line, 3},
                         {primitive::Primitive::LineDashed, 4},
                         {primitive::Primitive::CircleMaker, 2},
                         {primitive::Primitive::FloatValueWithChecked, 3}}));
    const auto width =
        std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(batch->GetPrimitives().back());
    EXPECT_EQ(width->value_tag, "Width:");
    EXPECT_NEAR(width->float_value, 6.0, 1e-6) << "the right width comes last";

    // Point 1 is now right of point 2, so the new batch must stay empty although the previous run
    // had results to draw.
    source_->SetX(0, 5.0);
    Run(Plate());
    batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    EXPECT_TRUE(batch->GetPrimitives().empty());
}

}  // namespace
}  // namespace Quorvane::tools
