#include "Quorvane/Tools/PointCloud/PointToPlane.h"

#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"
#include "Quorvane/Tools/PointCloud/FeaturePointToPlane.h"
#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/PointToPlaneCustom.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;
using testing::MakeFlatMesh;
using testing::RawValueOf;

constexpr double kDegrees = M_PI / 180.0;

class PointToPlaneTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<PointToPlane>();
        plane_ = AddSource(PlaneFeature::kFeatureType);
        Bind(*tool_, PointToPlane::PlaneInput, *plane_);
    }
    parameter::GroupParameter& Group(const Tool& tool, std::uint32_t input) const {
        return dynamic_cast<parameter::GroupParameter&>(*tool.GetInputParameters().at(input));
    }
    void PlaceRegion(Tool& tool, double x, double y, double z, double w, double d, double h) const {
        auto& region = Group(tool, 1);
        const double values[] = {x, y, z, w, d, h};
        for (std::uint32_t child = 0; child < 6; ++child) {
            RawValueOf(*region.GetParameter(child)) = values[child];
        }
        Refresh(tool);
    }
    void SetFiltering(bool on, float low = 5.0F, float high = 95.0F) const {
        auto& group = Group(*tool_, PointToPlane::FilteringInput);
        group.SetChecked(on);
        Refresh(*tool_);
        if (on) {
            std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*group.GetParameter(0)).Value().first) =
                high;
            std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*group.GetParameter(1)).Value().first) =
                low;
            Refresh(*tool_);
        }
    }
    std::shared_ptr<PointToPlane> tool_;
    std::shared_ptr<FeatureSourceTool> plane_;
};

// A mesh whose heights lie on the plane z = sx x + sy y + z0, plus lift.
std::shared_ptr<scan::ScanPointCloudMesh> SlopedMesh(double sx, double sy, double z0, double lift) {
    auto mesh = MakeFlatMesh(40, 40, 0.5, 0.5, -10.0, -10.0, 0.0F);
    for (std::int32_t row = 0; row < mesh->height_; ++row) {
        for (std::int32_t column = 0; column < mesh->width_; ++column) {
            const double x = mesh->x_origin_ + column * mesh->x_pitch_;
            const double y = mesh->y_origin_ + row * mesh->y_pitch_;
            mesh->heights_[static_cast<std::size_t>(row) * mesh->width_ + column] =
                static_cast<float>(sx * x + sy * y + z0 + lift);
        }
    }
    return mesh;
}

TEST_F(PointToPlaneTest, TiltedPlaneGivesTheSameDistancesInTheThreeTools) {
    // The plane of x angle 15, y angle 0 and distance 2 is
    // z = tan(15) y + 2 / cos(15); a surface lifted by 0.6 over it stands
    // 0.6 cos(15) away along its normal.
    const double xAngle = 15.0;
    const double distance = 2.0;
    const double expected = 0.6 * std::cos(xAngle * kDegrees);
    plane_->SetPlane(xAngle, 0.0, distance);
    const auto mesh =
        SlopedMesh(0.0, std::tan(xAngle * kDegrees), distance / std::cos(xAngle * kDegrees), 0.6);

    auto custom = AddTool<PointToPlaneCustom>();
    Bind(*custom, PointToPlaneCustom::PlaneInput, *plane_);
    auto point = AddTool<FeaturePointToPlane>();
    auto surfacePoint = AddSource(Point3DFeature::kFeatureType);
    Bind(*point, FeaturePointToPlane::PlaneInput, *plane_);
    Bind(*point, FeaturePointToPlane::PointInput, *surfacePoint);
    surfacePoint->SetPoint(3.0, 4.0,
                           std::tan(xAngle * kDegrees) * 4.0 + distance / std::cos(xAngle * kDegrees) + 0.6);

    for (Tool* measuring : {static_cast<Tool*>(tool_.get()), static_cast<Tool*>(custom.get())}) {
        SCOPED_TRACE(measuring->GetName());
        // Region off: every cell of the cloud.
        Group(*measuring, 1).SetChecked(false);
        Refresh(*measuring);
        ASSERT_EQ(Run(*measuring, mesh), 0);
        for (std::uint32_t key = 0; key < 3; ++key) {
            ASSERT_EQ(State(*measuring, key), 0);
            EXPECT_NEAR(Value(*measuring, key), expected, 2e-5);
        }
    }
    ASSERT_EQ(Run(*point, mesh), 0);
    EXPECT_NEAR(Value(*point, 0), expected, 2e-5);

    // The custom tool in a region: the fitted surface is the cloud itself.
    Group(*custom, 1).SetChecked(true);
    PlaceRegion(*custom, -5.0, -5.0, -20.0, 10.0, 10.0, 60.0);
    ASSERT_EQ(Run(*custom, mesh), 0);
    ASSERT_EQ(State(*custom, 2), 0);
    EXPECT_NEAR(Value(*custom, 2), expected, 2e-5);
}

TEST_F(PointToPlaneTest, RegionCellsHeightsAndMarker) {
    plane_->SetPlane(0.0, 0.0, 1.0);
    auto mesh = MakeFlatMesh(10, 10, 1.0, 1.0, 0.0, 0.0, 3.0F);
    mesh->heights_[2 * 10 + 2] = 5.0F;   // farthest, inside
    mesh->heights_[2 * 10 + 5] = 9.0F;   // column 5 is the region's end: left out
    mesh->heights_[3 * 10 + 3] = 1e9F;   // empty
    mesh->heights_[4 * 10 + 3] = 50.0F;  // above the box
    PlaceRegion(*tool_, 1.5, 1.5, 0.0, 3.5, 3.5, 10.0);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    ASSERT_EQ(State(*tool_, 0), 0);
    EXPECT_DOUBLE_EQ(Value(*tool_, 0), 4.0);
    EXPECT_DOUBLE_EQ(Value(*tool_, 1), 2.0);
    // Columns and rows 2..4: nine cells, one empty, one too high.
    EXPECT_DOUBLE_EQ(Value(*tool_, 2), (4.0 + 6 * 2.0) / 7.0);
    EXPECT_FLOAT_EQ(tool_->Region().Marker()[0], 3.25F);
    EXPECT_FLOAT_EQ(tool_->Region().Marker()[2], 5.0F);

    struct Case {
        const char* name;
        double x, y, w, d;
    };
    const Case empty[] = {{"rows past the cloud", 0.0, 20.0, 5.0, 5.0},
                          {"first and last row coincide", 0.0, 2.0, 5.0, 0.5},
                          {"columns past the cloud", -30.0, 0.0, 5.0, 5.0}};
    for (const auto& c : empty) {
        SCOPED_TRACE(c.name);
        PlaceRegion(*tool_, c.x, c.y, 0.0, c.w, c.d, 10.0);
        ASSERT_EQ(Run(*tool_, mesh), 0);
        EXPECT_EQ(State(*tool_, 0), 1);
        EXPECT_TRUE(std::isnan(Value(*tool_, 2)));
        // The marker stands at the box's centre; its height is the last one found.
        EXPECT_FLOAT_EQ(tool_->Region().Marker()[0], static_cast<float>(c.x + c.w / 2.0));
        EXPECT_FLOAT_EQ(tool_->Region().Marker()[1], static_cast<float>(c.y + c.d / 2.0));
        EXPECT_FLOAT_EQ(tool_->Region().Marker()[2], 5.0F);
    }
    // Past the right edge: clipped, the last column not visited.
    PlaceRegion(*tool_, 6.5, 0.0, 0.0, 20.0, 1.5, 10.0);
    mesh->heights_[9] = 7.0F;
    ASSERT_EQ(Run(*tool_, mesh), 0);
    EXPECT_DOUBLE_EQ(Value(*tool_, 0), 2.0);
}

TEST_F(PointToPlaneTest, PercentilesKeepTheMiddleOfTheSortedDistances) {
    plane_->SetPlane(0.0, 0.0, 0.0);
    auto mesh = MakeFlatMesh(20, 20, 1.0, 1.0, 0.0, 0.0, 0.0F);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> heights(-3.0F, 3.0F);
    for (auto& height : mesh->heights_) {
        height = heights(random);
    }
    PlaceRegion(*tool_, -0.5, -0.5, -5.0, 20.0, 20.0, 10.0);
    struct Case {
        float low, high;
    };
    const Case cases[] = {{5.0F, 95.0F}, {0.0F, 100.0F}, {12.5F, 60.0F}, {-20.0F, 140.0F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << " .. " << c.high);
        SetFiltering(true, c.low, c.high);
        ASSERT_EQ(Run(*tool_, mesh), 0);
        // The region visits rows and columns 0 .. 18.
        std::vector<double> distances;
        for (std::size_t row = 0; row < 19; ++row) {
            for (std::size_t column = 0; column < 19; ++column) {
                distances.push_back(mesh->heights_[row * 20 + column]);
            }
        }
        const double n = static_cast<double>(distances.size());
        const auto low = static_cast<std::size_t>(std::round(std::clamp(c.low, 0.0F, 100.0F) * 0.01 * n));
        const auto high = static_cast<std::size_t>(std::round(std::clamp(c.high, 0.0F, 100.0F) * 0.01 * n));
        std::nth_element(distances.begin(), distances.begin() + low, distances.end());
        const double smallest = distances[low];
        std::nth_element(distances.begin(), distances.begin() + high - 1, distances.end());
        const double largest = distances[high - 1];
        std::sort(distances.begin(), distances.end());
        const double mean = std::accumulate(distances.begin() + low, distances.begin() + high, 0.0) /
                            static_cast<double>(high - low);
        ASSERT_EQ(State(*tool_, 0), 0);
        EXPECT_DOUBLE_EQ(Value(*tool_, 0), largest);
        EXPECT_DOUBLE_EQ(Value(*tool_, 1), smallest);
        EXPECT_EQ(Value(*tool_, 2), mean);
    }
    SetFiltering(true, 60.0F, 40.0F);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    EXPECT_EQ(State(*tool_, 0), 1) << "an empty percentile range";

    // Switching filtering off and on again makes the defaults anew.
    SetFiltering(false);
    EXPECT_TRUE(Group(*tool_, PointToPlane::FilteringInput).GetParameters().empty());
    Group(*tool_, PointToPlane::FilteringInput).SetChecked(true);
    Refresh(*tool_);
    EXPECT_FLOAT_EQ(std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                                    *Group(*tool_, PointToPlane::FilteringInput).GetParameter(0))
                                    .Value()
                                    .first),
                    95.0F);
}

TEST_F(PointToPlaneTest, TheKeptDistancesAreSummedInRankOrder) {
    // 20 distances (a level plane at 0): -7 .. -1, four a = 3 * 2^-55, two
    // 1 and 5 .. 11, scrambled. 35 .. 65 % keeps ranks 7 .. 12: a, a, a, a,
    // 1, 1. In rank order 4a = 1.5 ulp of 1, 1 + 4a rounds to 1 + 2^-51 and
    // the sum is 2 + 2^-51; with a 1 before any a the sum ends at 2.
    plane_->SetPlane(0.0, 0.0, 0.0);
    auto mesh = MakeFlatMesh(21, 2, 1.0, 1.0, 0.0, 0.0, 0.0F);
    const float a = std::ldexp(3.0F, -55);
    const float row[] = {1.0F, 5.0F, a,     -1.0F, 6.0F,  a, -2.0F, 1.0F,  7.0F,  -3.0F,
                         a,    8.0F, -4.0F, 9.0F,  -5.0F, a, 10.0F, -6.0F, 11.0F, -7.0F};
    std::copy(std::begin(row), std::end(row), mesh->heights_.begin());
    PlaceRegion(*tool_, -0.5, -0.5, -10.0, 21.0, 2.0, 30.0);
    SetFiltering(true, 35.0F, 65.0F);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    ASSERT_EQ(State(*tool_, 2), 0);
    EXPECT_EQ(Value(*tool_, 0), 1.0);
    EXPECT_EQ(Value(*tool_, 1), std::ldexp(3.0, -55));
    EXPECT_EQ(Value(*tool_, 2), (2.0 + std::ldexp(1.0, -51)) / 6.0);
}

TEST_F(PointToPlaneTest, EqualKeptDistancesRankInVisitingOrder) {
    // A level plane at 0: the distances are the heights, -0 and +0 equal,
    // so the zeros rank in visiting order. 0 .. 100 % of 4 keeps ranks 0 .. 3:
    // the minimum is rank 0, the maximum rank 3. Below zero: with -1 and -2
    // visited, the zeros are ranks 2 and 3 and the maximum is the zero
    // visited second.
    plane_->SetPlane(0.0, 0.0, 0.0);
    struct Case {
        float row[4];
        double max, min, average;
        bool maxNegative, minNegative;
    };
    const Case cases[] = {
        {{-0.0F, 2.0F, 0.0F, 1.0F}, 2.0, 0.0, 0.75, false, true},
        {{0.0F, 2.0F, -0.0F, 1.0F}, 2.0, 0.0, 0.75, false, false},
        {{0.0F, -1.0F, -0.0F, -2.0F}, 0.0, -2.0, -0.75, true, true},
        {{-0.0F, -1.0F, 0.0F, -2.0F}, 0.0, -2.0, -0.75, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.row[0] << " " << c.row[1] << " " << c.row[2] << " " << c.row[3]);
        auto mesh = MakeFlatMesh(5, 2, 1.0, 1.0, 0.0, 0.0, 0.0F);
        std::copy(std::begin(c.row), std::end(c.row), mesh->heights_.begin());
        PlaceRegion(*tool_, -0.5, -0.5, -5.0, 5.0, 2.0, 10.0);
        SetFiltering(true, 0.0F, 100.0F);
        ASSERT_EQ(Run(*tool_, mesh), 0);
        ASSERT_EQ(State(*tool_, 0), 0);
        EXPECT_EQ(Value(*tool_, 0), c.max);
        EXPECT_EQ(std::signbit(Value(*tool_, 0)), c.maxNegative);
        EXPECT_EQ(Value(*tool_, 1), c.min);
        EXPECT_EQ(std::signbit(Value(*tool_, 1)), c.minNegative);
        EXPECT_EQ(Value(*tool_, 2), c.average);
    }
}

TEST_F(PointToPlaneTest, FilteredRunsPlaceTheMarkerAtTheFirstFarthestPoint) {
    // 40 visited rows of 4 cells at height 1 (a level plane at 0), 4 at
    // row 5 and 7 at rows 30 and 38, far from the first rows: the marker
    // takes the height 7 and stands at the region's centre; 0 .. 100 %
    // keeps all 160 distances.
    plane_->SetPlane(0.0, 0.0, 0.0);
    auto mesh = MakeFlatMesh(5, 41, 1.0, 1.0, 0.0, 0.0, 1.0F);
    mesh->heights_[5 * 5 + 1] = 4.0F;
    mesh->heights_[30 * 5 + 2] = 7.0F;
    mesh->heights_[38 * 5 + 0] = 7.0F;
    // Columns 0 .. 3 and rows 0 .. 39: the region's last cells are left out.
    PlaceRegion(*tool_, -0.5, -0.5, 0.0, 5.0, 41.0, 10.0);
    SetFiltering(true, 0.0F, 100.0F);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    ASSERT_EQ(State(*tool_, 0), 0);
    EXPECT_EQ(Value(*tool_, 0), 7.0);
    EXPECT_EQ(Value(*tool_, 1), 1.0);
    EXPECT_EQ(Value(*tool_, 2), (157.0 + 4.0 + 14.0) / 160.0);
    EXPECT_FLOAT_EQ(tool_->Region().Marker()[0], 2.0F);
    EXPECT_FLOAT_EQ(tool_->Region().Marker()[1], 20.0F);
    EXPECT_FLOAT_EQ(tool_->Region().Marker()[2], 7.0F);
}

TEST_F(PointToPlaneTest, NoPlaneNoCloudOrFailedAnchoringMarkTheOutputsNotValid) {
    // A level plane at 0 under a cloud at 1: every distance is 1.
    plane_->SetPlane(0.0, 0.0, 0.0);
    const auto mesh = MakeFlatMesh(10, 10, 1.0, 1.0, 0.0, 0.0, 1.0F);
    PlaceRegion(*tool_, -0.5, -0.5, -5.0, 20.0, 20.0, 10.0);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    ASSERT_EQ(State(*tool_, 2), 0);
    ASSERT_DOUBLE_EQ(Value(*tool_, 2), 1.0);
    // No cloud: not valid, the value left as it was.
    EXPECT_EQ(Run(*tool_, nullptr), 2);
    EXPECT_EQ(State(*tool_, 2), 1);
    EXPECT_DOUBLE_EQ(Value(*tool_, 2), 1.0);
    // A failed anchoring: the same.
    ASSERT_EQ(Run(*tool_, mesh), 0);
    FailAnchoring(*tool_);
    EXPECT_EQ(Run(*tool_, mesh), 4);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool_, key), 1);
        EXPECT_DOUBLE_EQ(Value(*tool_, key), 1.0);
    }
}

TEST_F(PointToPlaneTest, APlaneValueThatIsNoNumberLeavesNoValue) {
    plane_->SetPlane(0.0, 0.0, 0.0);
    const auto mesh = MakeFlatMesh(10, 10, 1.0, 1.0, 0.0, 0.0, 1.0F);
    PlaceRegion(*tool_, -0.5, -0.5, -5.0, 20.0, 20.0, 10.0);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    plane_->SetPlane(0.0, std::nan(""), 0.0);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    EXPECT_EQ(State(*tool_, 2), 1);
    EXPECT_TRUE(std::isnan(Value(*tool_, 2)));
}

TEST_F(PointToPlaneTest, APlaneAtARightAngleIsMeasured) {
    // x angle 90: n = (0, -1, ~6e-17), distance 1, so a cell's distance is
    // -y - 1. The region's range is rows 0 .. 9, of which 0 .. 8 are visited
    // (y = 0 .. 8).
    plane_->SetPlane(90.0, 0.0, 1.0);
    const auto mesh = MakeFlatMesh(10, 10, 1.0, 1.0, 0.0, 0.0, 1.0F);
    PlaceRegion(*tool_, -0.5, -0.5, -5.0, 20.0, 20.0, 10.0);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    ASSERT_EQ(State(*tool_, 0), 0);
    EXPECT_NEAR(Value(*tool_, 0), -1.0, 1e-9);
    EXPECT_NEAR(Value(*tool_, 1), -9.0, 1e-9);
    EXPECT_NEAR(Value(*tool_, 2), -5.0, 1e-9);
}

TEST_F(PointToPlaneTest, TypedPlaneIsReadBackAsItsOffsetAlongTheNormal) {
    auto typed = AddTool<FeatureCreatePlane>();
    typed->GetOutputFeatures().at(0)->SetActive(true);
    const std::array<float, 3> values{25.0F, -10.0F, 4.0F};
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                        *typed->GetInputParameters().at(FeatureCreatePlane::XAngleInput + slot))
                        .Value()
                        .first) = values[slot];
    }
    Refresh(*typed);
    RunConfluence(job_);
    auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        tool_->GetInputParameters().at(PointToPlane::PlaneInput));
    ASSERT_TRUE(list->ActiveListItemByKey(typed->GetOutputFeatures().at(0)->GetRunTimeGuid()));
    RunConfluence(job_);
    ASSERT_EQ(Run(*typed, SmallMesh()), 0);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*typed, key), 0);
        EXPECT_FLOAT_EQ(static_cast<float>(Value(*typed, key)), values[key]);
    }
    // Cells on the typed plane are 0 away, cells 1 along its normal are 1.
    PlaneGeometry::Slopes slopes;
    ASSERT_TRUE(PlaneGeometry::ToSlopes({25.0, -10.0, 4.0}, slopes));
    PlaneGeometry::Vector normal{};
    ASSERT_TRUE(PlaneGeometry::Normal(25.0, -10.0, normal));
    auto mesh = SlopedMesh(slopes.x_slope, slopes.y_slope, slopes.height, 1.0 / normal[2]);
    Group(*tool_, 1).SetChecked(false);
    Refresh(*tool_);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    EXPECT_NEAR(Value(*tool_, 0), 1.0, 1e-5);
    EXPECT_NEAR(Value(*tool_, 1), 1.0, 1e-5);
}

}  // namespace
}  // namespace Quorvane::tools

namespace Quorvane::tools {
namespace {

class PointToPlaneCustomTest : public PointToPlaneTest {
protected:
    void SetUp() override {
        PointToPlaneTest::SetUp();
        custom_ = AddTool<PointToPlaneCustom>();
        Bind(*custom_, PointToPlaneCustom::PlaneInput, *plane_);
        plane_->SetPlane(0.0, 0.0, 0.0);
    }
    void SetThreshold(float threshold) const {
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                        *custom_->GetInputParameters().at(PointToPlaneCustom::ThresholdInput))
                        .Value()
                        .first) = threshold;
        Refresh(*custom_);
    }
    std::shared_ptr<PointToPlaneCustom> custom_;
};

TEST_F(PointToPlaneCustomTest, MeasuresTheUpperSurfaceWithinTheBand) {
    // Low half at 1, high half at 3 (columns 10 and up), one column at 3.1.
    auto mesh = MakeFlatMesh(20, 20, 0.1, 0.1, 0.0, 0.0, 1.0F);
    for (std::int32_t row = 0; row < 20; ++row) {
        for (std::int32_t column = 10; column < 20; ++column) {
            mesh->heights_[static_cast<std::size_t>(row) * 20 + column] = column == 12 ? 3.1F : 3.0F;
        }
    }
    PlaceRegion(*custom_, -0.05, -0.05, 0.0, 1.9, 1.9, 10.0);
    struct Case {
        float threshold;
        bool measured;
    };
    for (const Case c : {Case{0.2F, true}, Case{-0.2F, true}, Case{0.0F, false}}) {
        SCOPED_TRACE(c.threshold);
        SetThreshold(c.threshold);
        ASSERT_EQ(Run(*custom_, mesh), 0);
        if (!c.measured) {
            EXPECT_EQ(State(*custom_, 0), 1) << "a band of 0 holds no point";
            continue;
        }
        ASSERT_EQ(State(*custom_, 0), 0);
        EXPECT_NEAR(Value(*custom_, 0), 3.1, 1e-6);
        EXPECT_NEAR(Value(*custom_, 1), 3.0, 1e-6) << "the low half lies outside the band";
    }
    // A flat region: nothing lies above its mean, no plane is fitted.
    SetThreshold(0.2F);
    PlaceRegion(*custom_, -0.05, -0.05, 0.0, 0.8, 1.9, 10.0);
    ASSERT_EQ(Run(*custom_, mesh), 0);
    EXPECT_EQ(State(*custom_, 0), 1);
}

TEST_F(PointToPlaneCustomTest, ColumnEdgesInThousandthsUnlikePointToPlane) {
    auto mesh = MakeFlatMesh(20, 20, 0.1, 0.1, 0.0, 0.0, 3.0F);
    for (std::int32_t row = 0; row < 20; ++row) {
        mesh->heights_[static_cast<std::size_t>(row) * 20 + 2] = 3.1F;
    }
    // x from 0.2004: column 2 (200 / 100 after rounding) for the custom
    // tool, column 3 for point to plane.
    PlaceRegion(*custom_, 0.2004, 0.0, 0.0, 0.5, 0.6, 10.0);
    PlaceRegion(*tool_, 0.2004, 0.0, 0.0, 0.5, 0.6, 10.0);
    ASSERT_EQ(Run(*custom_, mesh), 0);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    ASSERT_EQ(State(*custom_, 0), 0);
    EXPECT_NEAR(Value(*custom_, 0), 3.1, 1e-6);
    ASSERT_EQ(State(*tool_, 0), 0);
    EXPECT_NEAR(Value(*tool_, 0), 3.0, 1e-6);
}

}  // namespace
}  // namespace Quorvane::tools
