// The surface blob tool in the project's default job on clouds of the
// simulated head: plates are blobs at their centres with their areas and
// heights, a later point to plane tool measures the blob tool's cloud (and
// the desktop program is sent that cloud packed, the blobs alone), and a
// plate with a hole is one blob whose cells leave the hole out, the hole
// one of its own below the threshold.

#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"
#include "Quorvane/Tools/PointCloud/PointToPlane.h"
#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBlob.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/command/PointCloudCmds.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/runtime/UUID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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
using testing::kJobCloudRowPitch;

constexpr const char* kBlobGuid = "E931E626-83BB-4AC9-952F-E17875A382B5";

// Outputs of blob b (from 0) after the count.
enum BlobOutput : std::uint32_t { kBlobXCentre = 1, kBlobYCentre, kBlobXSide, kBlobYSide, kBlobArea, kBlobRadius, kBlobHeight };
std::uint32_t OutputOfBlob(std::uint32_t blob, BlobOutput output) {
    return output + blob * SurfaceBlob::kOutputsPerBlob;
}

double Measured(const Tool& tool, std::uint32_t key) {
    EXPECT_EQ(testing::CloudToolOutput(tool, key).GetValid(), 0) << testing::CloudToolOutput(tool, key).GetName();
    return RawValueOf(testing::CloudToolOutput(tool, key));
}

// A blob as the scene makes it: where its centre is, its area (whose
// outline the cloud knows within half a row along every side) and height.
struct ExpectedBlob {
    const char* what;
    double x, y;
    double area;
    double perimeter;
    double height;
};

void ExpectBlob(const SurfaceBlob& tool, std::uint32_t blob, const ExpectedBlob& e) {
    SCOPED_TRACE(e.what);
    EXPECT_NEAR(Measured(tool, OutputOfBlob(blob, kBlobXCentre)), e.x, kJobCloudRowPitch);
    EXPECT_NEAR(Measured(tool, OutputOfBlob(blob, kBlobYCentre)), e.y, kJobCloudRowPitch);
    EXPECT_NEAR(Measured(tool, OutputOfBlob(blob, kBlobArea)), e.area, e.perimeter * kJobCloudRowPitch / 2.0);
    EXPECT_NEAR(Measured(tool, OutputOfBlob(blob, kBlobHeight)), e.height, kFlatCellBound);
}

class SurfaceBlobJob : public ::testing::Test {
protected:
    void MakeJob(const SimScene& scene) {
        cloud_ = CloudOfScene(scene, kJobCloudLength);
        job_ = std::make_unique<CloudJob>(cloud_.area, kJobCloudLength);
        blob_ = job_->Add<SurfaceBlob>(kBlobGuid);
    }
    void TearDown() override {
        blob_.reset();
        job_.reset();
    }
    // An edit of the blob tool: it settles in two rounds.
    void EditedBlob() {
        job_->Edited(*blob_);
        job_->Edited(*blob_);
    }
    template <class Kind>
    Kind& BlobInput(std::uint32_t input) const {
        return dynamic_cast<Kind&>(*blob_->GetInputParameters().at(input));
    }
    void Frame() { job_->Frame(cloud_.mesh); }
    // Two plates, 20 x 14 mm at 5 mm (the cloud's Y -14 .. 0) and 10 x 10 mm
    // at 8 mm (Y 4 .. 14), the blob tool with `blobs` outputs and a later
    // tool on its cloud; none when the job cannot be made.
    std::shared_ptr<PointToPlane> TwoPlatesJob(std::int32_t blobs) {
        SimScene scene;
        scene.noise = 0.0;
        scene.parts = {{ScenePart::Kind::kPlate, -25, 20, 6, 14, 5, 0, 0, 0, -1},
                       {ScenePart::Kind::kPlate, 5, 10, 24, 10, 8, 0, 0, 0, -1}};
        MakeJob(scene);
        std::get<0>(BlobInput<parameter::Int32ValueParameter>(SurfaceBlob::BlobCountInput).Value()) = blobs;
        EditedBlob();
        return LaterToolOnTheBlobCloud();
    }
    // A point to plane tool against the belt that measures the blob tool's
    // cloud; none when the blob tool offers no cloud.
    std::shared_ptr<PointToPlane> LaterToolOnTheBlobCloud() {
        auto belt = job_->Add<FeatureCreatePlane>();
        belt->GetOutputFeatures().at(0)->SetActive(true);
        for (std::uint32_t input = FeatureCreatePlane::XAngleInput;
             input <= FeatureCreatePlane::DistanceInput; ++input) {
            std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*belt->GetInputParameters().at(input))
                            .Value()
                            .first) = 0.0F;
        }
        job_->Edited(*belt);
        auto later = job_->Add<PointToPlane>();
        job_->Choose(later->GetInputParameters().at(PointToPlane::PlaneInput),
                     belt->GetOutputFeatures().at(0)->GetRunTimeGuid());
        dynamic_cast<parameter::GroupParameter&>(*later->GetInputParameters().at(PointToPlane::RegionInput))
            .SetChecked(false);
        job_->Edited(*later);
        const std::string offered = CloudJob::OfferedCloud(*blob_, 0x10000);
        EXPECT_FALSE(offered.empty()) << "the blob tool offers no cloud";
        job_->Choose(later->GetReferenceParameters().at(1), offered);
        EXPECT_TRUE(later->IsReferenceDataSource());
        return later->IsReferenceDataSource() ? later : nullptr;
    }

    SceneCloud cloud_;
    std::unique_ptr<CloudJob> job_;
    std::shared_ptr<SurfaceBlob> blob_;
};

TEST_F(SurfaceBlobJob, PlatesAreBlobsAndALaterToolMeasuresTheirCloud) {
    const auto later = TwoPlatesJob(3);
    ASSERT_TRUE(later);

    // An edit of the blob tool keeps its one offered cloud and the later
    // tool's choice of it.
    EditedBlob();
    std::size_t offers = 0;
    for (const auto& [guid, entry] : ToolParameterShareManager::Instance().GetSharedParameters()) {
        offers += std::get<0>(entry) == blob_->GetRunTimeGuid() && std::get<2>(entry)->GetTag() == 0x10000;
    }
    EXPECT_EQ(offers, 1u);
    job_->Rewire();
    ASSERT_TRUE(later->IsReferenceDataSource());

    Frame();
    EXPECT_EQ(Measured(*blob_, 0), 2.0);
    // The larger first.
    ExpectBlob(*blob_, 0, {"20 x 14 plate", -15.0, -7.0, 280.0, 68.0, 5.0});
    ExpectBlob(*blob_, 1, {"10 x 10 plate", 10.0, 9.0, 100.0, 40.0, 8.0});
    EXPECT_EQ(testing::CloudToolOutput(*blob_, OutputOfBlob(2, kBlobArea)).GetValid(), 1) << "no third blob";
    const auto blobCloud = blob_->GetPublishedBlobCloud();
    ASSERT_TRUE(blobCloud);
    EXPECT_NEAR(Measured(*later, PlaneDistanceRegion::MaxOutput), 8.0, kFlatCellBound);
    EXPECT_NEAR(Measured(*later, PlaneDistanceRegion::MinOutput), 5.0, kFlatCellBound) << "no belt cell";
    // Each plate's cells weigh by its area.
    EXPECT_NEAR(Measured(*later, PlaneDistanceRegion::AverageOutput), (280.0 * 5.0 + 100.0 * 8.0) / 380.0, 0.15);
}

// Packs a cloud as the list of its cells with a height, in the form the
// desktop program would get: the 16-bit heights of a 16-bit cloud, else the
// float heights.
void PackValidCells(const scan::ScanPointCloudMesh* mesh, std::shared_ptr<std::string>& packed) {
    packed = std::make_shared<std::string>();
    const bool coded = mesh->is_16bit_type_ && mesh->heights16_.size() == mesh->CellCount();
    for (std::size_t k = 0; k < mesh->CellCount(); ++k) {
        if (coded ? mesh->heights16_[k] < scan::SInvalidValue16 : mesh->heights_[k] <= 999999999.0F) {
            packed->append(std::to_string(k)).push_back(' ');
        }
    }
}

std::vector<std::size_t> CellsOf(const std::string& packed) {
    std::vector<std::size_t> cells;
    std::istringstream in(packed);
    for (std::size_t k = 0; in >> k;) {
        cells.push_back(k);
    }
    return cells;
}

TEST_F(SurfaceBlobJob, TheDesktopProgramGetsThePackedBlobsOnly) {
    const auto later = TwoPlatesJob(2);
    ASSERT_TRUE(later);
    auto& serialisers = event::EventManager::Instance().mesh_serializer_callbacks;
    const auto handle = serialisers.append(PackValidCells);

    Frame();
    ASSERT_EQ(Measured(*blob_, 0), 2.0);
    // The desktop program shows the later tool's data: the cloud it reads.
    auto frame = std::make_shared<command::CoreFrameState>();
    frame->point_cloud = std::make_shared<command::PointCloudPackageView>();
    frame->point_cloud->has_cloud = true;
    frame->point_cloud->packed = std::make_shared<std::string>("the whole frame");
    frame->active_point_cloud_show_id = utility::UUID::GenerateUUID();
    frame->data_source_is_point_cloud_tool = true;
    frame->data_source_tool_run_time_guid = later->GetRunTimeGuid();
    command::CoreFrameAccess::PublishCoreFrame(frame);
    command::ScanPointCloudTransmissionCmd::ResetLastPublishedIndex();
    command::ScanPointCloudTransmissionCmd transmission("41AF0E35-502E-4104-A845-503B05A00FE3");
    transmission.VekInCoreModulePost();
    const auto sent = transmission.ConvertToBuffer();
    command::CoreFrameAccess::Clear();
    command::ScanPointCloudTransmissionCmd::ResetLastPublishedIndex();
    serialisers.remove(handle);

    ASSERT_TRUE(sent);
    EXPECT_EQ(sent, blob_->GetPublishedBlobCloudPacked()) << "shared, not packed again";
    const auto cells = CellsOf(*sent);
    // The two plates' cells, 20 x 14 and 10 x 10 mm at 0.5 mm rows; the
    // frame's cloud holds the belt besides.
    std::shared_ptr<std::string> wholePacked;
    PackValidCells(cloud_.mesh.get(), wholePacked);
    EXPECT_GT(CellsOf(*wholePacked).size(), 2 * cells.size());
    const double cellArea = cloud_.mesh->x_pitch_ * cloud_.mesh->y_pitch_;
    EXPECT_NEAR(static_cast<double>(cells.size()) * cellArea, 380.0, 0.1 * 380.0);
    for (const std::size_t k : cells) {
        double x = 0.0, y = 0.0;
        const auto column = static_cast<std::int32_t>(k % cloud_.mesh->width_);
        const auto row = static_cast<std::int32_t>(k / cloud_.mesh->width_);
        ASSERT_TRUE(cloud_.mesh->GetPoint(column, row, x, y));
        const bool first = x > -25.0 - kJobCloudRowPitch && x < -5.0 + kJobCloudRowPitch &&
                           y > -14.0 - kJobCloudRowPitch && y < 0.0 + kJobCloudRowPitch;
        const bool second = x > 5.0 - kJobCloudRowPitch && x < 15.0 + kJobCloudRowPitch &&
                            y > 4.0 - kJobCloudRowPitch && y < 14.0 + kJobCloudRowPitch;
        EXPECT_TRUE(first || second) << "a cell off the blobs at " << x << ", " << y;
    }

    // A frame without blobs offers nothing: the desktop program falls back
    // to the frame's cloud, never the blobs of an earlier frame.
    auto& threshold = BlobInput<parameter::DoubleValueParameter>(SurfaceBlob::ThresholdInput);
    std::get<1>(std::get<0>(threshold.Value())) = 50.0;
    EditedBlob();
    Frame();
    EXPECT_EQ(Measured(*blob_, 0), 0.0);
    EXPECT_FALSE(blob_->GetPublishedBlobCloud());
    EXPECT_FALSE(later->GetPointCloudStreamData());
}

TEST_F(SurfaceBlobJob, APlateWithAHoleIsOneBlobAndTheHoleOneBelowTheThreshold) {
    // 30 x 24 mm at 4 mm (the cloud's X -15 .. 15, Y -12 .. 12), a hole of
    // 10 mm at its middle; the camera sees the hole's bottom.
    SimScene scene;
    scene.noise = 0.0;
    scene.occlusion = false;
    ScenePart plate{ScenePart::Kind::kHole, -15, 30, 8, 24, 4, 0, 10, 0, -1};
    scene.parts = {plate};
    ASSERT_NO_FATAL_FAILURE(MakeJob(scene));
    auto& threshold = BlobInput<parameter::DoubleValueParameter>(SurfaceBlob::ThresholdInput);
    std::get<1>(std::get<0>(threshold.Value())) = 2.0;
    EditedBlob();
    const double hole = M_PI * 25.0;
    Frame();
    EXPECT_EQ(Measured(*blob_, 0), 1.0);
    // Its area is its outline's; its height that of its cells, which leave
    // the hole out.
    ExpectBlob(*blob_, 0, {"the plate round its hole", 0.0, 0.0, 30.0 * 24.0, 108.0, 4.0});

    // Below the threshold inside a square on the plate: the hole alone.
    auto& direction = BlobInput<parameter::Int32ListOneActiveValueParameter>(SurfaceBlob::DirectionInput);
    ASSERT_TRUE(direction.ActiveListItemByKey(0));
    auto& measure = BlobInput<parameter::GroupParameter>(SurfaceBlob::UseMeasureRegionInput);
    measure.SetChecked(true);
    EditedBlob();
    auto box = std::dynamic_pointer_cast<parameter::GroupParameter>(measure.GetParameter(1));
    ASSERT_TRUE(box);
    const double square[] = {-9.0, -9.0, -5.0, 18.0, 18.0, 20.0, 0.0};
    for (std::uint32_t child = 0; child < 7; ++child) {
        RawValueOf(*box->GetParameter(child)) = square[child];
    }
    EditedBlob();
    Frame();
    EXPECT_EQ(Measured(*blob_, 0), 1.0);
    ExpectBlob(*blob_, 0, {"the hole", 0.0, 0.0, hole, M_PI * 10.0, 0.0});
    EXPECT_NEAR(Measured(*blob_, OutputOfBlob(0, kBlobRadius)), 5.0, kJobCloudRowPitch);
}

}  // namespace
}  // namespace Quorvane::tools
