// The cloud cut, raise filter, custom blob and match shapes tools in the
// project's default job on clouds of the simulated head's plate scenes, and
// a circle region round the hole of a plate whose ring a later tool
// measures through the region's stream.

#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"
#include "Quorvane/Tools/PointCloud/PointToPlane.h"
#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceCircleRegion.h"
#include "Quorvane/Tools/surface/SurfaceCustomBlob.h"
#include "Quorvane/Tools/surface/SurfaceDimension.h"
#include "Quorvane/Tools/surface/SurfaceFilterCut.h"
#include "Quorvane/Tools/surface/SurfaceMatchShapes.h"
#include "Quorvane/Tools/surface/SurfaceRaise.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::CloudJob;
using testing::CloudOfScene;
using testing::RawValueOf;
using testing::SceneCloud;

using testing::kFlatCellBound;
using testing::kJobCloudLength;

constexpr const char* kCutGuid = "97C3559C-9CE9-4D0F-B224-565D188158F9";
constexpr const char* kRaiseGuid = "52BE11C8-D37D-44BC-89E0-5975559592CB";
constexpr const char* kCustomBlobGuid = "1390AE3D-6B3D-420D-A23F-1CEF75379A85";
constexpr const char* kMatchShapesGuid = "72C2FA5B-A8B8-4F1F-93A6-74504F4864B5";
constexpr const char* kCircleRegionGuid = "7C22E819-9426-4D4C-A12C-0DBFE0F486DB";
constexpr const char* kRingDimensionGuid = "2E5B7D0A-61C4-4F0B-9B7E-3A8C51D2F6E4";

// The validity check is an EXPECT, so a failed one is recorded with the output's name and the
// value is still returned; the caller's own comparison then runs on whatever the output holds.
double Result(const Tool& tool, std::uint32_t key) {
    EXPECT_EQ(testing::CloudToolOutput(tool, key).GetValid(), 0)
        << testing::CloudToolOutput(tool, key).GetName();
    return RawValueOf(testing::CloudToolOutput(tool, key));
}

// The cast is to a reference, so an input that is not a float parameter throws std::bad_cast and
// ends the test instead of writing to the wrong place. The tool learns of the new value through
// the Edited call that follows in the tests.
void SetFloatInput(Tool& tool, std::uint32_t input, float value) {
    std::get<1>(
        dynamic_cast<parameter::FloatValueParameter&>(*tool.GetInputParameters().at(input)).Value().first) =
        value;
}

// Values go in by child index: the low corner in X, Y and Z, then the extents along X, Y and Z.
// {2, 1, 2, 16, 16, 20} therefore spans X 2 .. 18, Y 1 .. 17 and Z 2 .. 22. Groups with a seventh
// child get 0.0 for it here; children past the end of the list keep what they had.
void SetBox(parameter::GroupParameter& group, const std::vector<double>& values) {
    for (std::uint32_t child = 0; child < values.size(); ++child) {
        RawValueOf(*group.GetParameter(child)) = values[child];
    }
}

// A point to plane tool against the belt (z = 0) over the whole cloud the
// producer offers under the tag.
std::shared_ptr<PointToPlane> MeasureOffered(CloudJob& job, const Tool& producer, std::uint64_t tag) {
    // The producer must be set up and edited before this call, because its offered cloud is looked
    // up here, and the frame has to run after it. The plane feature is switched on before its guid
    // is chosen as the later tool's reference.
    auto belt = job.Add<FeatureCreatePlane>();
    belt->GetOutputFeatures().at(0)->SetActive(true);
    // Walks the keys from the X angle to the distance, which relies on them being consecutive.
    // With both angles and the distance at zero the plane is z = 0, so a distance to it reads
    // directly as a height above the belt.
    for (std::uint32_t input = FeatureCreatePlane::XAngleInput; input <= FeatureCreatePlane::DistanceInput;
         ++input) {
        SetFloatInput(*belt, input, 0.0F);
    }
    job.Edited(*belt);
    auto later = job.Add<PointToPlane>();
    job.Choose(later->GetInputParameters().at(PointToPlane::PlaneInput),
               belt->GetOutputFeatures().at(0)->GetRunTimeGuid());
    dynamic_cast<parameter::GroupParameter&>(*later->GetInputParameters().at(PointToPlane::RegionInput))
        .SetChecked(false);
    job.Edited(*later);
    // An empty name fails the test but does not stop it, since a function that returns a value
    // cannot use ASSERT; the source check below then reports as well.
    const std::string offered = CloudJob::OfferedCloud(producer, tag);
    EXPECT_FALSE(offered.empty()) << producer.GetName() << " offers no cloud";
    job.Choose(later->GetReferenceParameters().at(1), offered);
    EXPECT_TRUE(later->IsReferenceDataSource());
    return later;
}

// Two plates on the belt: 20 x 14 mm at 5 mm (cloud X -25 .. -5, Y -14 .. 0)
// and 10 x 10 mm at 8 mm (X 5 .. 15, Y 4 .. 14).
SimScene TwoPlates() {
    SimScene scene;
    // Without line noise the height checks depend on the tools and the simulated geometry alone.
    scene.noise = 0.0;
    // A part gives its start and width in X, then its start and length along the belt, then its
    // height. The cloud's Y is the belt position less half the cloud's length, 20 mm: the first
    // plate starts at 6 - 20 = -14 and ends at 6 + 14 - 20 = 0.
    scene.parts = {{ScenePart::Kind::kPlate, -25, 20, 6, 14, 5, 0, 0, 0, -1},
                   {ScenePart::Kind::kPlate, 5, 10, 24, 10, 8, 0, 0, 0, -1}};
    return scene;
}

TEST(SurfacePreparingToolsJob, TheCutTakesOutTheHigherPlate) {
    const SceneCloud cloud = CloudOfScene(TwoPlates(), kJobCloudLength);
    CloudJob job(cloud.area, kJobCloudLength);
    auto cut = job.Add<CloudCut>(kCutGuid);
    auto& region =
        dynamic_cast<parameter::GroupParameter&>(*cut->GetInputParameters().at(CloudCut::kRegionInput));
    region.SetChecked(true);
    job.Edited(*cut);
    // Child 1 of the region is the box. The one set below holds the 8 mm plate with 3 mm to spare
    // on each side, stays clear of the 5 mm plate, which ends at X -5, and has its floor at z = 2,
    // so the belt under it is not cut.
    auto box = std::dynamic_pointer_cast<parameter::GroupParameter>(region.GetParameter(1));
    ASSERT_TRUE(box);
    // Round the higher plate, above the belt.
    SetBox(*box, {2.0, 1.0, 2.0, 16.0, 16.0, 20.0});
    job.Edited(*cut);
    const auto later = MeasureOffered(job, *cut, CloudCut::kCutCloudTag);
    job.Frame(cloud.mesh);
    const auto offered = cut->GetStreamCloud();
    ASSERT_TRUE(offered);
    // The cut leaves the grid's size alone, so the offered cloud still matches the scanned one
    // cell for cell.
    EXPECT_EQ(offered->CellCount(), cloud.mesh->CellCount());
    // Both ends are needed: a cut that removed nothing would read 8 as the maximum, and one that
    // kept the inside of the box instead would lose the belt's 0 as the minimum.
    EXPECT_NEAR(Result(*later, PlaneDistanceRegion::MaxOutput), 5.0, kFlatCellBound)
        << "the 8 mm plate is gone";
    EXPECT_NEAR(Result(*later, PlaneDistanceRegion::MinOutput), 0.0, kFlatCellBound) << "the belt stays";
}

TEST(SurfacePreparingToolsJob, TheRaiseFilterKeepsThePlates) {
    const SceneCloud cloud = CloudOfScene(TwoPlates(), kJobCloudLength);
    CloudJob job(cloud.area, kJobCloudLength);
    auto raise = job.Add<SurfaceRaise>(kRaiseGuid);
    // The band of 3 to 10 mm takes in both tops, at 5 and 8 mm, and leaves out the belt at 0.
    SetFloatInput(*raise, SurfaceRaise::HeightMinInput, 3.0F);
    SetFloatInput(*raise, SurfaceRaise::HeightMaxInput, 10.0F);
    // Set before Edited, because MeasureOffered asks for the raised cloud straight afterwards.
    dynamic_cast<parameter::BooleanValueParameter&>(
        *raise->GetInputParameters().at(SurfaceRaise::RaiseCloudInput))
        .Value() = true;
    job.Edited(*raise);
    const auto later = MeasureOffered(job, *raise, SurfaceRaise::kRaiseCloudTag);
    job.Frame(cloud.mesh);
    const auto raised = raise->GetStreamCloud();
    ASSERT_TRUE(raised);
    // kept counts each cell that has a point; keptA and keptB count those over the 5 mm and the 8
    // mm plate, 1 mm in from the edges so that rim cells do not matter.
    std::size_t kept = 0, keptA = 0, keptB = 0;
    for (std::int32_t r = 0; r < raised->height_; ++r) {
        for (std::int32_t c = 0; c < raised->width_; ++c) {
            double x = 0.0, y = 0.0, z = 0.0;
            if (!raised->GetPoint(c, r, x, y, z)) {
                continue;
            }
            ++kept;
            keptA += x > -24.0 && x < -6.0 && y > -13.0 && y < -1.0 ? 1 : 0;
            keptB += x > 6.0 && x < 14.0 && y > 5.0 && y < 13.0 ? 1 : 0;
        }
    }
    // The plates' tops, whole but for their rims; no belt.
    const double cells = 1.0 / (raised->x_pitch_ * raised->y_pitch_);
    // cells is the number of cells per square millimetre, which turns areas into counts. The lower
    // bounds ask for 80 % of the inner areas, 18 x 12 = 216 and 8 x 8 = 64 mm²; the upper one
    // allows 120 % of both full plates, 1.2 x 380 = 456 mm², so belt cells kept in any number
    // break it.
    EXPECT_GT(keptA, 0.8 * 18.0 * 12.0 * cells);
    EXPECT_GT(keptB, 0.8 * 8.0 * 8.0 * cells);
    EXPECT_LT(kept, 1.2 * (20.0 * 14.0 + 10.0 * 10.0) * cells);
    EXPECT_NEAR(Result(*later, PlaneDistanceRegion::MaxOutput), 8.0, kFlatCellBound);
    // The limit lies between the filter's floor of 3 mm and the lower plate's 5 mm, so a stray
    // cell on a plate's flank at 3.5 mm would fail too.
    EXPECT_GT(Result(*later, PlaneDistanceRegion::MinOutput), 4.0) << "no belt cell";
}

TEST(SurfacePreparingToolsJob, TheCustomBlobFitsTheBeltAndMeasuresThePlates) {
    const SceneCloud cloud = CloudOfScene(TwoPlates(), kJobCloudLength);
    CloudJob job(cloud.area, kJobCloudLength);
    auto blob = job.Add<SurfaceCustomBlob>(kCustomBlobGuid);
    for (const std::uint32_t key :
         {SurfaceCustomBlob::YAngleOutput, SurfaceCustomBlob::ZOffsetOutput, SurfaceCustomBlob::StdOutput}) {
        testing::CloudToolOutput(*blob, key).SetActive(true);
    }
    auto& region = dynamic_cast<parameter::GroupParameter&>(
        *blob->GetInputParameters().at(SurfaceCustomBlob::kRegionInput));
    region.SetChecked(true);
    auto& filter = dynamic_cast<parameter::GroupParameter&>(
        *blob->GetInputParameters().at(SurfaceCustomBlob::kPlaneFilterInput));
    filter.SetChecked(true);
    job.Edited(*blob);
    job.Edited(*blob);
    // The fit on the belt between the plates; the blobs 4 to 9 mm above it.
    auto box = std::dynamic_pointer_cast<parameter::GroupParameter>(region.GetParameter(1));
    ASSERT_TRUE(box);
    // The box covers X -3 .. 3, inside the gap from X -5 to 5, and ends at z = 4, below the lower
    // plate's top. Plate points in the fit would tilt or lift the plane that the blob heights are
    // measured from.
    SetBox(*box, {-3.0, -15.0, -2.0, 6.0, 30.0, 4.0});
    // Child 1 is the lower limit and child 2 the upper one. The tops at 5 and 8 mm fall between 4
    // and 9, the belt at 0 does not.
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*filter.GetParameter(1)).Value().first) = 4.0F;
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*filter.GetParameter(2)).Value().first) = 9.0F;
    job.Edited(*blob);
    job.Frame(cloud.mesh);
    EXPECT_NEAR(Result(*blob, SurfaceCustomBlob::XAngleOutput), 0.0, 0.3);
    EXPECT_NEAR(Result(*blob, SurfaceCustomBlob::YAngleOutput), 0.0, 0.3);
    EXPECT_NEAR(Result(*blob, SurfaceCustomBlob::ZOffsetOutput), 0.0, kFlatCellBound);
    EXPECT_LT(Result(*blob, SurfaceCustomBlob::StdOutput), kFlatCellBound);
    // The relative height compares two blobs, so the test stops here if there are not exactly two.
    ASSERT_EQ(blob->GetBlobs().size(), 2u);
    // 8 - 5 = 3 mm. Each of the two heights may be off by the bound, hence twice the tolerance.
    EXPECT_NEAR(Result(*blob, SurfaceCustomBlob::RelativeHeightOutput), 3.0, 2.0 * kFlatCellBound);
}

// The template file goes to a folder of the test's own, put back afterwards.
class TemplateFolder {
public:
    // The old directory is read in the initialiser list, before the body changes it. The working
    // directory is shared by the whole process, so code running meanwhile sees the change too.
    TemplateFolder() : previous_(utility::filesystem::GetWorkingDirectory()) {
        utility::filesystem::SetWorkingDirectory(folder_.Path());
    }
    // The body runs before the members are destroyed, so the directory is switched back while
    // folder_ still exists.
    ~TemplateFolder() {
        utility::filesystem::SetWorkingDirectory(previous_ == "./" ? std::string() : previous_);
    }
    // A copy would put the directory back a second time, possibly while the first object is still
    // in use.
    TemplateFolder(const TemplateFolder&) = delete;
    TemplateFolder& operator=(const TemplateFolder&) = delete;

private:
    Quorvane::testing::TestFolder folder_;
    std::string previous_;
};

TEST(SurfacePreparingToolsJob, MatchShapesTeachesOneBlockAndCountsBoth) {
    // Declared outside the inner block so that the job and its tools are gone before the directory
    // changes back.
    const TemplateFolder folder;
    // Two equal oblong blocks 5 mm high, small beside the belt around them.
    SimScene scene;
    scene.noise = 0.0;
    scene.parts = {{ScenePart::Kind::kPlate, -22, 10, 10, 4, 5, 0, 0, 0, -1},
                   {ScenePart::Kind::kPlate, 8, 10, 25, 4, 5, 0, 0, 0, -1}};
    {
        const SceneCloud cloud = CloudOfScene(scene, kJobCloudLength);
        CloudJob job(cloud.area, kJobCloudLength);
        auto shapes = job.Add<SurfaceMatchShapes>(kMatchShapesGuid);
        testing::CloudToolOutput(*shapes, SurfaceMatchShapes::SampleNumOutput).SetActive(true);
        // The samples' tops are looked for in the region's height range: the
        // default one starts above them, a quarter up the measuring range.
        auto& region = dynamic_cast<parameter::GroupParameter&>(
            *shapes->GetInputParameters().at(SurfaceMatchShapes::RegionInput));
        region.SetChecked(true);
        // Here the box values are children of the region itself, with no group between. The box
        // covers the full measuring width, the whole cloud length and z -2 .. 18, so both tops at
        // 5 mm lie within it.
        SetBox(region, {cloud.area.x_min, -kJobCloudLength / 2.0, -2.0, cloud.area.x_max - cloud.area.x_min,
                        kJobCloudLength, 20.0, 0.0});
        job.Edited(*shapes);
        // The first frame teaches: one block becomes the template, the count is 1 and the file is
        // written. The same cloud sent again is then matched against that template and both blocks
        // are found, so the order of the two frames and their checks matters.
        job.Frame(cloud.mesh);
        ASSERT_TRUE(shapes->HasTemplate()) << "nothing taught";
        EXPECT_EQ(Result(*shapes, SurfaceMatchShapes::PositionNumOutput), 1.0);
        EXPECT_TRUE(utility::filesystem::FileExists(MatchShapesFilePath()));
        job.Frame(cloud.mesh);
        EXPECT_EQ(Result(*shapes, SurfaceMatchShapes::PositionNumOutput), 2.0);
        EXPECT_EQ(Result(*shapes, SurfaceMatchShapes::SampleNumOutput), 2.0);
        // The height outputs have consecutive keys, one for each match. Both blocks are 5 mm high,
        // so the order in which they are found does not matter.
        for (std::uint32_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(Result(*shapes, SurfaceMatchShapes::FirstHeightOutput + k), 5.0, kFlatCellBound) << k;
        }
    }
}

TEST(SurfacePreparingToolsJob, ACircleRegionRoundTheHoleOffersOnlyTheRing) {
    // 30 x 24 mm at 4 mm (the cloud's X -15 .. 15, Y -12 .. 12), a hole of
    // 10 mm at its middle; the camera sees the hole's bottom on the belt.
    SimScene scene;
    scene.noise = 0.0;
    // With occlusion on, the hole's bottom might be missing from the scan anyway, and its absence
    // from the ring would prove nothing.
    scene.occlusion = false;
    scene.parts = {{ScenePart::Kind::kHole, -15, 30, 8, 24, 4, 0, 10, 0, -1}};
    const SceneCloud cloud = CloudOfScene(scene, kJobCloudLength);
    CloudJob job(cloud.area, kJobCloudLength);
    auto region = job.Add<SurfaceCircleRegion>(kCircleRegionGuid);
    ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                    *region->GetInputParameters().at(SurfaceCircleRegion::PointTypeInput))
                    .ActiveListItemByKey(SurfaceCircleRegion::Custom));
    // The hole has a radius of 5 mm, so the inner radius clears its edge by 1.5 mm, and the outer
    // one stays 3 mm inside the plate's nearer edges at Y -12 and 12. No centre is set; the
    // distances below are taken from the origin.
    SetFloatInput(*region, SurfaceCircleRegion::RadiusInput, 9.0F);
    SetFloatInput(*region, SurfaceCircleRegion::InnerRadiusInput, 6.5F);
    dynamic_cast<parameter::BooleanValueParameter&>(
        *region->GetInputParameters().at(SurfaceCircleRegion::OutputCloudInput))
        .Value() = true;
    job.Edited(*region);
    const auto later = MeasureOffered(job, *region, SurfaceCircleRegion::kOutputCloudTag);
    // A dimension tool over the whole ring: its lowest and highest points are
    // both on the plate's top, so the hole's bottom would show as a height.
    auto dimension = job.Add<SurfaceDimension>(kRingDimensionGuid);
    auto& dimensionInputs = dimension->GetInputParameters();
    ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                    *dimensionInputs.at(SurfaceDimension::kFeature1Input))
                    .ActiveListItemByKey(CloudPosition::kMinZ));
    ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                    *dimensionInputs.at(SurfaceDimension::kFeature2Input))
                    .ActiveListItemByKey(CloudPosition::kMaxZ));
    // Both regions get the same box, X and Y -10 .. 10 and z -5 .. 15. It reaches below the belt
    // on purpose of the check: a hole bottom left in the stream would be inside it and be picked
    // as the lowest point.
    for (const std::uint32_t input : {SurfaceDimension::kRegion1Input, SurfaceDimension::kRegion2Input}) {
        SetBox(dynamic_cast<parameter::GroupParameter&>(*dimensionInputs.at(input)),
               {-10.0, -10.0, -5.0, 20.0, 20.0, 20.0, 0.0});
    }
    job.Edited(*dimension);
    job.Choose(dimension->GetReferenceParameters().at(1),
               CloudJob::OfferedCloud(*region, SurfaceCircleRegion::kOutputCloudTag));
    job.Frame(cloud.mesh);
    const auto ring = region->GetStreamCloud();
    ASSERT_TRUE(ring);
    std::size_t cells = 0;
    for (std::int32_t r = 0; r < ring->height_; ++r) {
        for (std::int32_t c = 0; c < ring->width_; ++c) {
            double x = 0.0, y = 0.0, z = 0.0;
            if (ring->GetPoint(c, r, x, y, z)) {
                ++cells;
                const double d = std::hypot(x, y);
                // The inner chord's end cells stay: up to a pitch inside.
                EXPECT_GE(d, 6.5 - ring->x_pitch_ - 1e-6);
                EXPECT_LE(d, 9.0 + 1e-6);
            }
        }
    }
    // The distance checks in the loop hold trivially for an empty cloud, so the count is checked
    // as well. The ring's area is pi x (9² - 6.5²), about 122 mm², and 80 % of its cells must be
    // there.
    EXPECT_GT(cells, 0.8 * M_PI * (81.0 - 42.25) / (ring->x_pitch_ * ring->y_pitch_));
    // The later tool sees the plate's top round the hole, not the hole's bottom.
    EXPECT_NEAR(Result(*later, PlaneDistanceRegion::MaxOutput), 4.0, kFlatCellBound);
    // The minimum is the telling one: with the hole's bottom left in, the maximum would still read
    // 4 but the minimum 0.
    EXPECT_NEAR(Result(*later, PlaneDistanceRegion::MinOutput), 4.0, kFlatCellBound);
    EXPECT_NEAR(Result(*dimension, SurfaceDimension::Height), 0.0, 2.0 * kFlatCellBound);
    EXPECT_NEAR(dimension->GetLastResult()[10], 4.0, kFlatCellBound);  // Z of the lowest point
}

}  // namespace
}  // namespace Quorvane::tools
