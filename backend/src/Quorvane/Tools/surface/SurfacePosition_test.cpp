/*
 * Checks the surface position tool on small synthetic clouds whose answers can be worked out by
 * hand or from the grid itself. The fixture builds a tool, picks the position to search for and
 * refreshes it so that the changed parameters are cached before a run. The tests then compare
 * outputs and point feature after good runs, limited runs and runs that find nothing. Others
 * inspect the primitives drawn from those results and the loading of a stored tree, and the last
 * one tests the helper that looks for numbers that are not finite.
 */
#include "Quorvane/Tools/surface/SurfacePosition.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"
#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBatchNumbersTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "common/primitive/Primitives3D.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;

// z = 10 - ((x - 1)^2 + (y + 2)^2) / 10 on x -6 .. 6, y -8 .. 6 at 0.5 mm:
// its apex at (1, -2, 10).
double Paraboloid(double x, double y) {
    return 10.0 - ((x - 1.0) * (x - 1.0) + (y + 2.0) * (y + 2.0)) / 10.0;
}

// The grid has 25 columns and 29 rows, so x ends at -6 + 24 * 0.5 = 6 and y at -8 + 28 * 0.5 = 6.
// The apex (1, -2) falls exactly on column 14, row 12, which is why tests can expect it without an
// interpolation error.
std::shared_ptr<scan::ScanPointCloudMesh> ParaboloidCloud() {
    return std::make_shared<scan::ScanPointCloudMesh>(
        testing::GridCloud(25, 29, 0.5, 0.5, -6.0, -8.0, Paraboloid, 5.0));
}

class SurfacePositionTest : public testing::FeatureToolTest {
protected:
    // Gives a tool with all three outputs active. Outputs 1 and 2 are switched on after the first
    // refresh, so a second one is needed for the cached active flags to include them.
    std::shared_ptr<SurfacePosition> AddPosition(std::int32_t type, bool region) {
        auto tool = AddTool<SurfacePosition>();
        Choose(*tool, type);
        auto& group =
            dynamic_cast<GroupParameter&>(*tool->GetInputParameters().at(SurfacePosition::RegionInput));
        group.SetChecked(region);
        Refresh(*tool);
        for (std::uint32_t key = 1; key < 3; ++key) {
            Output(*tool, key).SetActive(true);
        }
        Refresh(*tool);
        return tool;
    }
    // The assertion ends only this helper when it fails, not the calling test; the refresh is then
    // skipped and the caller goes on with the previous choice.
    static void Choose(Tool& tool, std::int32_t type) {
        ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                        *tool.GetInputParameters().at(SurfacePosition::FeatureInput))
                        .ActiveListItemByKey(type));
        Refresh(tool);
    }
};

// Each case runs a fresh tool on the whole cloud and compares both the outputs and the feature.
// Where several points share the extreme, the expected one is the first in row order: x = 6 occurs
// in all 29 rows and the row at y = -8 is taken, and y = -8 occurs in all 25 columns and the
// column at x = -6 is taken.
TEST_F(SurfacePositionTest, PositionsOnAParaboloid) {
    // The expected positions from the grid's own points.
    const auto mesh = ParaboloidCloud();
    double sx = 0.0, sy = 0.0, sz = 0.0, w = 0.0, wx = 0.0, wy = 0.0, wz = 0.0;
    std::vector<double> zs;
    for (std::int32_t r = 0; r < mesh->height_; ++r) {
        for (std::int32_t c = 0; c < mesh->width_; ++c) {
            const double x = -6.0 + 0.5 * c, y = -8.0 + 0.5 * r, z = testing::CellOf(*mesh, c, r);
            sx += x, sy += y, sz += z, zs.push_back(z);
            // The weight is the absolute height, which matters here because the surface dips below
            // 0 near one corner: at (-6, 6) it is 10 - (49 + 64) / 10 = -1.3.
            w += std::fabs(z), wx += std::fabs(z) * x, wy += std::fabs(z) * y, wz += std::fabs(z) * z;
        }
    }
    const double n = static_cast<double>(zs.size());
    std::sort(zs.begin(), zs.end());
    struct Case {
        std::int32_t type;
        double x, y, z, tolerance;
    };
    // The median takes column 12 of 25, x = -6 + 6 = 0, and row 14 of 29, y = -8 + 7 = -1, while
    // its height is entry 362 of the 725 sorted ones. So the three numbers need not belong to one
    // point. The centroid's expected height is half the weighted mean of z.
    const Case cases[] = {
        {CloudPosition::kMaxZ, 1.0, -2.0, 10.0, 1e-6},
        {CloudPosition::kMinZ, -6.0, 6.0, Paraboloid(-6.0, 6.0), 1e-5},
        {CloudPosition::kMaxX, 6.0, -8.0, Paraboloid(6.0, -8.0), 1e-5},
        {CloudPosition::kMinY, -6.0, -8.0, Paraboloid(-6.0, -8.0), 1e-5},
        {CloudPosition::kAverage, sx / n, sy / n, sz / n, 1e-5},
        // Median column, row and height; the height through the 16-bit code.
        {CloudPosition::kMedian, 0.0, -1.0, zs[zs.size() / 2], 2e-3},
        {CloudPosition::kCentroid, wx / w, wy / w, 0.5 * wz / w, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto tool = AddPosition(c.type, false);
        tool->GetOutputFeatures().at(0)->SetActive(true);
        Refresh(*tool);
        ASSERT_EQ(Run(*tool, mesh), kPointCloudStatusOk);
        const double expected[] = {c.x, c.y, c.z};
        for (std::uint32_t key = 0; key < 3; ++key) {
            EXPECT_EQ(State(*tool, key), 0) << key;
            EXPECT_NEAR(Value(*tool, key), expected[key], c.tolerance) << key;
            const auto& feature = *tool->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(key);
            EXPECT_EQ(feature.GetValid(), 0) << key;
            // Compared without a tolerance, as PostVek copies the output's number instead of
            // measuring again.
            EXPECT_DOUBLE_EQ(testing::RawValueOf(const_cast<parameter::Parameter&>(feature)),
                             Value(*tool, key));
        }
    }
}

// The best point left is (3, -2) with 10 - 4 / 10 = 9.6, just under the band's top of 9.7. The
// apex is shut out twice, by x = 1 and by its height of 10, so a result of 10 would show that the
// region was not applied.
TEST_F(SurfacePositionTest, ARegionLimitsTheSearchInItsBand) {
    // Max Z among the points of x 3 .. 5, y -8 .. 6 whose height lies in 0 .. 9.7.
    auto tool = AddPosition(CloudPosition::kMaxZ, true);
    auto& group = dynamic_cast<GroupParameter&>(*tool->GetInputParameters().at(SurfacePosition::RegionInput));
    // The first three numbers are the lower corner and the next three the extents: x from 3 to 3 +
    // 2 = 5, y from -8 to -8 + 14 = 6, z from 0 to 9.7.
    const double box[] = {3.0, -8.0, 0.0, 2.0, 14.0, 9.7, 0.0};
    for (std::uint32_t child = 0; child < 7; ++child) {
        testing::RawValueOf(*group.GetParameter(child)) = box[child];
    }
    // The box was written straight into the parameters, so the tool has to cache it before the
    // run.
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, ParaboloidCloud()), kPointCloudStatusOk);
    EXPECT_DOUBLE_EQ(Value(*tool, 0), 3.0);
    EXPECT_NEAR(Value(*tool, 1), -2.0, 1e-9);
    EXPECT_NEAR(Value(*tool, 2), Paraboloid(3.0, -2.0), 1e-5);
    // Unchecked: the whole cloud again.
    group.SetChecked(false);
    Refresh(*tool);
    EXPECT_FALSE(group.GetParameter(0)->IsActive());
    EXPECT_TRUE(group.IsCollapsed());
    ASSERT_EQ(Run(*tool, ParaboloidCloud()), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*tool, 2), 10.0, 1e-6);
}

// Each case first makes a good run on the paraboloid, so that real numbers are there to be
// replaced or kept. The table covers runs that find no position and a failed anchoring; the run
// without any cloud follows separately because its numbers stay.
TEST_F(SurfacePositionTest, NoPositionLeavesOutputsAndFeatureInvalid) {
    struct Case {
        const char* what;
        std::int32_t type;
        std::shared_ptr<scan::ScanPointCloudMesh> mesh;
        bool failAnchoring;
        std::int32_t status;
    };
    const auto flat = std::make_shared<scan::ScanPointCloudMesh>(
        testing::GridCloud(8, 8, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 0.0; }));
    const auto empty = std::make_shared<scan::ScanPointCloudMesh>(
        testing::GridCloud(8, 8, 1.0, 1.0, 0.0, 0.0, [](double, double) { return NAN; }));
    // With all heights 0 the weights of the centroid add up to 0, so there is no centre to give.
    // Both this and the cloud without points still return the Ok status: the missing position
    // shows in the outputs' state, not in the run's status.
    const Case cases[] = {
        {"a centroid of heights all 0", CloudPosition::kCentroid, flat, false, kPointCloudStatusOk},
        {"no valid point", CloudPosition::kAverage, empty, false, kPointCloudStatusOk},
        {"failed anchoring", CloudPosition::kMaxZ, ParaboloidCloud(), true, kPointCloudStatusAnchoringFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tool = AddPosition(c.type, false);
        tool->GetOutputFeatures().at(0)->SetActive(true);
        Refresh(*tool);
        ASSERT_EQ(Run(*tool, ParaboloidCloud()), kPointCloudStatusOk);
        // Kept from the good run, to prove later that failed anchoring leaves the feature's
        // numbers alone.
        std::array<double, 3> found{};
        for (std::uint32_t key = 0; key < 3; ++key) {
            found[key] = Value(*tool, key);
        }
        // Must come after the good run, or the feature would have no earlier position to keep.
        if (c.failAnchoring) {
            FailAnchoring(*tool);
        }
        EXPECT_EQ(Run(*tool, c.mesh), c.status);
        for (std::uint32_t key = 0; key < 3; ++key) {
            EXPECT_EQ(State(*tool, key), 1) << key;
            EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
            auto& feature = *tool->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(key);
            EXPECT_EQ(feature.GetValid(), 1) << key;
            if (c.failAnchoring) {
                // The feature keeps the last position found, marked not valid.
                EXPECT_DOUBLE_EQ(testing::RawValueOf(feature), found[key]) << key;
            } else {
                EXPECT_TRUE(std::isnan(testing::RawValueOf(feature))) << key;
            }
        }
        // Texts at the area's centre only: no line, no marker, nothing not finite.
        tool->BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>("position");
        ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
        for (const auto& primitive : batch->GetPrimitives()) {
            // After failed anchoring other primitive types are accepted, and only the check for
            // finite numbers below applies.
            EXPECT_TRUE(c.failAnchoring ||
                        primitive->GetType() == primitive::Primitive::FloatValueWithChecked3D);
        }
        EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");
    }
    // Without a cloud the last position (the apex) stays, in the outputs and
    // the feature, no longer valid.
    auto tool = AddPosition(CloudPosition::kMaxZ, false);
    tool->GetOutputFeatures().at(0)->SetActive(true);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, ParaboloidCloud()), kPointCloudStatusOk);
    // A null mesh takes the early way out of Vek, so unlike the cases above the outputs still hold
    // the apex and not NaN.
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    const std::array<double, 3> apex{1.0, -2.0, 10.0};
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_NEAR(Value(*tool, key), apex[key], 1e-6) << key;
        auto& feature = *tool->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(key);
        EXPECT_EQ(feature.GetValid(), 1) << key;
        EXPECT_NEAR(testing::RawValueOf(feature), apex[key], 1e-6) << key;
    }
}

// Uses one valid result to count what is drawn, then switches the feature's active flag without a
// new run to see which changes need a caching and which act at once. The tool's stored tree
// finally serves to test loading with a region that is too short.
TEST_F(SurfacePositionTest, AValidPositionIsDrawnWithLinesMarkersAndTexts) {
    auto tool = AddPosition(CloudPosition::kMaxZ, false);
    tool->GetOutputFeatures().at(0)->SetActive(true);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, ParaboloidCloud()), kPointCloudStatusOk);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>("position");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    std::size_t lines = 0, markers = 0, texts = 0;
    for (const auto& primitive : batch->GetPrimitives()) {
        lines += primitive->GetType() == primitive::Primitive::Line3D ? 1 : 0;
        markers += primitive->GetType() == primitive::Primitive::PointMarker3D ? 1 : 0;
        texts += primitive->GetType() == primitive::Primitive::FloatValueWithChecked3D ? 1 : 0;
    }
    // X and Y: a guide line and a drop line each; Z: its drop line; a marker
    // each and one for the feature.
    EXPECT_EQ(lines, 5u);
    EXPECT_EQ(markers, 4u);
    EXPECT_EQ(texts, 3u);
    EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");

    // The feature's marker follows its active flag as it is when drawn,
    // bound to the GUID of the last caching that found it active.
    const auto feature = tool->GetOutputFeatures().at(0);
    const std::string cached = feature->GetRunTimeGuid();
    // Draws into a new batch at each call and counts only the point markers bound to the GUID
    // taken above, which leaves out the three markers of the outputs.
    const auto featureMarkers = [&] {
        tool->BeginPrimitiveBatch();
        auto drawn = std::make_shared<primitive::PrimitiveBatch>("position");
        EXPECT_TRUE(tool->UpdatePrimitiveBatch(drawn));
        std::size_t count = 0;
        for (const auto& primitive : drawn->GetPrimitives()) {
            count += primitive->GetType() == primitive::Primitive::PointMarker3D &&
                             primitive->GetTargetRunTimeGuid() == cached
                         ? 1
                         : 0;
        }
        return count;
    };
    EXPECT_EQ(featureMarkers(), 1u);
    // No refresh follows, so the marker can vanish only because drawing asks for the flag itself.
    feature->SetActive(false);
    EXPECT_EQ(featureMarkers(), 0u);
    // This caching finds the feature inactive and therefore does not touch the stored GUID, which
    // the next count relies on.
    Refresh(*tool);
    feature->SetActive(true);
    EXPECT_EQ(featureMarkers(), 1u) << "an inactive caching keeps the GUID";

    // A region short of a value is refused while ticked; unticked, its
    // values are not read and the tool loads.
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    for (const bool ticked : {true, false}) {
        Json::Value cut = stored;
        for (auto& input : cut["input_parameters"]) {
            if (input["index"].asUInt() == SurfacePosition::RegionInput) {
                // Leaves five of the region's seven values. Only the checked flag differs between
                // the two rounds, so it alone decides whether the load succeeds.
                input["value"]["group"].resize(5);
                input["value"]["checked"] = ticked;
            }
        }
        auto read = std::make_shared<SurfacePosition>(tool->GetGuid(), utility::UUID::GenerateUUID());
        EXPECT_EQ(read->ConvertFromJsonValue(cut), !ticked) << ticked;
    }
}

// The check the drawing tests rely on sees a place that is not finite, and
// only that: a label's shown value may be NaN.
TEST(SurfaceBatchNumbersTest, FindsThePlacesThatAreNotFinite) {
    primitive::PrimitiveBatch batch("numbers");
    batch.AddPrimitive<primitive::PointMarker3DPrimitive>(primitive::Primitive::PointMarker3D, 0)
        ->position = {1.0F, std::numeric_limits<float>::quiet_NaN(), 0.0F};
    batch
        .AddPrimitive<primitive::FloatValueTextWithChecked3D>(primitive::Primitive::FloatValueWithChecked3D,
                                                              0)
        ->float_value = std::numeric_limits<double>::quiet_NaN();
    // The marker was added first and its NaN is the y component, hence primitives[0] and
    // position[1]. The label at index 1 must add no line of its own although its value is NaN.
    EXPECT_EQ(testing::NonFiniteNumbers(batch), "primitives[0].position[1]\n");
}

}  // namespace
}  // namespace Quorvane::tools
