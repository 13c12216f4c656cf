#include "Quorvane/Tools/surface/SurfaceBlob.h"

#include "Quorvane/Tools/PointCloud/CloudBlob.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Quorvane::tools {
namespace {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Int32ValueParameter;
using testing::MakeFlatMesh;
using testing::MeshesOf;
using testing::RegionCloudTool;
using testing::RunConfluence;
using testing::TestJobScope;

constexpr const char* kBlobGuid = "E931E626-83BB-4AC9-952F-E17875A382B5";  // the catalogue's
constexpr float kNoCell = static_cast<float>(scan::InvalidValue);

template <class T>
std::shared_ptr<T> InputAs(const Tool& tool, std::uint32_t index) {
    return std::dynamic_pointer_cast<T>(tool.GetInputParameters().at(index));
}

parameter::DoubleValueParameter& OutputOf(const Tool& tool, std::uint32_t index) {
    return dynamic_cast<DoubleValueParameter&>(
        *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(index)));
}

double ValueOf(const Tool& tool, std::uint32_t index) {
    return std::get<1>(std::get<0>(OutputOf(tool, index).Value()));
}

class SurfaceBlobTest : public ::testing::Test {
protected:
    // A tool without opening and closing, so blobs keep their exact outline.
    std::shared_ptr<SurfaceBlob> AddBlobTool() {
        auto tool = std::make_shared<SurfaceBlob>(kBlobGuid, utility::UUID::GenerateUUID());
        tool->InitTool();
        for (std::uint32_t kernel = SurfaceBlob::OpenKernelXInput; kernel <= SurfaceBlob::CloseKernelYInput;
             ++kernel) {
            std::get<0>(InputAs<Int32ValueParameter>(*tool, kernel)->Value()) = 0;
        }
        Refresh(*tool);
        job_.AppendTool(tool);
        return tool;
    }
    // An edit as the framework applies it: both steps, twice to converge.
    static void Refresh(SurfaceBlob& tool) {
        for (int i = 0; i < 2; ++i) {
            tool.CacheParamers();
            tool.UpdateParams();
        }
        tool.CacheParamers();
    }
    static void SetInt(SurfaceBlob& tool, std::uint32_t input, int value) {
        std::get<0>(InputAs<Int32ValueParameter>(tool, input)->Value()) = value;
        Refresh(tool);
    }
    static void Check(SurfaceBlob& tool, std::uint32_t input, bool checked) {
        InputAs<GroupParameter>(tool, input)->SetChecked(checked);
        Refresh(tool);
    }
    static std::int32_t Run(SurfaceBlob& tool, const std::shared_ptr<scan::ScanPointCloudMesh>& cloud) {
        tool.PreVek();
        const std::int32_t status =
            tool.Vek(cloud ? MeshesOf(cloud) : Tool::MeshGroup(false, {}), Tool::MeshGroup(false, {}));
        tool.PostVek();
        return status;
    }
    // A 60 x 40 cloud at pitch 0.5 mm with three raised blocks (areas in cells:
    // 9 x 9, 5 x 4 and 7 x 7 corners apart) 1 mm high.
    static std::shared_ptr<scan::ScanPointCloudMesh> ThreeBlocks() {
        auto cloud = MakeFlatMesh(60, 40, 0.5, 0.5, -10.0, 5.0, 0.0F);
        cloud->z_offset_ = -2.0;
        const auto raise = [&](int c0, int r0, int w, int h) {
            for (int r = r0; r < r0 + h; ++r) {
                for (int c = c0; c < c0 + w; ++c) {
                    cloud->heights_[static_cast<std::size_t>(r) * 60 + c] = 1.0F + 0.01F * c;
                }
            }
        };
        raise(5, 5, 10, 10);
        raise(25, 8, 6, 5);
        raise(40, 20, 8, 8);
        return cloud;
    }

    testing::CloudToolModulesScope modules_;
    TestJobScope job_;
};

TEST_F(SurfaceBlobTest, ANewToolHasItsTreeOutputsFeatureAndBlock) {
    auto tool = std::make_shared<SurfaceBlob>(kBlobGuid, utility::UUID::GenerateUUID());
    tool->InitTool();
    EXPECT_EQ(tool->GetName(), "Surface Blob tool");
    EXPECT_EQ(tool->GetToolType(), 45);
    EXPECT_EQ(tool->GetInputParameters().size(), 19u);
    EXPECT_EQ(tool->GetInputParameters().at(17)->GetName(), "Number of Blob Outputs");
    EXPECT_EQ(tool->GetInputParameters().at(18)->GetName(), "Region");
    EXPECT_EQ(tool->GetOutputParameters().size(), 8u);
    EXPECT_EQ(OutputOf(*tool, 1).GetName(), "X Center {0}");
    EXPECT_EQ(OutputOf(*tool, 1).GetTag(), 0x1000u);
    EXPECT_EQ(OutputOf(*tool, 2).GetTag(), 0x2000u);
    EXPECT_EQ(OutputOf(*tool, 7).GetName(), "Height {0}");
    EXPECT_EQ(tool->GetOutputFeatures().size(), 1u);
    EXPECT_EQ(tool->GetOutputBlockDatas().size(), 1u);
    const auto area = InputAs<GroupParameter>(*tool, SurfaceBlob::AreaFilterInput);
    EXPECT_TRUE(area->IsChecked());
    EXPECT_TRUE(area->GetParameters().empty());
    tool->CacheParamers();
    tool->UpdateParams();
    const auto max = std::dynamic_pointer_cast<DoubleValueParameter>(area->GetParameter(0));
    const auto min = std::dynamic_pointer_cast<DoubleValueParameter>(area->GetParameter(1));
    ASSERT_TRUE(max && min);
    EXPECT_EQ(max->GetName(), "Max Area");
    EXPECT_EQ(std::get<1>(std::get<0>(max->Value())), 999.0);
    EXPECT_EQ(std::get<1>(std::get<0>(min->Value())), 0.5);
    EXPECT_EQ(min->GetUnitFlag(), "mm²");
}

TEST_F(SurfaceBlobTest, BlobOutputCountSizesOutputsFeaturesAndBlocks) {
    auto tool = AddBlobTool();
    const std::string firstGuid = OutputOf(*tool, 1).GetRunTimeGuid();
    SetInt(*tool, SurfaceBlob::BlobCountInput, 3);
    EXPECT_EQ(tool->GetOutputParameters().size(), 22u);
    EXPECT_EQ(OutputOf(*tool, 21).GetName(), "Height {0}");
    EXPECT_EQ(tool->GetOutputFeatures().size(), 3u);
    EXPECT_EQ(tool->GetOutputBlockDatas().size(), 3u);
    EXPECT_EQ(OutputOf(*tool, 1).GetRunTimeGuid(), firstGuid) << "survivors keep their identity";
    SetInt(*tool, SurfaceBlob::BlobCountInput, 1);
    EXPECT_EQ(tool->GetOutputParameters().size(), 8u);
    EXPECT_EQ(tool->GetOutputFeatures().size(), 1u);
    EXPECT_EQ(tool->GetOutputBlockDatas().size(), 1u);
    // A value no edit gives is held to the tables.
    SetInt(*tool, SurfaceBlob::BlobCountInput, 5000);
    EXPECT_EQ(tool->GetBlobOutputCount(), 200);
}

TEST_F(SurfaceBlobTest, IntensityModeSwapsFillAndThreshold) {
    auto tool = AddBlobTool();
    std::get<1>(std::get<0>(InputAs<DoubleValueParameter>(*tool, SurfaceBlob::ThresholdInput)->Value())) =
        0.8;
    Refresh(*tool);
    Check(*tool, SurfaceBlob::UseIntensityInput, true);
    const auto threshold = InputAs<Int32ValueParameter>(*tool, SurfaceBlob::ThresholdInput);
    const auto fill = InputAs<Int32ValueParameter>(*tool, SurfaceBlob::NullFillInput);
    ASSERT_TRUE(threshold && fill);
    EXPECT_EQ(threshold->GetName(), "Intensity Threshold");
    EXPECT_EQ(threshold->GetInt32Value(), 5);
    EXPECT_EQ(std::get<2>(std::get<1>(threshold->Value())), 255);
    EXPECT_EQ(fill->GetInt32Value(), 0);
    Check(*tool, SurfaceBlob::UseIntensityInput, false);
    const auto height = InputAs<DoubleValueParameter>(*tool, SurfaceBlob::ThresholdInput);
    ASSERT_TRUE(height);
    EXPECT_EQ(height->GetUnitFlag(), "mm");
    EXPECT_EQ(std::get<1>(std::get<0>(height->Value())), 0.8);
}

TEST_F(SurfaceBlobTest, MeasureRegionOffersTheRectangleBoundToItsDragger) {
    auto tool = AddBlobTool();
    Check(*tool, SurfaceBlob::UseMeasureRegionInput, true);
    const auto group = InputAs<GroupParameter>(*tool, SurfaceBlob::UseMeasureRegionInput);
    const auto type = std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(group->GetParameter(0));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->GetActiveItemKey(), (std::pair<bool, int>{true, 3}));
    const auto box = std::dynamic_pointer_cast<GroupParameter>(group->GetParameter(1));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetName(), "Measure Rectangle Region");
    EXPECT_EQ(box->GetParameters().size(), 7u);
    EXPECT_TRUE(tool->IsCubeDraggerExisted(SurfaceBlob::kMeasureDragger));
    Check(*tool, SurfaceBlob::UseMeasureRegionInput, false);
    EXPECT_TRUE(group->GetParameters().empty());
}

TEST_F(SurfaceBlobTest, PolygonVerticesFollowTheVertexList) {
    auto tool = AddBlobTool();
    Check(*tool, SurfaceBlob::UseMeasureRegionInput, true);
    const auto group = InputAs<GroupParameter>(*tool, SurfaceBlob::UseMeasureRegionInput);
    // A type list restored from a job may offer the polygon.
    const auto type = std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(group->GetParameter(0));
    type->AddListValue(2, "Polygon", "Polygon");
    type->ActiveListItemByKey(2);
    Refresh(*tool);
    const auto count = std::dynamic_pointer_cast<Int32ValueParameter>(group->GetParameter(1));
    ASSERT_TRUE(count);
    std::get<0>(count->Value()) = 6;
    Refresh(*tool);
    const auto points = std::dynamic_pointer_cast<GroupParameter>(group->GetParameter(2));
    const auto list = std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(points->GetParameter(0));
    ASSERT_TRUE(list);
    EXPECT_EQ(tool->GetMeasureVertexCount(), 6);
    EXPECT_TRUE(list->ActiveListItemByKey(6)) << "items 1 to 6";
    ASSERT_TRUE(list->ActiveListItemByKey(5));
    Refresh(*tool);
    auto& x = std::get<1>(
        std::get<0>(std::dynamic_pointer_cast<DoubleValueParameter>(points->GetParameter(1))->Value()));
    EXPECT_EQ(x, tool->GetMeasureVertices()[4].first) << "vertex 5 shown";
    x = 42.0;
    Refresh(*tool);
    EXPECT_EQ(tool->GetMeasureVertices()[4].first, 42.0);
    EXPECT_EQ(tool->GetCloudBlob().measurePolygon.size(), 6u);

    // Fewer vertices than the one selected: the last listed vertex is shown.
    std::get<0>(count->Value()) = 4;
    Refresh(*tool);
    const auto active = list->GetActiveItemKey();
    EXPECT_TRUE(active.first);
    EXPECT_EQ(active.second, 4);
    EXPECT_FALSE(list->IsIndexExisted(5));
    EXPECT_EQ(x, tool->GetMeasureVertices()[3].first) << "vertex 4 shown";
    EXPECT_EQ(tool->GetCloudBlob().measurePolygon.size(), 4u);
}

TEST_F(SurfaceBlobTest, ThreeBlobsReportTheLargestFirst) {
    auto tool = AddBlobTool();
    const auto cloud = ThreeBlocks();
    cloud->heights_[6 * 60 + 6] = kNoCell;  // an empty cell inside the largest block
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_EQ(ValueOf(*tool, 0), 3.0);
    EXPECT_EQ(OutputOf(*tool, 0).GetValid(), 0);
    const double area = ValueOf(*tool, 5);
    EXPECT_NEAR(area, 9 * 9 * 0.25, 1e-9) << "the largest block";
    EXPECT_NEAR(ValueOf(*tool, 1), -10.0 + 9.5 * 0.5, 1e-4);
    EXPECT_NEAR(ValueOf(*tool, 2), 5.0 + 9.5 * 0.5, 1e-4);
    EXPECT_NEAR(ValueOf(*tool, 3), 4.5, 1e-5);
    EXPECT_NEAR(ValueOf(*tool, 4), 4.5, 1e-5);
    EXPECT_NEAR(ValueOf(*tool, 6), std::sqrt(area / M_PI), 1e-9);
    // Mean of the block's heights 1 + 0.01 c, the empty cell left out.
    double sum = 0.0;
    for (int r = 5; r < 15; ++r) {
        for (int c = 5; c < 15; ++c) {
            if (r != 6 || c != 6) {
                sum += static_cast<double>(1.0F + 0.01F * c);
            }
        }
    }
    EXPECT_NEAR(ValueOf(*tool, 7), sum / 99.0, 1e-6);
    const auto& shared = ToolRuntimeDataShareManager::Instance().GetPoints();
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_NEAR(shared[0][2], std::sqrt(area / M_PI), 1e-5);
    const auto blobCloud = tool->GetPublishedBlobCloud();
    ASSERT_TRUE(blobCloud);
    EXPECT_EQ(blobCloud->heights_[0], kNoCell);
    EXPECT_EQ(blobCloud->heights_[7 * 60 + 7], cloud->heights_[7 * 60 + 7]);
    EXPECT_EQ(blobCloud->heights_[22 * 60 + 42], cloud->heights_[22 * 60 + 42]);
    EXPECT_DOUBLE_EQ(blobCloud->z_offset_, -2.0);
    ASSERT_EQ(blobCloud->heights16_.size(), blobCloud->heights_.size());
    EXPECT_EQ(blobCloud->heights16_[0], scan::SInvalidValue16);
    EXPECT_NEAR(-2.0 + blobCloud->heights16_[7 * 60 + 7] * blobCloud->z_pitch_, cloud->heights_[7 * 60 + 7],
                0.011);
    // The feature and the contour points.
    const auto* centre = dynamic_cast<const Point3DFeature*>(tool->GetOutputFeatures().at(0).get());
    ASSERT_TRUE(centre);
    EXPECT_NEAR(std::get<1>(*centre->GetPointXValue().Get()), ValueOf(*tool, 1), 1e-12);

    // The next run hands out a new cloud; one without blobs withdraws it.
    Run(*tool, cloud);
    EXPECT_NE(tool->GetPublishedBlobCloud(), blobCloud);
    Run(*tool, MakeFlatMesh(60, 40, 0.5, 0.5, 0.0, 0.0, 0.0F));
    EXPECT_EQ(ValueOf(*tool, 0), 0.0);
    EXPECT_FALSE(tool->GetPublishedBlobCloud());
    EXPECT_TRUE(ToolRuntimeDataShareManager::Instance().GetPoints().empty());
    EXPECT_TRUE(std::isnan(ValueOf(*tool, 1)));
    EXPECT_EQ(OutputOf(*tool, 1).GetValid(), 1);
}

TEST_F(SurfaceBlobTest, BlobsBeyondTheFoundAreInvalid) {
    auto tool = AddBlobTool();
    SetInt(*tool, SurfaceBlob::BlobCountInput, 3);
    for (const auto& [index, block] : tool->GetOutputBlockDatas()) {
        block->SetActive(true);
    }
    Refresh(*tool);
    auto cloud = MakeFlatMesh(30, 30, 0.5, 0.5, 0.0, 0.0, 0.0F);
    for (int r = 10; r < 16; ++r) {
        for (int c = 10; c < 16; ++c) {
            cloud->heights_[static_cast<std::size_t>(r) * 30 + c] = 2.0F;
        }
    }
    Run(*tool, cloud);
    EXPECT_EQ(ValueOf(*tool, 0), 1.0);
    EXPECT_EQ(OutputOf(*tool, 5).GetValid(), 0);
    for (std::uint32_t index = 8; index < 22; ++index) {
        EXPECT_TRUE(std::isnan(ValueOf(*tool, index))) << index;
        EXPECT_EQ(OutputOf(*tool, index).GetValid(), 1) << index;
    }
    const auto* second = dynamic_cast<const Point3DFeature*>(tool->GetOutputFeatures().at(1).get());
    ASSERT_TRUE(second);
    EXPECT_TRUE(std::isnan(std::get<1>(*second->GetPointXValue().Get())));
    EXPECT_EQ(tool->GetBlobPoints(0).size(), 20u) << "the contour of a 6 x 6 block";
    EXPECT_TRUE(tool->GetBlobPoints(1).empty());
    const auto* block = dynamic_cast<const PointSetBlockData3D*>(tool->GetOutputBlockDatas().at(0).get());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetPoints(), &tool->GetBlobPoints(0));
}

TEST_F(SurfaceBlobTest, ExclusionBoxRejectsTheBlobCentredInIt) {
    auto tool = AddBlobTool();
    const auto region = InputAs<GroupParameter>(*tool, SurfaceBlob::ExclusionInput);
    region->SetChecked(true);
    const std::array<double, 6> box{-8.0, 6.0, -10.0, 6.0, 6.0, 20.0};  // round the largest block's centre
    for (std::uint32_t i = 0; i < box.size(); ++i) {
        testing::RawValueOf(*region->GetParameter(i)) = box[i];
    }
    Refresh(*tool);
    EXPECT_TRUE(tool->IsExclusionEnabled());
    Run(*tool, ThreeBlocks());
    EXPECT_EQ(ValueOf(*tool, 0), 2.0);
    EXPECT_NEAR(ValueOf(*tool, 5), 7 * 7 * 0.25, 1e-9);
    Check(*tool, SurfaceBlob::ExclusionInput, false);
    Run(*tool, ThreeBlocks());
    EXPECT_EQ(ValueOf(*tool, 0), 3.0);
}

TEST_F(SurfaceBlobTest, MissingCloudOrIntensitiesGiveNaN) {
    auto tool = AddBlobTool();
    Run(*tool, ThreeBlocks());
    ASSERT_EQ(ValueOf(*tool, 0), 3.0);
    EXPECT_EQ(Run(*tool, nullptr), 2);
    for (std::uint32_t index = 0; index < 8; ++index) {
        EXPECT_TRUE(std::isnan(ValueOf(*tool, index))) << "no earlier frame's value: " << index;
        EXPECT_EQ(OutputOf(*tool, index).GetValid(), 1);
    }
    tool->GetOutputBlockDatas().at(0)->SetActive(true);
    Refresh(*tool);
    Run(*tool, ThreeBlocks());
    ASSERT_TRUE(tool->GetPublishedBlobCloud());
    ASSERT_FALSE(tool->GetBlobPoints(0).empty());
    Check(*tool, SurfaceBlob::UseIntensityInput, true);
    EXPECT_EQ(Run(*tool, ThreeBlocks()), 0);
    for (std::uint32_t index = 0; index < 8; ++index) {
        EXPECT_TRUE(std::isnan(ValueOf(*tool, index))) << index;
        EXPECT_EQ(OutputOf(*tool, index).GetValid(), 1) << index;
    }
    const auto* centre = dynamic_cast<const Point3DFeature*>(tool->GetOutputFeatures().at(0).get());
    ASSERT_TRUE(centre);
    EXPECT_TRUE(std::isnan(std::get<1>(*centre->GetPointXValue().Get())));
    EXPECT_EQ(*std::get<0>(*centre->GetPointXValue().Get()), 1);
    // Neither the last frame's contour nor its blob cloud stands for this one.
    EXPECT_TRUE(tool->GetBlobPoints(0).empty());
    EXPECT_FALSE(tool->GetPublishedBlobCloud());
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    EXPECT_TRUE(tool->UpdatePrimitiveBatch(batch));
    EXPECT_TRUE(batch->GetPrimitives().empty()) << "only the base's primitives";
    EXPECT_TRUE(tool->GetReGenPointClouds().empty());
}

// Only an empty intensity array stops an intensity run; the image building
// judges an array it cannot read (no image, no blob).
TEST_F(SurfaceBlobTest, AnyIntensityArrayIsMeasured) {
    // The three blocks bright (200), the rest dark: three blobs whatever
    // the intensity flag; an array short of the cells gives no image.
    struct Case {
        bool flag;
        bool shortArray;
        double count;
    };
    for (const Case c :
         {Case{false, false, 3.0}, Case{true, false, 3.0}, Case{true, true, 0.0}, Case{false, true, 0.0}}) {
        auto tool = AddBlobTool();
        Check(*tool, SurfaceBlob::UseIntensityInput, true);
        auto cloud = ThreeBlocks();
        cloud->has_intensity_ = c.flag;
        if (c.shortArray) {
            cloud->intensity_.assign(1, 200);
        } else {
            cloud->intensity_.resize(cloud->CellCount());
            for (std::size_t i = 0; i < cloud->CellCount(); ++i) {
                cloud->intensity_[i] = cloud->heights_[i] > 0.5F ? 200 : 0;
            }
        }
        EXPECT_EQ(Run(*tool, cloud), 0);
        EXPECT_EQ(OutputOf(*tool, 0).GetValid(), 0) << c.flag << c.shortArray;
        EXPECT_EQ(ValueOf(*tool, 0), c.count) << c.flag << c.shortArray;
    }
}

// A stored job or an edit may carry any kernel; one past the parameter's
// range would make the morphology allocate without bound and throw.
TEST_F(SurfaceBlobTest, KernelsPastTheirRangeAreHeldToIt) {
    auto tool = AddBlobTool();
    const struct {
        int stored;
        int used;
    } cases[] = {{2000000000, 99}, {100, 99}, {99, 99}, {5, 5}, {0, 0}, {-7, 0}};
    for (const auto& c : cases) {
        for (std::uint32_t kernel = SurfaceBlob::OpenKernelXInput; kernel <= SurfaceBlob::CloseKernelYInput;
             ++kernel) {
            std::get<0>(InputAs<Int32ValueParameter>(*tool, kernel)->Value()) = c.stored;
        }
        Refresh(*tool);
        const CloudBlob& blob = tool->GetCloudBlob();
        EXPECT_EQ(blob.openKernelX, c.used) << c.stored;
        EXPECT_EQ(blob.openKernelY, c.used) << c.stored;
        EXPECT_EQ(blob.closeKernelX, c.used) << c.stored;
        EXPECT_EQ(blob.closeKernelY, c.used) << c.stored;
        EXPECT_NO_THROW(Run(*tool, ThreeBlocks())) << c.stored;
    }
}

TEST_F(SurfaceBlobTest, ALaterToolMeasuresTheBlobCloud) {
    auto blob = AddBlobTool();
    auto later = std::make_shared<RegionCloudTool>();
    later->InitTool();
    later->CacheParamers();
    job_.AppendTool(later);
    later->UpdateParams();
    RunConfluence(job_);
    const auto& items = later->StreamList();
    ASSERT_TRUE(items);
    bool chosen = false;
    for (const auto& [guid, entry] : ToolParameterShareManager::Instance().GetSharedParameters()) {
        // The blob tool's offered cloud, beside its tagged centre outputs.
        if (std::get<0>(entry) == blob->GetRunTimeGuid() && std::get<2>(entry)->GetTag() == 0x10000) {
            chosen = items->ActiveListItemByKey(guid);
        }
    }
    ASSERT_TRUE(chosen);
    RunConfluence(job_);
    ASSERT_TRUE(later->IsReferenceDataSource());
    const auto frame = ThreeBlocks();
    Run(*blob, frame);
    const auto clouds = later->GetVekPointCloudData(MeshesOf(frame), Tool::MeshGroup(false, {}));
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds.front(), blob->GetPublishedBlobCloud());
}

TEST_F(SurfaceBlobTest, DrawsTheBlobsCentresAndRegions) {
    auto tool = AddBlobTool();
    tool->GetOutputFeatures().at(0)->SetActive(true);
    OutputOf(*tool, 5).SetActive(true);  // "Area 1"
    Check(*tool, SurfaceBlob::UseMeasureRegionInput, true);
    const auto group = InputAs<GroupParameter>(*tool, SurfaceBlob::UseMeasureRegionInput);
    const auto type = std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(group->GetParameter(0));
    type->AddListValue(0, "Circle", "Circle");  // as a restored job may offer it
    type->ActiveListItemByKey(0);
    Refresh(*tool);
    // A circle round the whole cloud.
    const auto box = std::dynamic_pointer_cast<GroupParameter>(group->GetParameter(1));
    ASSERT_TRUE(box);
    const std::array<double, 7> circle{-20.0, -5.0, -5.0, 50.0, 50.0, 20.0, 0.0};
    for (std::uint32_t i = 0; i < circle.size(); ++i) {
        testing::RawValueOf(*box->GetParameter(i)) = circle[i];
    }
    // "Inner Diameter" holds the inner radius, as stored jobs carry it.
    testing::RawValueOf(*group->GetParameter(2)) = 4.0;
    Refresh(*tool);
    EXPECT_DOUBLE_EQ(tool->GetCloudBlob().measureCircle.innerRadius, 4.0);
    ASSERT_EQ(Run(*tool, ThreeBlocks()), 0);
    ASSERT_EQ(ValueOf(*tool, 0), 3.0);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    std::size_t cubes = 0, circles = 0, toFeature = 0, toArea = 0, contours = 0;
    std::vector<float> radii;
    for (const auto& p : batch->GetPrimitives()) {
        cubes += p->GetType() == primitive::Primitive::Cube3D ? 1 : 0;
        if (p->GetType() == primitive::Primitive::Circle3D) {
            radii.push_back(static_cast<const primitive::Circle3DPrimitive&>(*p).radius);
        }
        circles += p->GetType() == primitive::Primitive::Circle3D ? 1 : 0;
        if (p->GetType() != primitive::Primitive::Points3D) {
            continue;
        }
        if (p->GetTarget() == 2 &&
            p->GetTargetRunTimeGuid() == tool->GetOutputFeatures().at(0)->GetRunTimeGuid()) {
            ++toFeature;
        } else if (p->GetTarget() == 2 && p->GetTargetRunTimeGuid() == OutputOf(*tool, 5).GetRunTimeGuid()) {
            ++toArea;
        } else if (p->GetTarget() == 0) {
            ++contours;
        }
    }
    EXPECT_EQ(cubes, 1u);
    EXPECT_EQ(circles, 2u) << "outer and inner circle";
    EXPECT_EQ(radii, (std::vector<float>{25.0F, 4.0F}));
    EXPECT_EQ(toFeature, 1u);
    EXPECT_EQ(toArea, 1u);
    EXPECT_EQ(contours, 1u);
    EXPECT_EQ(tool->GetReGenPointClouds().size(), 1u);
    tool->ClearRealTimeResource();
    EXPECT_TRUE(tool->GetReGenPointClouds().empty());
    EXPECT_TRUE(tool->GetCloudBlob().contours.empty());
}

TEST_F(SurfaceBlobTest, StoredToolsWithImpossibleCountsAreRefused) {
    auto tool = AddBlobTool();
    Check(*tool, SurfaceBlob::UseMeasureRegionInput, true);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    EXPECT_TRUE(SurfaceBlob(kBlobGuid, "fresh").ConvertFromJsonValue(stored));
    const auto damaged = [&stored](std::uint32_t input, const std::function<void(Json::Value&)>& damage) {
        Json::Value copy = stored;
        for (auto& element : copy["input_parameters"]) {
            if (element["index"].asUInt() == input) {
                damage(element);
            }
        }
        return copy;
    };
    struct Damage {
        const char* name;
        Json::Value value;
    };
    const Damage cases[] = {
        {"blob count 500", damaged(17, [](Json::Value& e) { e["value"]["value"] = 500; })},
        {"blob count 0", damaged(17, [](Json::Value& e) { e["value"]["value"] = 0; })},
        {"no blob count", damaged(17, [](Json::Value& e) { e["index"] = 40; })},
        {"a region type of 7", damaged(2,
                                       [](Json::Value& e) {
                                           for (auto& child : e["value"]["group"]) {
                                               if (child["index"].asUInt() == 0) {
                                                   child["value"]["active_index"] = 7;
                                                   child["value"]["list"][0]["index"] = 7;
                                               }
                                           }
                                       })},
    };
    for (const auto& c : cases) {
        SurfaceBlob fresh(kBlobGuid, "fresh");
        EXPECT_FALSE(fresh.ConvertFromJsonValue(c.value)) << c.name;
        EXPECT_NE(fresh.GetRunTimeGuid(), stored["run_time_guid"].asString()) << c.name << ": left as it was";
    }

    // An unticked region's children are not read: its type does not matter.
    Json::Value unticked = cases[3].value;
    for (auto& element : unticked["input_parameters"]) {
        if (element["index"].asUInt() == 2) {
            element["value"]["checked"] = false;
        }
    }
    SurfaceBlob loaded(kBlobGuid, "fresh");
    ASSERT_TRUE(loaded.ConvertFromJsonValue(unticked));
    EXPECT_EQ(loaded.GetRunTimeGuid(), stored["run_time_guid"].asString());
    // Ticked later, the type it cannot draw is not taken.
    std::dynamic_pointer_cast<parameter::GroupParameter>(
        loaded.GetInputParameters().at(SurfaceBlob::UseMeasureRegionInput))
        ->SetChecked(true);
    EXPECT_NO_THROW(Refresh(loaded));
}

}  // namespace
}  // namespace Quorvane::tools
