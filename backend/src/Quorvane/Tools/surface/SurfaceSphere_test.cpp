/*
 * Checks the sphere tool against a cap cut from a sphere whose centre and radius are known, so
 * that the expected numbers can be worked out by hand. The tests set up a tool through the
 * fixture's helpers, run it on a generated mesh and then read its outputs, its feature slots or
 * the shapes it draws. The tests of lost results run the good cap first, since only then can they
 * tell a result that was cleared or kept from one that never existed. Further cases compare the
 * fit with the Point Cloud Library and take a tool through its stored form.
 */
#include "Quorvane/Tools/surface/SurfaceSphere.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceBatchNumbersTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <pcl/sample_consensus/sac_model_sphere.h>

#include <cmath>
#include <string>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using testing::SurfaceGrid;

// The upper cap of the sphere of radius 10 about (1, 2, 3), 12 x 12 mm.
std::shared_ptr<scan::ScanPointCloudMesh> SphereCapMesh() {
    // 48 steps of 0.25 lead from -5 to 7 in x and from -4 to 8 in y, which centres the grid over
    // (1, 2).
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(49, 49, 0.25, 0.25, -5.0, -4.0, [](double x, double y) {
            // The limit of 64 keeps the cells less than 8 from the axis. Their heights run from
            // just over 3 + sqrt(36) = 9 up to 13 at the top. A corner of the grid has 36 + 36 =
            // 72 and becomes empty, while the middle of an edge has 36 and stays.
            const double d2 = (x - 1.0) * (x - 1.0) + (y - 2.0) * (y - 2.0);
            return d2 < 64.0 ? 3.0 + std::sqrt(100.0 - d2) : std::nan("");
        }));
}

// The helpers that change a tool's parameters or features end with Refresh, which makes the tool
// take up the change. A test that changes something directly, such as a pin, has to call Refresh
// itself before it draws or runs.
class SurfaceSphereTest : public testing::FeatureToolTest {
protected:
    std::shared_ptr<SurfaceSphere> MakeSphereTool() { return AddTool<SurfaceSphere>(); }
    // The region is input 1, the key given to region_ in the tool. A missing input or one of
    // another type throws here and so fails the test.
    static GroupParameter& RegionOf(const SurfaceSphere& tool) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(1));
    }
    // The box is given as three starts followed by three lengths: {-3, -2, 10, 8, 8, 5} spans x
    // from -3 to 5, y from -2 to 6 and z from 10 to 15.
    static void SetRegion(SurfaceSphere& tool, const std::array<double, 6>& box, bool checked) {
        auto& region = RegionOf(tool);
        region.SetChecked(checked);
        for (std::uint32_t child = 0; child < 6; ++child) {
            testing::RawValueOf(*region.GetParameter(child)) = box[child];
        }
        Refresh(tool);
    }
    static Feature& FeatureOf(const SurfaceSphere& tool, std::uint32_t index) {
        return *tool.GetOutputFeatures().at(index);
    }
    // Features need this before their slots are written or their shapes drawn; the drawing test
    // relies on a tool without it showing a single circle.
    static void ActivateFeatures(SurfaceSphere& tool) {
        FeatureOf(tool, SurfaceSphere::CenterFeature).SetActive(true);
        FeatureOf(tool, SurfaceSphere::SphereFeature).SetActive(true);
        Refresh(tool);
    }
    // Slots 0 to 2 hold the centre in both features; slot 3 exists only in the sphere feature and
    // holds the radius.
    static parameter::Parameter& FeatureValue(const SurfaceSphere& tool, std::uint32_t index,
                                              std::uint32_t slot) {
        return *FeatureOf(tool, index).GetSpecialParmeterByIndex(slot);
    }
    // Both update calls are expected to return true even when there is no sphere, because a
    // missing result changes what is drawn and not whether drawing succeeds.
    static std::shared_ptr<primitive::PrimitiveBatch> Draw(SurfaceSphere& tool, bool pinned) {
        tool.BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
        EXPECT_TRUE(pinned ? tool.UpdatePinPrimitiveBatch(batch) : tool.UpdatePrimitiveBatch(batch));
        return batch;
    }
    // Keeps the order in which the shapes were added. The tests depend on it when they take index
    // 0 for the tool's or output's shape and index 1 for the feature's.
    template <class Kind>
    static std::vector<std::shared_ptr<Kind>> Shapes(const primitive::PrimitiveBatch& batch) {
        std::vector<std::shared_ptr<Kind>> found;
        for (const auto& primitive : batch.GetPrimitives()) {
            if (auto shape = std::dynamic_pointer_cast<Kind>(primitive)) {
                found.push_back(shape);
            }
        }
        return found;
    }
};

TEST_F(SurfaceSphereTest, ANewToolHasItsRegionOutputsAndFeatures) {
    const auto tool = MakeSphereTool();
    EXPECT_EQ(tool->GetName(), "Surface sphere tool");
    EXPECT_EQ(tool->GetToolType(), 46);
    auto& region = RegionOf(*tool);
    EXPECT_TRUE(region.IsChecked());
    ASSERT_EQ(region.GetParameters().size(), 6U);
    // The middle half of the measuring area -20 .. 20, -20 .. 20, -10 .. 30.
    EXPECT_DOUBLE_EQ(testing::RawValueOf(*region.GetParameter(0)), -10.0);
    // The area is 40 long in z, from -10 to 30. Its middle half therefore starts at 0 and is 20
    // long, which is the value of child 5.
    EXPECT_DOUBLE_EQ(testing::RawValueOf(*region.GetParameter(2)), 0.0);
    EXPECT_DOUBLE_EQ(testing::RawValueOf(*region.GetParameter(5)), 20.0);
    EXPECT_TRUE(tool->GetFitInput().useRegion);
    ASSERT_EQ(tool->GetOutputParameters().size(), 5U);
    const std::array<const char*, 5> names{"Center X", "Center Y", "Center Z", "Radius",
                                           "Standard Deviation"};
    const std::array<std::uint64_t, 5> tags{0x1000, 0x2000, 0x4000, 0, 0};
    for (std::uint32_t key = 0; key < 5; ++key) {
        EXPECT_EQ(Output(*tool, key).GetName(), names[key]);
        EXPECT_EQ(Output(*tool, key).GetTag(), tags[key]) << key;
        EXPECT_EQ(Output(*tool, key).IsActive(), key == 0) << key;
    }
    EXPECT_EQ(FeatureOf(*tool, 0).GetName(), "Center");
    EXPECT_EQ(FeatureOf(*tool, 0).GetFeatureType(), Point3DFeature::kFeatureType);
    EXPECT_EQ(FeatureOf(*tool, 1).GetName(), "Sphere");
    EXPECT_EQ(FeatureOf(*tool, 1).GetFeatureType(), Circle3DFeature::kFeatureType);
    // Unchecking collapses the region and leaves the whole cloud to the fit.
    SetRegion(*tool, {-10.0, -10.0, 0.0, 20.0, 20.0, 20.0}, false);
    EXPECT_TRUE(region.IsCollapsed());
    EXPECT_FALSE(region.GetParameter(0)->IsActive());
    EXPECT_FALSE(tool->GetFitInput().useRegion);
}

TEST_F(SurfaceSphereTest, ACapComesBackExactlyAndAgreesWithThePointCloudLibrary) {
    const auto tool = MakeSphereTool();
    ActivateFeatures(*tool);
    const auto cap = SphereCapMesh();
    struct Case {
        const char* name;
        bool region;
    };
    // The region holds the cap's top band and a rim of empty cells.
    for (const Case& c : {Case{"whole cloud", false}, Case{"region", true}}) {
        SCOPED_TRACE(c.name);
        // Over this box the cap's heights lie between 3 + sqrt(68), about 11.25, at the box
        // corners and 13 at the top. The fit sees only part of the points and must still arrive at
        // the same sphere.
        SetRegion(*tool, {-3.0, -2.0, 10.0, 8.0, 8.0, 5.0}, c.region);
        ASSERT_EQ(Run(*tool, cap), kPointCloudStatusOk);
        // The deviation is 0 because the heights are computed from the sphere itself; the
        // tolerance leaves room for rounding.
        const std::array<double, 5> expected{1.0, 2.0, 3.0, 10.0, 0.0};
        for (std::uint32_t key = 0; key < 5; ++key) {
            EXPECT_NEAR(Value(*tool, key), expected[key], 2e-5) << key;
            EXPECT_EQ(State(*tool, key), 0) << key;
        }
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            // Compared as equal and not merely near, since PostVek copies the output into the slot
            // without computing anything anew.
            EXPECT_DOUBLE_EQ(testing::RawValueOf(FeatureValue(*tool, 0, slot)), Value(*tool, slot));
            EXPECT_EQ(FeatureValue(*tool, 0, slot).GetValid(), 0);
            EXPECT_DOUBLE_EQ(testing::RawValueOf(FeatureValue(*tool, 1, slot)), Value(*tool, slot));
        }
        EXPECT_DOUBLE_EQ(testing::RawValueOf(FeatureValue(*tool, 1, 3)), Value(*tool, SurfaceSphere::Radius));
    }

    // The library's sphere model on the same points: every point lies on
    // our sphere, and its own refinement from a rough start lands on it.
    pcl::PointCloud<pcl::PointXYZ>::Ptr points(new pcl::PointCloud<pcl::PointXYZ>);
    for (std::int32_t row = 0; row < cap->height_; ++row) {
        for (std::int32_t column = 0; column < cap->width_; ++column) {
            const float h = testing::CellOf(*cap, column, row);
            // Empty cells read as 1e9. Taken as points they would lie far off the sphere and spoil
            // both comparisons below.
            if (h != 1e9F) {
                points->push_back(pcl::PointXYZ(static_cast<float>(cap->x_origin_ + column * cap->x_pitch_),
                                                static_cast<float>(cap->y_origin_ + row * cap->y_pitch_), h));
            }
        }
    }
    pcl::SampleConsensusModelSphere<pcl::PointXYZ> model(points);
    // The library's sphere coefficients are the centre x, y, z and then the radius, the same order
    // as outputs 0 to 3.
    Eigen::VectorXf ours(4);
    ours << static_cast<float>(Value(*tool, 0)), static_cast<float>(Value(*tool, 1)),
        static_cast<float>(Value(*tool, 2)), static_cast<float>(Value(*tool, 3));
    std::vector<double> distances;
    model.getDistancesToModel(ours, distances);
    // An empty list would let the loop below pass without testing a single point.
    ASSERT_EQ(distances.size(), points->size());
    for (const double d : distances) {
        ASSERT_LT(std::fabs(d), 1e-4);
    }
    pcl::Indices all(points->size());
    // The refinement works on the points named by index, so the list names every one.
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<pcl::index_t>(i);
    }
    Eigen::VectorXf rough(4);
    // Each number is off by 0.5 or 1 from the true 1, 2, 3 and 10. That is far more than the 1e-3
    // allowed below, so a refinement that merely handed back its start would fail.
    rough << 1.5F, 1.5F, 2.0F, 9.0F;
    Eigen::VectorXf refined;
    model.optimizeModelCoefficients(all, rough, refined);
    ASSERT_EQ(refined.size(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(refined[k], ours[k], 1e-3) << k;
    }
}

TEST_F(SurfaceSphereTest, NoSphereLeavesNoValueInOutputsOrFeatures) {
    struct Case {
        const char* name;
        std::shared_ptr<scan::ScanPointCloudMesh> mesh;
        std::array<double, 6> box;
        bool anchoringFails;
        std::int32_t status;
    };
    // The plane spans -5 to 4.5 at height 2, well inside the box around. Its cells do reach the
    // fit, and the missing sphere is due to their shape and not to an empty region.
    const auto flat = testing::MakeFlatMesh(20, 20, 0.5, 0.5, -5.0, -5.0, 2.0F);
    const std::array<double, 6> around{-10.0, -10.0, 0.0, 30.0, 30.0, 20.0};
    // The first box covers heights 20 to 25, above the cap's top at 13, and so holds no points.
    // The first two cases expect status 0, because finding no sphere is not a failed run; only the
    // anchoring case reports a status of its own.
    for (const Case& c :
         {Case{"empty region", SphereCapMesh(), {-10.0, -10.0, 20.0, 20.0, 20.0, 5.0}, false, 0},
          Case{"a plane", flat, around, false, 0},
          Case{"failed anchoring", SphereCapMesh(), around, true, kPointCloudStatusAnchoringFailed}}) {
        SCOPED_TRACE(c.name);
        const auto tool = MakeSphereTool();
        ActivateFeatures(*tool);
        SetRegion(*tool, around, true);
        // The good run puts real numbers into outputs and features. The NaN found later must then
        // come from clearing them and not from their initial state.
        ASSERT_EQ(Run(*tool, SphereCapMesh()), kPointCloudStatusOk);
        ASSERT_EQ(State(*tool, 0), 0);
        SetRegion(*tool, c.box, true);
        if (c.anchoringFails) {
            FailAnchoring(*tool);
        }
        EXPECT_EQ(Run(*tool, c.mesh), c.status);
        for (std::uint32_t key = 0; key < 5; ++key) {
            EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
            EXPECT_EQ(State(*tool, key), 1) << key;
        }
        // Pairs of feature index and slot count: three for the centre point, four for the sphere.
        for (const auto& [index, slots] : {std::pair<std::uint32_t, std::uint32_t>{0, 3}, {1, 4}}) {
            for (std::uint32_t slot = 0; slot < slots; ++slot) {
                EXPECT_TRUE(std::isnan(testing::RawValueOf(FeatureValue(*tool, index, slot))));
                EXPECT_EQ(FeatureValue(*tool, index, slot).GetValid(), 1);
            }
        }
        // Nothing drawn where no sphere is; the value text waits in the
        // middle of the measuring area.
        const auto batch = Draw(*tool, false);
        EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");
        EXPECT_TRUE(Shapes<primitive::Circle3DPrimitive>(*batch).empty());
        EXPECT_TRUE(Shapes<primitive::PointMarker3DPrimitive>(*batch).empty());
        const auto texts = Shapes<primitive::FloatValueTextWithChecked3D>(*batch);
        // One text, because Center X is the only active output. It is drawn even without a value.
        ASSERT_EQ(texts.size(), 1U);
        EXPECT_EQ(texts[0]->qualitifiled, primitive::FloatValueTextWithChecked3D::InvalidValue);
        // The middle of the area -20 to 20, -20 to 20 and -10 to 30.
        EXPECT_EQ(texts[0]->text_center_position, (CloudToolDrawing::Point{0.0F, 0.0F, 10.0F}));
    }
}

TEST_F(SurfaceSphereTest, AFrameWithoutCloudKeepsTheLastSphereNotValid) {
    const auto tool = MakeSphereTool();
    ActivateFeatures(*tool);
    SetRegion(*tool, {-10.0, -10.0, 0.0, 30.0, 30.0, 20.0}, true);
    ASSERT_EQ(Run(*tool, SphereCapMesh()), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, SurfaceSphere::Radius), 0);
    ASSERT_EQ(FeatureValue(*tool, 1, 3).GetValid(), 0);
    // A null mesh takes the path in Vek that only marks the outputs. The numbers of the frame
    // before must survive, unlike after failed anchoring, where they become NaN.
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    EXPECT_NEAR(Value(*tool, SurfaceSphere::CenterX), 1.0, 2e-5);
    EXPECT_NEAR(Value(*tool, SurfaceSphere::CenterY), 2.0, 2e-5);
    EXPECT_NEAR(Value(*tool, SurfaceSphere::CenterZ), 3.0, 2e-5);
    EXPECT_NEAR(Value(*tool, SurfaceSphere::Radius), 10.0, 2e-5);
    for (std::uint32_t key = 0; key < 5; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
    }
    // PostVek runs after a frame without cloud as well, so the feature keeps the old number too
    // and takes over the state 1 checked below.
    EXPECT_NEAR(testing::RawValueOf(FeatureValue(*tool, 1, 3)), 10.0, 2e-5);
    for (const auto& [index, slots] : {std::pair<std::uint32_t, std::uint32_t>{0, 3}, {1, 4}}) {
        for (std::uint32_t slot = 0; slot < slots; ++slot) {
            EXPECT_EQ(FeatureValue(*tool, index, slot).GetValid(), 1) << index << " " << slot;
        }
    }
}

TEST_F(SurfaceSphereTest, DrawsTheSphereItsShownOutputsAndFeatures) {
    const auto tool = MakeSphereTool();
    SetRegion(*tool, {-10.0, -10.0, 0.0, 30.0, 30.0, 20.0}, false);
    ASSERT_EQ(Run(*tool, SphereCapMesh()), kPointCloudStatusOk);
    {
        // Only Center X is shown: the tool's circle, its line along Y, its
        // marker and its text.
        const auto batch = Draw(*tool, false);
        const auto circles = Shapes<primitive::Circle3DPrimitive>(*batch);
        ASSERT_EQ(circles.size(), 1U);
        EXPECT_EQ(circles[0]->GetTarget(), 0);
        EXPECT_EQ(circles[0]->GetTargetRunTimeGuid(), tool->GetRunTimeGuid());
        EXPECT_NEAR(circles[0]->radius, 10.0F, 1e-4F);
        EXPECT_NEAR(circles[0]->center[1], 2.0F, 1e-4F);
        EXPECT_NEAR(circles[0]->plane_value, 3.0F, 1e-4F);
        const auto lines = Shapes<primitive::Line3DPrimitive>(*batch);
        // Lines come only from active centre outputs, so Center X alone gives one. It runs the
        // full 40 of the area in y.
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_FLOAT_EQ(lines[0]->start_point[1], -20.0F);
        EXPECT_FLOAT_EQ(lines[0]->end_point[1], 20.0F);
        EXPECT_EQ(lines[0]->GetTargetRunTimeGuid(), Output(*tool, 0).GetRunTimeGuid());
        EXPECT_EQ(Shapes<primitive::PointMarker3DPrimitive>(*batch).size(), 1U);
        const auto texts = Shapes<primitive::FloatValueTextWithChecked3D>(*batch);
        ASSERT_EQ(texts.size(), 1U);
        EXPECT_EQ(texts[0]->value_tag, "X:");
        // The text is set off from the centre by 0.1, up in x and down in z: 1 + 0.1 = 1.1 and 3 -
        // 0.1 = 2.9.
        EXPECT_NEAR(texts[0]->text_center_position[0], 1.1F, 1e-4F);
        EXPECT_NEAR(texts[0]->text_center_position[2], 2.9F, 1e-4F);
    }
    // Active features add their marker and circle, bound to each feature.
    ActivateFeatures(*tool);
    {
        const auto batch = Draw(*tool, false);
        const auto circles = Shapes<primitive::Circle3DPrimitive>(*batch);
        ASSERT_EQ(circles.size(), 2U);
        // The tool's own circle is added first with target 0; the feature's follows with target 2
        // and the feature's guid.
        EXPECT_EQ(circles[1]->GetTarget(), 2);
        EXPECT_EQ(circles[1]->GetTargetRunTimeGuid(), FeatureOf(*tool, 1).GetRunTimeGuid());
        const auto markers = Shapes<primitive::PointMarker3DPrimitive>(*batch);
        // The first marker belongs to Center X, the second to the centre feature, since output
        // shapes are added before feature shapes.
        ASSERT_EQ(markers.size(), 2U);
        EXPECT_EQ(markers[1]->GetTargetRunTimeGuid(), FeatureOf(*tool, 0).GetRunTimeGuid());
    }
    // A pinned, hidden radius shows only in the pinned batch.
    Output(*tool, SurfaceSphere::Radius).SetPin(true);
    Refresh(*tool);
    // Pinning does not make the radius active, so the ordinary batch still has only the text of
    // Center X.
    EXPECT_TRUE(Shapes<primitive::FloatValueTextWithChecked3D>(*Draw(*tool, false)).size() == 1U);
    const auto pinned = Draw(*tool, true);
    const auto texts = Shapes<primitive::FloatValueTextWithChecked3D>(*pinned);
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0]->value_tag, "Radius:");
    EXPECT_TRUE(texts[0]->IsPin());
    // The circle is left out of the pinned batch although there is a valid sphere.
    EXPECT_TRUE(Shapes<primitive::Circle3DPrimitive>(*pinned).empty());
}

TEST_F(SurfaceSphereTest, AStoredToolComesBackAndOneWithoutARegionValueIsRefused) {
    const auto tool = MakeSphereTool();
    SetRegion(*tool, {-3.0, -2.0, 10.0, 8.0, 8.0, 5.0}, true);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // Same type guid but a new runtime guid, so that the loaded tool can join the job beside the
    // stored one.
    auto loaded = std::make_shared<SurfaceSphere>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    // The loaded tool has to belong to the job and take up its parameters before it can run; the
    // fit then shows that the stored region came back usable.
    job_.AppendTool(loaded);
    Refresh(*loaded);
    loaded->PostConfluenceProcess();
    ASSERT_EQ(Run(*loaded, SphereCapMesh()), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*loaded, SurfaceSphere::Radius), 10.0, 2e-5);

    for (auto& input : stored["input_parameters"]) {
        if (input["index"].asUInt() == 1) {
            for (auto& child : input["value"]["group"]) {
                if (child["index"].asUInt() == 4) {
                    // Renumbering child 4 leaves six entries in the group. The refusal must
                    // therefore come from the missing index and cannot rest on a mere count.
                    child["index"] = 9;
                }
            }
        }
    }
    SurfaceSphere refused(tool->GetGuid(), "fresh");
    EXPECT_FALSE(refused.ConvertFromJsonValue(stored));
    // A refused tree must not leave its runtime guid behind in the tool.
    EXPECT_EQ(refused.GetRunTimeGuid(), "fresh");
}

}  // namespace
}  // namespace Quorvane::tools
