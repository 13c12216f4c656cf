// The 3-D feature tools in the project's default job on clouds of the
// simulated head: a typed plane at the belt under a plate, line tools
// through points on a plate's edges bounding a resection cut that a point
// to plane tool reads as its cloud, and a plate tilted about the belt's
// direction measured against the belt and against a typed plane of its own
// tilt.

#include "Quorvane/Tools/PointCloud/FeatureCreateLine3D.h"
#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"
#include "Quorvane/Tools/PointCloud/FeaturePointToPlane.h"
#include "Quorvane/Tools/PointCloud/PointToPlane.h"
#include "Quorvane/Tools/PointCloud/PointToPlaneCustom.h"
#include "Quorvane/Tools/PointCloud/ResectionEdge.h"
#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::CloudJob;
using testing::CloudOfScene;
using testing::CloudPointsTool;
using testing::RawValueOf;
using testing::SceneCloud;

using testing::kFlatCellBound;
using testing::kJobCloudLength;

constexpr double kRadiansPerDegree = M_PI / 180.0;
// A window's mean over a flat face is within this of the face's height.
constexpr double kMeanBound = 0.03;

SimScene QuietScene(const std::vector<ScenePart>& parts) {
    SimScene scene;
    scene.noise = 0.0;
    scene.parts = parts;
    return scene;
}

// The output must be measured (state 0) and near the value.
void ExpectFeatureToolOutput(const char* what, const Tool& tool, std::uint32_t key, double value, double bound) {
    SCOPED_TRACE(what);
    EXPECT_EQ(testing::CloudToolOutput(tool, key).GetValid(), 0);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(tool, key)), value, bound);
}

class FeatureToolsJob : public ::testing::Test {
protected:
    void MakeJob(const SimScene& scene) {
        cloud_ = CloudOfScene(scene, kJobCloudLength);
        job_ = std::make_unique<CloudJob>(cloud_.area, kJobCloudLength);
    }
    void TearDown() override { job_.reset(); }

    // A typed plane (degrees about X and Y, offset along its normal).
    std::shared_ptr<FeatureCreatePlane> TypedPlane(float xAngle, float yAngle, float distance) {
        auto plane = job_->Add<FeatureCreatePlane>();
        plane->GetOutputFeatures().at(0)->SetActive(true);
        const float typed[] = {xAngle, yAngle, distance};
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                            *plane->GetInputParameters().at(FeatureCreatePlane::XAngleInput + slot))
                            .Value()
                            .first) = typed[slot];
        }
        job_->Edited(*plane);
        return plane;
    }
    // A point to plane tool of the kind reading the plane, its box region
    // (corner, sizes; heights -5 to 40 mm) on, or off for the whole cloud.
    template <class Measuring>
    std::shared_ptr<Measuring> Measure(const FeatureCreatePlane& plane, std::uint32_t planeInput,
                                       const std::array<double, 4>* box) {
        auto tool = job_->Add<Measuring>();
        job_->Choose(tool->GetInputParameters().at(planeInput), plane.GetOutputFeatures().at(0)->GetRunTimeGuid());
        auto& region = dynamic_cast<parameter::GroupParameter&>(*tool->GetInputParameters().at(1));
        region.SetChecked(box != nullptr);
        if (box != nullptr) {
            const double values[] = {(*box)[0], (*box)[1], -5.0, (*box)[2], (*box)[3], 45.0};
            for (std::uint32_t child = 0; child < 6; ++child) {
                RawValueOf(*region.GetParameter(child)) = values[child];
            }
        }
        job_->Edited(*tool);
        return tool;
    }
    std::shared_ptr<CloudPointsTool> Points(std::vector<std::array<double, 2>> at) {
        auto tool = std::make_shared<CloudPointsTool>(std::move(at));
        job_->Append(tool);
        return tool;
    }
    void Frame() { job_->Frame(cloud_.mesh); }

    SceneCloud cloud_;
    std::unique_ptr<CloudJob> job_;
};

TEST_F(FeatureToolsJob, ATypedPlaneAtTheBeltGivesThePlateHeight) {
    // 10 mm over X -20 .. 10, along the whole belt.
    ASSERT_NO_FATAL_FAILURE(MakeJob(QuietScene({{ScenePart::Kind::kPlate, -20, 30, 0, 600, 10, 0, 0, 0, -1}})));
    const auto belt = TypedPlane(0.0F, 0.0F, 0.0F);
    // On the plate; and straddling its right edge, where the custom tool
    // keeps the upper surface and point to plane sees the belt too.
    const std::array<double, 4> onPlate{-15.0, -10.0, 20.0, 20.0};
    const std::array<double, 4> overEdge{0.0, -10.0, 20.0, 20.0};
    const auto plate = Measure<PointToPlane>(*belt, PointToPlane::PlaneInput, &onPlate);
    const auto edge = Measure<PointToPlane>(*belt, PointToPlane::PlaneInput, &overEdge);
    const auto upper = Measure<PointToPlaneCustom>(*belt, PointToPlaneCustom::PlaneInput, &overEdge);
    Frame();
    ExpectFeatureToolOutput("the belt plane's distance", *belt, FeatureCreatePlane::DistanceOutput, 0.0, 0.0);
    ExpectFeatureToolOutput("largest on the plate", *plate, PlaneDistanceRegion::MaxOutput, 10.0, kFlatCellBound);
    ExpectFeatureToolOutput("smallest on the plate", *plate, PlaneDistanceRegion::MinOutput, 10.0, kFlatCellBound);
    ExpectFeatureToolOutput("mean on the plate", *plate, PlaneDistanceRegion::AverageOutput, 10.0, kMeanBound);
    ExpectFeatureToolOutput("largest over the edge", *edge, PlaneDistanceRegion::MaxOutput, 10.0, kFlatCellBound);
    ExpectFeatureToolOutput("smallest over the edge: the belt", *edge, PlaneDistanceRegion::MinOutput, 0.0, kFlatCellBound);
    ExpectFeatureToolOutput("the upper surface's smallest", *upper, PlaneDistanceRegion::MinOutput, 10.0, kFlatCellBound);
    ExpectFeatureToolOutput("the upper surface's mean", *upper, PlaneDistanceRegion::AverageOutput, 10.0, kMeanBound);
}

TEST_F(FeatureToolsJob, LinesThroughThePlatesEdgesCutItOutForAPointToPlaneTool) {
    // 10 mm over X -15 .. 15 and belt 10 .. 30, so the cloud's Y -10 .. 10.
    ASSERT_NO_FATAL_FAILURE(MakeJob(QuietScene({{ScenePart::Kind::kPlate, -15, 30, 10, 20, 10, 0, 0, 0, -1}})));
    const auto belt = TypedPlane(0.0F, 0.0F, 0.0F);
    // Two points on each edge: low Y, low X, high Y, high X; the X edges
    // are parallel to Y, lines without slope.
    const auto points = Points({{-8.0, -10.0},
                                {8.0, -10.0},
                                {-15.0, -6.0},
                                {-15.0, 6.0},
                                {-8.0, 10.0},
                                {8.0, 10.0},
                                {15.0, -6.0},
                                {15.0, 6.0}});
    std::array<std::shared_ptr<FeatureCreateLine3D>, ResectionEdge::kLineCount> lines;
    for (std::uint32_t edge = 0; edge < lines.size(); ++edge) {
        lines[edge] = job_->Add<FeatureCreateLine3D>();
        lines[edge]->GetOutputFeatures().at(0)->SetActive(true);
        job_->Edited(*lines[edge]);
        for (std::uint32_t point = 0; point < 2; ++point) {
            job_->Choose(lines[edge]->GetInputParameters().at(point + 1), points->PointGuid(2 * edge + point));
        }
    }
    auto cut = job_->Add<ResectionEdge>();
    for (std::uint32_t edge = 0; edge < lines.size(); ++edge) {
        job_->Choose(cut->GetInputParameters().at(edge + 1), lines[edge]->GetOutputFeatures().at(0)->GetRunTimeGuid());
    }
    // A millimetre in from every edge, off the reconstruction's edge cells.
    for (const std::uint32_t input : {ResectionEdge::SideLengthInput, ResectionEdge::SideWidthInput}) {
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*cut->GetInputParameters().at(input))
                        .Value()
                        .first) = 1.0F;
    }
    dynamic_cast<parameter::BooleanValueParameter&>(*cut->GetInputParameters().at(ResectionEdge::PublishInput))
        .Value() = true;
    job_->Edited(*cut);
    const auto reader = Measure<PointToPlane>(*belt, PointToPlane::PlaneInput, nullptr);
    const auto whole = Measure<PointToPlane>(*belt, PointToPlane::PlaneInput, nullptr);
    job_->Choose(reader->GetReferenceParameters().at(1),
                 cut->GetInputParameters().at(ResectionEdge::PublishInput)->GetRunTimeGuid());
    ASSERT_TRUE(reader->IsReferenceDataSource());

    Frame();
    struct Edge {
        const char* what;
        double zAngle;
    };
    const Edge edges[] = {{"low Y", 0.0}, {"low X", 90.0}, {"high Y", 0.0}, {"high X", 90.0}};
    for (std::uint32_t edge = 0; edge < lines.size(); ++edge) {
        ExpectFeatureToolOutput(edges[edge].what, *lines[edge], FeatureCreateLine3D::ZAngleOutput, edges[edge].zAngle,
                     1e-9);
    }
    const auto published = cut->GetPublishedCloud();
    ASSERT_TRUE(published);
    // The cut: cells of the plate 1 mm in from its edges, nothing else.
    std::size_t kept = 0;
    for (std::int32_t row = 0; row < published->height_; ++row) {
        for (std::int32_t column = 0; column < published->width_; ++column) {
            double x = 0.0, y = 0.0, z = 0.0;
            if (!published->GetPoint(column, row, x, y, z)) {
                continue;
            }
            ++kept;
            ASSERT_LE(std::fabs(x), 14.0 + 1e-6) << "column " << column;
            ASSERT_LE(std::fabs(y), 9.0 + 1e-6) << "row " << row;
        }
    }
    const double cellArea = published->x_pitch_ * published->y_pitch_;
    EXPECT_NEAR(static_cast<double>(kept) * cellArea, 28.0 * 18.0, 2.0 * (28.0 + 18.0) * 0.5);
    ExpectFeatureToolOutput("largest in the cut", *reader, PlaneDistanceRegion::MaxOutput, 10.0, kFlatCellBound);
    ExpectFeatureToolOutput("smallest in the cut: still the plate", *reader, PlaneDistanceRegion::MinOutput, 10.0, kFlatCellBound);
    ExpectFeatureToolOutput("mean in the cut", *reader, PlaneDistanceRegion::AverageOutput, 10.0, kMeanBound);
    ExpectFeatureToolOutput("the whole cloud reaches the belt", *whole, PlaneDistanceRegion::MinOutput, 0.0, kFlatCellBound);
}

TEST_F(FeatureToolsJob, APlateTiltedTenDegreesLiesOnATypedPlaneOfItsTilt) {
    // Over X -20 .. 10, its top rising with x by tan 10 degrees, 10 mm at
    // its middle (x = -5).
    constexpr double kTilt = 10.0;
    constexpr double kPlateMiddle = -5.0;
    constexpr double kPlateHeight = 10.0;
    ASSERT_NO_FATAL_FAILURE(MakeJob(
        QuietScene({{ScenePart::Kind::kPlate, -20, 30, 0, 600, kPlateHeight, 0, 0, 0, -1, kTilt}})));
    const double slope = std::tan(kTilt * kRadiansPerDegree);
    // z = slope x + z0 is the plane of y angle 10 degrees at z0 cos 10 along
    // its normal.
    const double z0 = kPlateHeight - slope * kPlateMiddle;
    const auto belt = TypedPlane(0.0F, 0.0F, 0.0F);
    const auto tilted = TypedPlane(0.0F, static_cast<float>(kTilt),
                                   static_cast<float>(z0 * std::cos(kTilt * kRadiansPerDegree)));
    // Two windows 20 mm apart on the plate against the belt give its angle.
    const std::array<double, 4> left{-17.0, -5.0, 4.0, 10.0};
    const std::array<double, 4> right{3.0, -5.0, 4.0, 10.0};
    const auto atLeft = Measure<PointToPlane>(*belt, PointToPlane::PlaneInput, &left);
    const auto atRight = Measure<PointToPlane>(*belt, PointToPlane::PlaneInput, &right);
    // The three point to plane tools against the plate's own plane.
    const std::array<double, 4> onPlate{-17.0, -15.0, 24.0, 30.0};
    const std::array<double, 4> overEdge{-5.0, -15.0, 25.0, 30.0};
    const auto plate = Measure<PointToPlane>(*tilted, PointToPlane::PlaneInput, &onPlate);
    const auto upper = Measure<PointToPlaneCustom>(*tilted, PointToPlaneCustom::PlaneInput, &overEdge);
    const auto points = Points({{-12.0, 0.0}, {6.0, 8.0}});
    std::array<std::shared_ptr<FeaturePointToPlane>, 2> single;
    for (std::uint32_t point = 0; point < single.size(); ++point) {
        single[point] = job_->Add<FeaturePointToPlane>();
        job_->Choose(single[point]->GetInputParameters().at(FeaturePointToPlane::PlaneInput),
                     tilted->GetOutputFeatures().at(0)->GetRunTimeGuid());
        job_->Choose(single[point]->GetInputParameters().at(FeaturePointToPlane::PointInput),
                     points->PointGuid(point));
    }

    Frame();
    ASSERT_EQ(testing::CloudToolOutput(*atLeft, PlaneDistanceRegion::AverageOutput).GetValid(), 0);
    ASSERT_EQ(testing::CloudToolOutput(*atRight, PlaneDistanceRegion::AverageOutput).GetValid(), 0);
    const double rise = RawValueOf(testing::CloudToolOutput(*atRight, PlaneDistanceRegion::AverageOutput)) -
                        RawValueOf(testing::CloudToolOutput(*atLeft, PlaneDistanceRegion::AverageOutput));
    EXPECT_NEAR(std::atan2(rise, 20.0) / kRadiansPerDegree, kTilt, 0.2);
    ExpectFeatureToolOutput("largest on the plate", *plate, PlaneDistanceRegion::MaxOutput, 0.0, kFlatCellBound);
    ExpectFeatureToolOutput("smallest on the plate", *plate, PlaneDistanceRegion::MinOutput, 0.0, kFlatCellBound);
    ExpectFeatureToolOutput("mean on the plate", *plate, PlaneDistanceRegion::AverageOutput, 0.0, kMeanBound);
    ExpectFeatureToolOutput("the upper surface's largest", *upper, PlaneDistanceRegion::MaxOutput, 0.0, kFlatCellBound);
    ExpectFeatureToolOutput("the upper surface's smallest", *upper, PlaneDistanceRegion::MinOutput, 0.0, kFlatCellBound);
    for (const auto& tool : single) {
        ExpectFeatureToolOutput("a point of the plate", *tool, 0, 0.0, kFlatCellBound);
    }
}

}  // namespace
}  // namespace Quorvane::tools
