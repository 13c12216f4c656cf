/*
 * Runs the tool on synthetic height grids whose true plane and pads are known, and compares what
 * it reports with closed formulas, with a separate SVD fit and with SurfacePlane. Each test edits
 * the parameter tree or switches outputs on, calls Refresh so that the tree and the cached
 * settings follow, then calls Run and reads numbers through Value and State. The checks rest on
 * one convention: state 0 marks a usable value, and state 1 goes with NaN. Output keys are used as
 * plain numbers: 0 to 2 are the two angles and the offset at the origin, 3 to 5 the errors, 6 to 8
 * the unit normal, 9 the distance along it and 10 the relative height.
 */
#include "Quorvane/Tools/surface/SurfaceCustomBlob.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/surface/SurfaceBatchNumbersTestSupport.h"
#include "Quorvane/Tools/surface/SurfacePlane.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <Eigen/Dense>

#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using testing::SurfaceGrid;

// Degrees in one radian; the outputs are in degrees while std::atan gives radians.
constexpr double kBlobDegrees = 57.29577951308232;

// A noise-free plane z = sx x + sy y + z0, so every expected output follows from the three numbers
// passed in.
std::shared_ptr<scan::ScanPointCloudMesh> BlobPlane(double sx, double sy, double z0) {
    return std::make_shared<scan::ScanPointCloudMesh>(SurfaceGrid(
        50, 44, 0.5, 0.5, -12.0, -11.0, [&](double x, double y) { return sx * x + sy * y + z0; }));
}

// The reference: total least squares through the centroid by Eigen's SVD,
// normal turned up; nx x + ny y + nz z + d = 0.
Eigen::Vector4d SvdPlane(const scan::ScanPointCloudMesh& mesh) {
    // Sized for a full grid first, because the number of usable cells is known only after the
    // walk.
    Eigen::MatrixXd points(static_cast<Eigen::Index>(mesh.CellCount()), 3);
    Eigen::Index n = 0;
    for (std::int32_t r = 0; r < mesh.height_; ++r) {
        for (std::int32_t c = 0; c < mesh.width_; ++c) {
            double x = 0.0, y = 0.0, z = 0.0;
            // Cells without a point are skipped and n moves on only for real ones, so the first n
            // rows stay densely filled.
            if (mesh.GetPoint(c, r, x, y, z)) {
                points.row(n++) << x, y, z;
            }
        }
    }
    // Drops the unused tail but keeps the filled rows; leftover rows would otherwise pull the
    // centroid and the fit away.
    points.conservativeResize(n, 3);
    const Eigen::RowVector3d centre = points.colwise().mean();
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(points.rowwise() - centre, Eigen::ComputeThinV);
    // Singular values come in falling order, so the third column is the direction in which the
    // centred points spread least, which is the plane's normal.
    Eigen::Vector3d normal = svd.matrixV().col(2);
    // The sign of a singular vector is arbitrary. Turning z up makes the normal and d comparable
    // with outputs 6 to 9.
    if (normal.z() < 0.0) {
        normal = -normal;
    }
    return {normal.x(), normal.y(), normal.z(), -normal.dot(centre.transpose())};
}

class SurfaceCustomBlobTest : public testing::FeatureToolTest {
protected:
    // at() throws when the input is absent, while an input of another type gives null.
    static std::shared_ptr<GroupParameter> Group(const Tool& tool, std::uint32_t input) {
        return std::dynamic_pointer_cast<GroupParameter>(tool.GetInputParameters().at(input));
    }
    // Reads the feature's own copy of a number, which is separate from the output parameters that
    // Value reads.
    static double FeatureValue(const Tool& tool, std::uint32_t slot) {
        return testing::RawValueOf(*tool.GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(slot));
    }
    static std::uint8_t FeatureState(const Tool& tool, std::uint32_t slot) {
        return tool.GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(slot)->GetValid();
    }
    // With everyOutput false only the outputs that are active in a new tool stay on, so the errors
    // 3 to 5 are left out of the run.
    std::shared_ptr<SurfaceCustomBlob> AddBlobTool(bool everyOutput) {
        auto tool = AddTool<SurfaceCustomBlob>();
        tool->GetOutputFeatures().at(0)->SetActive(true);
        // everyOutput is part of the loop condition, so passing false skips the loop altogether.
        for (std::uint32_t key = 0; everyOutput && key < SurfaceCustomBlob::OutputCount; ++key) {
            Output(*tool, key).SetActive(true);
        }
        // The activations reach the tool's cached settings through this call, so it has to follow
        // them.
        Refresh(*tool);
        return tool;
    }
};

TEST_F(SurfaceCustomBlobTest, ANewTool) {
    const auto tool = AddTool<SurfaceCustomBlob>();
    const auto region = Group(*tool, SurfaceCustomBlob::kRegionInput);
    const auto filter = Group(*tool, SurfaceCustomBlob::kPlaneFilterInput);
    EXPECT_EQ(region->GetName(), "Region");
    EXPECT_FALSE(region->IsChecked());
    EXPECT_TRUE(region->IsCollapsed());
    EXPECT_EQ(region->GetParameters().size(), 1u);
    EXPECT_EQ(filter->GetName(), "Plane Filter");
    EXPECT_FALSE(filter->IsChecked());
    // The filter's children exist only while it is checked, so tests must check it and refresh
    // before reaching for one.
    EXPECT_TRUE(filter->GetParameters().empty());
    ASSERT_EQ(tool->GetOutputParameters().size(), 11u);
    for (std::uint32_t key = 0; key < 11; ++key) {
        // Only the first angle and the relative height start active; NoResultIsNaNInStateOne
        // depends on the errors being off.
        EXPECT_EQ(Output(*tool, key).IsActive(), key == 0 || key == 10) << key;
    }
    EXPECT_EQ(Output(*tool, 10).GetName(), "Relative Height");
    EXPECT_EQ(tool->GetOutputFeatures().at(0)->GetName(), "Plane");
    EXPECT_EQ(tool->GetOutputFeatures().at(0)->GetFeatureType(), PlaneFeature::kFeatureType);
}

TEST_F(SurfaceCustomBlobTest, ATiltedPlaneByFormulaAndBySvd) {
    struct Case {
        double sx, sy, z0;
    };
    // One tool serves all three planes, so each run also has to replace the results of the one
    // before.
    const auto tool = AddBlobTool(true);
    for (const Case& c : {Case{0.1, 0.0, 2.0}, Case{-0.2, 0.15, 5.0}, Case{0.3, -0.25, -1.5}}) {
        SCOPED_TRACE(::testing::Message() << c.sx << " " << c.sy << " " << c.z0);
        const auto mesh = BlobPlane(c.sx, c.sy, c.z0);
        ASSERT_EQ(Run(*tool, mesh), 0);
        const Eigen::Vector4d p = SvdPlane(*mesh);
        // The normal is proportional to (-sx, -sy, 1), so -p[1] / p[2] is sy and this is the slope
        // angle along y.
        const double xAngle = std::atan(-p[1] / p[2]);
        // The second angle is taken after the first tilt, hence the cosine. For sx = -0.2 and sy =
        // 0.15 the first angle is 8.531 degrees, its cosine 0.98894, and the second is
        // atan(-0.19779), or -11.188 degrees, not the -11.310 of atan(-0.2).
        const double yAngle = std::atan(-p[0] * std::cos(xAngle) / p[2]);
        // The plane written as z = sx x + sy y + z0.
        EXPECT_NEAR(Value(*tool, 0), std::atan(c.sy) * kBlobDegrees, 1e-6);
        EXPECT_NEAR(Value(*tool, 0), xAngle * kBlobDegrees, 1e-6);
        EXPECT_NEAR(Value(*tool, 1), yAngle * kBlobDegrees, 1e-6);
        // Output 2 is the height of the plane at x = y = 0, measured along z.
        EXPECT_NEAR(Value(*tool, 2), c.z0, 1e-5);
        EXPECT_NEAR(Value(*tool, 2), -p[3] / p[2], 1e-5);
        // Output 9 is the perpendicular distance from the origin and so shorter than z0 on a tilt:
        // for the second case 5 / sqrt(1.0625) = 4.8507.
        EXPECT_NEAR(Value(*tool, 9), c.z0 / std::sqrt(1.0 + c.sx * c.sx + c.sy * c.sy), 1e-5);
        EXPECT_NEAR(Value(*tool, 9), -p[3], 1e-5);
        for (std::uint32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(Value(*tool, 6 + k), p[k], 1e-6) << k;
        }
        // No noise: no residual.
        EXPECT_NEAR(Value(*tool, 3), 0.0, 1e-5);
        EXPECT_NEAR(Value(*tool, 4), 0.0, 1e-5);
        EXPECT_NEAR(Value(*tool, 5), 0.0, 1e-5);
        // The feature's distance is the offset along the unit normal.
        EXPECT_DOUBLE_EQ(FeatureValue(*tool, 0), Value(*tool, 0));
        EXPECT_DOUBLE_EQ(FeatureValue(*tool, 1), Value(*tool, 1));
        EXPECT_DOUBLE_EQ(FeatureValue(*tool, 2), Value(*tool, 9));
        // The flat plane has no blob.
        EXPECT_EQ(State(*tool, 10), 1);
        EXPECT_TRUE(std::isnan(Value(*tool, 10)));
    }
}

TEST_F(SurfaceCustomBlobTest, ItsPlaneFeatureIsThePlaneToolsOnTheSameCloud) {
    // The feature is activated by the helper, and no further outputs are needed for it to be
    // filled.
    const auto blob = AddBlobTool(false);
    auto plane = AddTool<SurfacePlane>();
    plane->GetOutputFeatures().at(0)->SetActive(true);
    Refresh(*plane);
    const auto mesh = BlobPlane(-0.12, 0.2, 4.0);
    ASSERT_EQ(Run(*blob, mesh), 0);
    ASSERT_EQ(Run(*plane, mesh), 0);
    // Slots 0 to 2 are the two angles and the distance; the state is checked first, since a stale
    // number could still match.
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(FeatureState(*blob, slot), 0) << slot;
        EXPECT_NEAR(FeatureValue(*blob, slot), FeatureValue(*plane, slot), 1e-6) << slot;
    }
}

TEST_F(SurfaceCustomBlobTest, PadsGiveTheRelativeHeight) {
    struct Case {
        const char* what;
        double first, second;  // pad heights above the surface; 0 for no pad
        std::size_t blobs;
    };
    const auto tool = AddBlobTool(false);
    // A tilted base shows that heights are measured from the fitted plane and not along z.
    constexpr double kSlope = 0.05;
    for (const Case& c : {Case{"equal pads", 0.5, 0.5, 2}, Case{"pads 0.4 and 0.7", 0.4, 0.7, 2},
                          Case{"one pad", 0.6, 0.0, 1}}) {
        SCOPED_TRACE(c.what);
        const auto mesh = std::make_shared<scan::ScanPointCloudMesh>(
            SurfaceGrid(80, 60, 0.5, 0.5, -20.0, -15.0, [&](double x, double y) {
                double z = 2.0 + kSlope * x;
                // Half-open bounds on a 0.5 grid give 8 by 8 points here and 9 by 8 on the second
                // pad, so the pads differ in size as well.
                if (x >= -12.0 && x < -8.0 && y >= -4.0 && y < 0.0) {
                    z += c.first;
                }
                if (x >= 6.0 && x < 10.5 && y >= 2.0 && y < 6.0) {
                    z += c.second;
                }
                return z;
            }));
        ASSERT_EQ(Run(*tool, mesh), 0);
        // Counting the blobs first makes sure the height below comes from the pads and not from
        // stray regions.
        ASSERT_EQ(tool->GetBlobs().size(), c.blobs);
        ASSERT_EQ(tool->GetContours().size(), c.blobs);
        EXPECT_EQ(State(*tool, 10), 0);
        // The pads are raised along z, so the difference normal to the base shrinks by the slope:
        // 0.4 and 0.7 give 0.3 / sqrt(1.0025) = 0.2996. A single blob has nothing to differ from
        // and gives 0 in state 0, unlike the NaN of a plane without blobs.
        const double expected =
            c.blobs == 2 ? std::fabs(c.second - c.first) / std::sqrt(1.0 + kSlope * kSlope) : 0.0;
        EXPECT_NEAR(Value(*tool, 10), expected, 0.02);
        tool->BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
        tool->UpdatePrimitiveBatch(batch);
        std::size_t labels = 0, points = 0;
        for (const auto& p : batch->GetPrimitives()) {
            // Each blob gets one label, while the points of all blobs share one set; other
            // primitives in the batch are not counted.
            if (const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked3D>(p)) {
                EXPECT_EQ(text->value_tag, "X:");
                ++labels;
            } else if (const auto set = std::dynamic_pointer_cast<primitive::Points3DPrimitive>(p)) {
                EXPECT_FALSE(set->points.empty());
                ++points;
            }
        }
        EXPECT_EQ(labels, c.blobs);
        EXPECT_EQ(points, 1u);
        // An empty string means that no number in the batch was NaN or infinite.
        EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");
    }
}

TEST_F(SurfaceCustomBlobTest, NoResultIsNaNInStateOne) {
    const auto tool = AddBlobTool(false);
    // The errors are not computed while none of them is shown.
    ASSERT_EQ(Run(*tool, BlobPlane(0.1, 0.0, 2.0)), 0);
    EXPECT_EQ(State(*tool, 0), 0);
    for (const std::uint32_t key : {3u, 4u, 5u}) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
    }
    // Covers outputs that are not active too, and the three feature slots, so nothing of an
    // earlier frame can be taken for a current one.
    const auto allInvalid = [&](const char* what) {
        SCOPED_TRACE(what);
        for (std::uint32_t key = 0; key < SurfaceCustomBlob::OutputCount; ++key) {
            EXPECT_EQ(State(*tool, key), 1) << key;
            EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
        }
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(FeatureState(*tool, slot), 1) << slot;
        }
    };
    // A missing cloud clears the numbers here, whereas SurfaceCylinder keeps its last radius and
    // only marks it not valid.
    EXPECT_EQ(Run(*tool, nullptr), 2);
    allInvalid("no cloud");
    // Too few points for a fit.
    ASSERT_EQ(Run(*tool, testing::MakeFlatMesh(1, 3, 1.0, 1.0, 0.0, 0.0, 1.0F)), 0);
    allInvalid("three points");
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, BlobPlane(0.1, 0.0, 2.0)), 4);
    allInvalid("anchoring failed");
}

// An element size past what any cloud could use would make the opening
// allocate without bound and throw out of the run.
TEST_F(SurfaceCustomBlobTest, ElementSizesAreHeldToTheLargestElement) {
    const auto tool = AddBlobTool(false);
    const auto filter = Group(*tool, SurfaceCustomBlob::kPlaneFilterInput);
    // The size children appear only once the filter is checked and refreshed, and setSizes needs
    // them.
    filter->SetChecked(true);
    Refresh(*tool);
    const auto setSizes = [&](std::int32_t size) {
        // Relies on the four size children having consecutive indexes from OpenXChild to
        // CloseYChild.
        for (std::uint32_t child = SurfaceCustomBlob::OpenXChild; child <= SurfaceCustomBlob::CloseYChild;
             ++child) {
            std::get<0>(dynamic_cast<parameter::Int32ValueParameter&>(*filter->GetParameter(child)).Value()) =
                size;
        }
        Refresh(*tool);
    };
    // Small, so the largest element still opens it quickly.
    const auto mesh = std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(12, 12, 0.5, 0.5, 0.0, 0.0, [](double x, double) { return 2.0 + 0.01 * x; }));
    // A size far past the limit, one just past it, and an ordinary one that must come through
    // unchanged.
    for (const auto& [stored, used] : {std::pair{2000000000, SurfaceCustomBlob::kLargestElement},
                                       std::pair{SurfaceCustomBlob::kLargestElement + 1,
                                                 SurfaceCustomBlob::kLargestElement},
                                       std::pair{3, 3}}) {
        setSizes(stored);
        // The limit is already applied to the cached settings after Refresh, before any run uses
        // them.
        const auto& blob = tool->GetBlobSettings();
        EXPECT_EQ(blob.openX, used) << stored;
        EXPECT_EQ(blob.openY, used) << stored;
        EXPECT_EQ(blob.closeX, used) << stored;
        EXPECT_EQ(blob.closeY, used) << stored;
        EXPECT_NO_THROW(Run(*tool, mesh)) << stored;
    }
}

TEST_F(SurfaceCustomBlobTest, RegionsAndThePlaneFilterTree) {
    const auto tool = AddTool<SurfaceCustomBlob>();
    const auto region = Group(*tool, SurfaceCustomBlob::kRegionInput);
    region->SetChecked(true);
    auto& count = dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*region->GetParameter(0));
    // Keys count from 0, so key 2 selects three regions, which become children 1 to 3 beside the
    // count at child 0.
    ASSERT_TRUE(count.ActiveListItemByKey(2));
    Refresh(*tool);
    for (std::uint32_t k = 1; k <= 3; ++k) {
        ASSERT_TRUE(region->IsParameterIndexExisted(k)) << k;
        EXPECT_EQ(region->GetParameter(k)->GetName(), "Region " + std::to_string(k));
        // Region k owns dragger k + 1, so these three use draggers 2 to 4.
        EXPECT_TRUE(tool->IsCubeDraggerExisted(k + 1));
    }
    EXPECT_EQ(tool->GetFitPlane().cloudFitPlane->fitRegions.size(), 3u);
    // Cached before the tree grows: the fit takes the boxes as remembered.
    {
        const auto fresh = AddTool<SurfaceCustomBlob>();
        const auto group = Group(*fresh, SurfaceCustomBlob::kRegionInput);
        group->SetChecked(true);
        auto& number = dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*group->GetParameter(0));
        ASSERT_TRUE(number.ActiveListItemByKey(1));
        // Caching is called directly, without Refresh. The region children do not exist yet, but
        // the two boxes must still reach the fit.
        fresh->CacheParamers();
        EXPECT_FALSE(group->IsParameterIndexExisted(1));
        EXPECT_TRUE(fresh->GetFitPlane().cloudFitPlane->useFitRegion);
        EXPECT_EQ(fresh->GetFitPlane().cloudFitPlane->fitRegions.size(), 2u);
    }
    // Key 7 would stand for eight regions. Such a choice is not taken up and the number stays at
    // the earlier 3.
    count.AddListValue(7, "8 Regions", "");
    ASSERT_TRUE(count.ActiveListItemByKey(7));
    Refresh(*tool);
    EXPECT_EQ(tool->GetRegionNumber(), 3);
    // Going back to one region must also remove the children that are no longer used.
    ASSERT_TRUE(count.ActiveListItemByKey(0));
    Refresh(*tool);
    EXPECT_FALSE(region->IsParameterIndexExisted(2));
    region->SetChecked(false);
    Refresh(*tool);
    EXPECT_FALSE(tool->GetFitPlane().cloudFitPlane->useFitRegion);
    // An unchecked group keeps its count parameter but switches it off.
    EXPECT_FALSE(region->GetParameter(0)->IsActive());

    const auto filter = Group(*tool, SurfaceCustomBlob::kPlaneFilterInput);
    filter->SetChecked(true);
    Refresh(*tool);
    EXPECT_EQ(filter->GetParameters().size(), 10u);
    EXPECT_FLOAT_EQ(tool->GetBlobSettings().lowThreshold, 0.2F);
    EXPECT_FLOAT_EQ(tool->GetBlobSettings().highThreshold, 1.0F);
    const auto area = std::dynamic_pointer_cast<GroupParameter>(filter->GetParameter(3));
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->IsChecked());
    EXPECT_EQ(area->GetParameters().size(), 2u);
    const auto aspect = std::dynamic_pointer_cast<GroupParameter>(filter->GetParameter(4));
    EXPECT_FALSE(aspect->IsChecked());
    EXPECT_TRUE(aspect->GetParameters().empty());
    // Written straight into the stored value; 7 is the mark that must survive the removal of the
    // children further down.
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*area->GetParameter(1)).Value().first) = 7.0F;
    // Negative element sizes count as none.
    std::get<0>(dynamic_cast<parameter::Int32ValueParameter&>(*filter->GetParameter(5)).Value()) = -4;
    Refresh(*tool);
    EXPECT_EQ(tool->GetBlobSettings().openX, 0);
    area->SetChecked(false);
    Refresh(*tool);
    // Unchecking takes the children out of the tree and turns the filter off in the settings.
    EXPECT_TRUE(area->GetParameters().empty());
    EXPECT_FALSE(tool->GetBlobSettings().useAreaFilter);
    area->SetChecked(true);
    Refresh(*tool);
    // The second pass shows that the restored bound is kept and not set back to its default by a
    // later refresh.
    Refresh(*tool);
    EXPECT_FLOAT_EQ(
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*area->GetParameter(1)).Value().first),
        7.0F);
    const auto blobRegion = std::dynamic_pointer_cast<GroupParameter>(filter->GetParameter(0));
    blobRegion->SetChecked(true);
    Refresh(*tool);
    EXPECT_TRUE(tool->GetBlobSettings().useRegion);
    EXPECT_TRUE(tool->IsCubeDraggerExisted(SurfaceCustomBlob::kBlobDragger));
    // Clears the whole subtree, with the nested groups that were checked above.
    filter->SetChecked(false);
    Refresh(*tool);
    EXPECT_TRUE(filter->GetParameters().empty());
}

}  // namespace
}  // namespace Quorvane::tools
