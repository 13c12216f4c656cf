#include "Quorvane/Tools/surface/SurfaceEdgeDistance.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using EdgeDistance = SurfaceEdgeDistance;

constexpr double kEdgeDistanceDegree = 0.017453292519943295;

// -10 .. 10 on both axes at 0.1 mm.
std::shared_ptr<scan::ScanPointCloudMesh> DistanceCloud(const std::function<double(double, double)>& z) {
    return std::make_shared<scan::ScanPointCloudMesh>(
        testing::SurfaceGrid(201, 201, 0.1, 0.1, -10.0, -10.0, z));
}

// A band 2 mm high between two edges: across y from -5 to 5 (edges along
// X), or across x (edges along Y); the lower edge turned by degrees about
// its middle.
std::shared_ptr<scan::ScanPointCloudMesh> Band(bool alongX, double degrees = 0.0, double tilt = 0.0) {
    const double t = std::tan(degrees * kEdgeDistanceDegree), slope = std::tan(tilt * kEdgeDistanceDegree);
    return DistanceCloud([=](double x, double y) {
        const double across = alongX ? y : x, along = alongX ? x : y;
        const bool inside = across > -5.0 + t * along && across < 5.0;
        return slope * y + (inside ? 2.0 : 0.0);
    });
}

struct LineValues {
    bool exists;
    double k, b;
    std::uint8_t state;
};

class SurfaceEdgeDistanceTest : public testing::FeatureToolTest {
protected:
    std::shared_ptr<EdgeDistance> MakeDistanceTool(bool alongX) {
        auto tool = AddTool<EdgeDistance>();
        for (auto& [index, feature] : tool->GetOutputFeatures()) {
            feature->SetActive(true);
        }
        if (alongX) {
            SetBox(*tool, EdgeDistance::kLeftRegionInput, {-8.0, -8.0, -5.0, 16.0, 6.0, 20.0});
            SetBox(*tool, EdgeDistance::kRightRegionInput, {-8.0, 2.0, -5.0, 16.0, 6.0, 20.0});
            Choose(*tool->GetInputParameters().at(EdgeDistance::kLeftDirectionInput), 1);
            Choose(*tool->GetInputParameters().at(EdgeDistance::kRightDirectionInput), 3);
        } else {
            SetBox(*tool, EdgeDistance::kLeftRegionInput, {-8.0, -8.0, -5.0, 6.0, 16.0, 20.0});
            SetBox(*tool, EdgeDistance::kRightRegionInput, {2.0, -8.0, -5.0, 6.0, 16.0, 20.0});
        }
        auto& detection = Detection(*tool);
        Choose(*detection.GetParameter(2), 2);  // rising or falling
        SetFloat(*detection.GetParameter(3), 0.5F);
        Refresh(*tool);
        return tool;
    }
    static GroupParameter& Detection(const EdgeDistance& tool) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(EdgeDistance::kDetectionInput));
    }
    static void SetBox(EdgeDistance& tool, std::uint32_t input, const std::array<double, 6>& box) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(tool.GetInputParameters().at(input));
        for (std::uint32_t child = 0; child < 6; ++child) {
            testing::RawValueOf(*group->GetParameter(child)) = box[child];
        }
        Refresh(tool);
    }
    static void Choose(parameter::Parameter& parameter, std::int32_t key) {
        ASSERT_TRUE(dynamic_cast<Int32ListOneActiveValueParameter&>(parameter).ActiveListItemByKey(key));
    }
    static void SetFloat(parameter::Parameter& parameter, float value) {
        std::get<1>(dynamic_cast<FloatValueParameter&>(parameter).Value().first) = value;
    }
    static LineValues Line(const EdgeDistance& tool, std::uint32_t feature) {
        const auto& line = *tool.GetOutputFeatures().at(feature);
        return {dynamic_cast<parameter::BooleanValueParameter&>(*line.GetSpecialParmeterByIndex(0)).Value(),
                testing::RawValueOf(*line.GetSpecialParmeterByIndex(1)),
                testing::RawValueOf(*line.GetSpecialParmeterByIndex(2)),
                line.GetSpecialParmeterByIndex(2)->GetValid()};
    }
    static double PointValue(const EdgeDistance& tool, std::uint32_t feature, std::uint32_t index) {
        return testing::RawValueOf(*tool.GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(index));
    }
    static void ExpectNoResult(const EdgeDistance& tool) {
        for (std::uint32_t key = 0; key < EdgeDistance::OutputCount; ++key) {
            EXPECT_EQ(State(tool, key), 1) << key;
            EXPECT_TRUE(std::isnan(Value(tool, key))) << key;
        }
        EXPECT_EQ(Line(tool, 0).state, 1);
        EXPECT_EQ(tool.GetOutputFeatures().at(2)->GetSpecialParmeterByIndex(0)->GetValid(), 1);
    }
};

TEST_F(SurfaceEdgeDistanceTest, ANewToolAndItsDetectionChildren) {
    auto tool = AddTool<EdgeDistance>();
    const char* const names[] = {
        "Region Left",  "Region Right", "Search Direction Left", "Search Direction Right",
        "Path Spacing", "Path Width",   "Outlier Fraction",      "Detection Mode",
        "Plane"};
    for (std::uint32_t key = 1; key <= 9; ++key) {
        EXPECT_EQ(tool->GetInputParameters().at(key)->GetName(), names[key - 1]);
    }
    EXPECT_EQ(Output(*tool, 0).GetName(), "Distance");
    EXPECT_EQ(tool->GetOutputFeatures().size(), 4u);
    auto& detection = Detection(*tool);
    for (std::uint32_t child = 0; child <= 8; ++child) {
        EXPECT_TRUE(detection.GetParameter(child)) << child;
    }
    // Step direction keys to the search's 1 rising, 2 falling, 3 either.
    const std::pair<std::int32_t, std::int32_t> directions[] = {{0, 1}, {1, 2}, {2, 3}};
    for (const auto& [key, record] : directions) {
        Choose(*detection.GetParameter(2), key);
        Refresh(*tool);
        EXPECT_EQ(tool->GetEdgeInput().edge_par.direction, record);
    }
    // Corner mode: one child, and its corner reaches the search.
    Choose(*detection.GetParameter(0), 1);
    Refresh(*tool);
    ASSERT_TRUE(detection.GetParameter(1));
    EXPECT_FALSE(detection.GetParameter(2));
    Choose(*detection.GetParameter(1), 6);
    Refresh(*tool);
    EXPECT_EQ(tool->GetEdgeInput().detection_mode, 2);
    EXPECT_EQ(tool->GetEdgeInput().corner, 6);
    Choose(*detection.GetParameter(0), 0);
    Refresh(*tool);
    EXPECT_TRUE(detection.GetParameter(8));
    EXPECT_EQ(tool->GetEdgeInput().detection_mode, 1);
}

TEST_F(SurfaceEdgeDistanceTest, ParallelAndTurnedEdges) {
    struct BandCase {
        const char* name;
        bool alongX;
        double turn;
        double distance, angle;
    };
    const BandCase cases[] = {
        {"edges along X", true, 0.0, 10.0, 0.0},
        {"edges along Y", false, 0.0, 10.0, 0.0},
        {"the left edge turned by 10 degrees", true, 10.0, 10.0, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tool = MakeDistanceTool(c.alongX);
        ASSERT_EQ(Run(*tool, Band(c.alongX, c.turn)), kPointCloudStatusOk);
        ASSERT_EQ(State(*tool, EdgeDistance::Distance), 0);
        ASSERT_EQ(State(*tool, EdgeDistance::Angle), 0);
        // From a turned left line the right points lie 10 cos(turn) away on average.
        EXPECT_NEAR(Value(*tool, EdgeDistance::Distance), c.distance * std::cos(c.turn * kEdgeDistanceDegree),
                    0.2);
        EXPECT_NEAR(Value(*tool, EdgeDistance::Angle), c.angle, 0.3);
        const LineValues left = Line(*tool, 0);
        EXPECT_EQ(left.state, 0);
        if (c.alongX) {
            EXPECT_TRUE(left.exists);
            EXPECT_NEAR(left.k, std::tan(c.turn * kEdgeDistanceDegree), 0.01);
            EXPECT_NEAR(left.b, -5.0, 0.15);
            if (c.turn == 0.0) {
                EXPECT_NEAR(PointValue(*tool, 2, 1), 0.0, 0.15) << "halfway between the edges";
            }
        } else {
            EXPECT_FALSE(left.exists) << "an edge along Y has no slope: its X is b";
            EXPECT_NEAR(left.b, -5.0, 0.15);
            EXPECT_NEAR(PointValue(*tool, 2, 0), 0.0, 0.15);
        }
        EXPECT_DOUBLE_EQ(PointValue(*tool, 3, 2), 0.0);
    }
}

TEST_F(SurfaceEdgeDistanceTest, AReferencePlaneGivesItsFrame) {
    auto tool = MakeDistanceTool(true);
    ASSERT_EQ(Run(*tool, Band(true)), kPointCloudStatusOk);
    const LineValues cloudLine = Line(*tool, 0);
    auto plane = AddSource(PlaneFeature::kFeatureType);
    plane->SetPlane(0.0, 0.0, 0.0);
    Bind(*tool, EdgeDistance::kPlaneInput, *plane);
    // A level plane: the plane frame is the plan with y mirrored.
    ASSERT_EQ(Run(*tool, Band(true)), kPointCloudStatusOk);
    const LineValues planeLine = Line(*tool, 0);
    ASSERT_EQ(planeLine.state, 0);
    EXPECT_NEAR(planeLine.k, -cloudLine.k, 1e-6);
    EXPECT_NEAR(planeLine.b, -cloudLine.b, 1e-6);
    EXPECT_NEAR(std::abs(Value(*tool, EdgeDistance::Distance)), 10.0, 0.2);

    // On a plate tilted by 20 degrees the edges lie 10 / cos 20 apart in it.
    plane->SetPlane(20.0, 0.0, 0.0);
    ASSERT_EQ(Run(*tool, Band(true, 0.0, 20.0)), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, EdgeDistance::Distance), 0);
    EXPECT_NEAR(std::abs(Value(*tool, EdgeDistance::Distance)), 10.0 / std::cos(20.0 * kEdgeDistanceDegree),
                0.2);
    EXPECT_NEAR(Value(*tool, EdgeDistance::Angle), 0.0, 0.3);
    // The same plate's plane 5 mm higher: the points are put on z = 5 +
    // y tan 20 and read along the plane's y axis (0, -cos 20, -sin 20), so
    // every in-plane y moves by -5 sin 20 = -1.7101007166283435 and the
    // distance stays.
    const LineValues left = Line(*tool, 0), right = Line(*tool, 1);
    const double distance = Value(*tool, EdgeDistance::Distance);
    plane->SetPlane(20.0, 0.0, 5.0);
    ASSERT_EQ(Run(*tool, Band(true, 0.0, 20.0)), kPointCloudStatusOk);
    EXPECT_NEAR(Line(*tool, 0).b - left.b, -1.7101007166283435, 1e-6);
    EXPECT_NEAR(Line(*tool, 1).b - right.b, -1.7101007166283435, 1e-6);
    EXPECT_NEAR(Line(*tool, 0).k, left.k, 1e-9);
    EXPECT_NEAR(Value(*tool, EdgeDistance::Distance), distance, 1e-6);

    // A plane value not in state 0: no result, never the last frame.
    plane->SetValue(1, 0.0, 1);
    EXPECT_EQ(Run(*tool, Band(true, 0.0, 20.0)), kPointCloudStatusOk);
    ExpectNoResult(*tool);
    plane->SetValue(1, 0.0, 0);
    ASSERT_EQ(Run(*tool, Band(true, 0.0, 20.0)), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, EdgeDistance::Distance), 0);
    // Its tool deleted between runs: no result.
    job_.RemoveTool(plane);
    plane->PreToolDestory();
    plane.reset();
    EXPECT_EQ(Run(*tool, Band(true, 0.0, 20.0)), kPointCloudStatusOk);
    ExpectNoResult(*tool);
}

// A direction key outside 0-3 (an empty stored list's 255) changes neither
// the search's direction nor the side's angle: the side searches as the
// search before it did.
TEST_F(SurfaceEdgeDistanceTest, ADirectionKeyOutsideTheFourKeepsTheLastSearch) {
    struct DirectionCase {
        const char* name;
        bool emptyLeft, emptyRight;
        std::int32_t record;  // the search's direction after the second run
    };
    const DirectionCase cases[] = {
        // The left side searches with the right's 4 (270 degrees) of the first run.
        {"left list emptied", true, false, 4},
        // The right side searches with the left's 2 (90 degrees) of this run.
        {"right list emptied", false, true, 2},
        {"both lists emptied", true, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tool = MakeDistanceTool(true);
        ASSERT_EQ(Run(*tool, Band(true)), kPointCloudStatusOk);
        ASSERT_EQ(tool->GetEdgeInput().direction, 4);
        for (const auto& [input, empty] :
             {std::make_pair(EdgeDistance::kLeftDirectionInput, c.emptyLeft),
              std::make_pair(EdgeDistance::kRightDirectionInput, c.emptyRight)}) {
            if (empty) {
                dynamic_cast<Int32ListOneActiveValueParameter&>(*tool->GetInputParameters().at(input))
                    .RemoveAllItems();
            }
        }
        tool->CacheParamers();
        ASSERT_EQ(Run(*tool, Band(true)), kPointCloudStatusOk);
        EXPECT_EQ(tool->GetEdgeInput().direction, c.record);
        // Either sense across an edge along X finds it: the band's 10 mm, parallel.
        ASSERT_EQ(State(*tool, EdgeDistance::Distance), 0);
        EXPECT_NEAR(Value(*tool, EdgeDistance::Distance), 10.0, 0.2);
        EXPECT_NEAR(Value(*tool, EdgeDistance::Angle), 0.0, 0.3);
    }
}

TEST_F(SurfaceEdgeDistanceTest, OutliersLeaveTheLineOfTheInliers) {
    auto tool = MakeDistanceTool(true);
    SetFloat(*tool->GetInputParameters().at(EdgeDistance::kOutlierInput), 20.0F);
    Refresh(*tool);
    // Every eighth column of the left edge 1.5 mm off.
    const auto cloud = DistanceCloud([](double x, double y) {
        const int column = static_cast<int>(std::lround((x + 10.0) / 0.1));
        const double edge = column % 8 == 0 ? -3.5 : -5.0 + 0.05 * x;
        return y > edge && y < 5.0 ? 2.0 : 0.0;
    });
    ASSERT_EQ(Run(*tool, cloud), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, EdgeDistance::Distance), 0);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    const auto& kept =
        dynamic_cast<const primitive::Points3DPrimitive&>(*batch->GetPrimitives().back().get());
    (void)kept;
    std::vector<cv::Point2f> inliers;
    const auto& points = tool->GetLeftEdgePoints();
    std::size_t dropped = 0;
    for (const auto& item : batch->GetPrimitives()) {
        if (item->GetType() != primitive::Primitive::Points3D) {
            continue;
        }
        const auto& set = dynamic_cast<const primitive::Points3DPrimitive&>(*item);
        if (set.color[0] == 0.0F) {  // the left set
            for (const auto& p : set.points) {
                inliers.emplace_back(p[0], p[1]);
            }
            dropped = points.size() - set.points.size();
        }
    }
    EXPECT_GE(dropped, points.size() / 8);
    for (const auto& p : inliers) {
        EXPECT_LT(std::abs(p.y - (-5.0 + 0.05 * p.x)), 0.5) << "an outlier kept at " << p.x;
    }
    // The published line is the trimmed fit's own line, k = -a / b and
    // b = -c / b of the fit searched at 90 degrees with 20 % outliers, which
    // lies close to the plain fit of the points it keeps.
    double a = 0.0, nb = 0.0, c = 0.0;
    std::vector<bool> outliers;
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(points, a, nb, c, outliers,
                                                   static_cast<double>(20.0F * 0.01F), 90.0));
    const LineValues left = Line(*tool, 0);
    EXPECT_NEAR(left.k, -a / nb, 1e-12);
    EXPECT_NEAR(left.b, -c / nb, 1e-12);
    cv::Vec4f fitted;
    cv::fitLine(inliers, fitted, cv::DIST_L2, 0, 0.01, 0.01);
    const double k = fitted[1] / fitted[0];
    EXPECT_NEAR(left.k, k, 1e-3);
    EXPECT_NEAR(left.b, fitted[3] - k * fitted[2], 1e-2);
}

TEST_F(SurfaceEdgeDistanceTest, WithoutOutliersTheEdgeIsTheStraightLineMeasurement) {
    auto tool = MakeDistanceTool(true);
    // Every eighth column of the left edge 1.5 mm off: the straight-line
    // measurement and the perpendicular fit part there.
    const auto cloud = DistanceCloud([](double x, double y) {
        const int column = static_cast<int>(std::lround((x + 10.0) / 0.1));
        const double edge = column % 8 == 0 ? -3.5 : -5.0 + 0.05 * x;
        return y > edge && y < 5.0 ? 2.0 : 0.0;
    });
    ASSERT_EQ(Run(*tool, cloud), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, EdgeDistance::Distance), 0);
    // The edge runs along X: one profile of the points' x and y, measured
    // by the straight-line measurement; k and b are its slope and intercept.
    CloudEdge edge;
    CloudEdge::Profiles profiles;
    edge.getProfileData(tool->GetLeftEdgePoints(), profiles);
    StraightLine::StraightLineResult measured;
    ASSERT_EQ(edge.getFitLine(profiles, measured), 1);
    const LineValues left = Line(*tool, 0);
    EXPECT_NEAR(left.k, measured.slope, 1e-12);
    EXPECT_NEAR(left.b, measured.offset, 1e-12);
}

TEST_F(SurfaceEdgeDistanceTest, NoCloudTooFewPointsAndFailedAnchoringGiveNoResult) {
    auto tool = MakeDistanceTool(true);
    ASSERT_EQ(Run(*tool, Band(true)), kPointCloudStatusOk);
    const auto left = tool->GetLeftEdgePoints().size();
    const auto right = tool->GetRightEdgePoints().size();
    ASSERT_GT(left, 2u);
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    ExpectNoResult(*tool);
    // No cloud: the last edges stay drawn.
    EXPECT_EQ(tool->GetLeftEdgePoints().size(), left);
    EXPECT_EQ(tool->GetRightEdgePoints().size(), right);
    ASSERT_EQ(Run(*tool, Band(true)), kPointCloudStatusOk);
    EXPECT_EQ(Run(*tool, testing::MakeFlatMesh(201, 201, 0.1, 0.1, -10.0, -10.0, 1.0F)), kPointCloudStatusOk);
    ExpectNoResult(*tool);
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, Band(true)), kPointCloudStatusAnchoringFailed);
    ExpectNoResult(*tool);
    // A failed anchoring empties them.
    EXPECT_TRUE(tool->GetLeftEdgePoints().empty());
    EXPECT_TRUE(tool->GetRightEdgePoints().empty());
}

TEST_F(SurfaceEdgeDistanceTest, NothingDrawnIsNotFinite) {
    auto tool = MakeDistanceTool(true);
    ExpectFiniteDrawings(
        *tool, {Band(true), nullptr, testing::MakeFlatMesh(201, 201, 0.1, 0.1, -10.0, -10.0, 1.0F)});
}

TEST(SurfaceEdgeDistanceLine, FitsAndDropsTheFarthestOnce) {
    // Along y = 1 - x, one sample far off.
    CloudEdge::Points points;
    for (int i = 0; i < 5; ++i) {
        CloudEdge::CloudEdgePoint p;
        p.x = i, p.y = 1.0 - i + (i == 2 ? 3.0 : 0.0);
        points.push_back(p);
    }
    const auto plain = EdgeDistance::getLine(points, 0.1);  // trunc(0.5) drops none
    const auto trimmed = EdgeDistance::getLine(points, 0.2);
    ASSERT_TRUE(plain && trimmed);
    EXPECT_GT(std::abs(plain->SignedDistance(2.0, -1.0)), 0.1);
    EXPECT_NEAR(trimmed->SignedDistance(2.0, -1.0), 0.0, 1e-9);
    EXPECT_NEAR(trimmed->Degrees(), -45.0, 1e-9);
    EXPECT_FALSE(EdgeDistance::getLine({points[0]}, 0.0));
    // Lines close to vertical differ by little, not by nearly a half turn.
    EXPECT_NEAR(EdgeDistance::WrapDegrees(89.5 - (-89.5)), -1.0, 1e-9);
    EXPECT_NEAR(EdgeDistance::WrapDegrees(90.0), 90.0, 1e-9);
    EXPECT_NEAR(EdgeDistance::WrapDegrees(-90.0), 90.0, 1e-9);
}

}  // namespace
}  // namespace Quorvane::tools
