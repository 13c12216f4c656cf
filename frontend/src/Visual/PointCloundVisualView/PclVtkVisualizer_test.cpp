/*
 * Drives a point cloud scene wrapper against a real renderer and reads back what VTK then holds:
 * actor maps, mapper input, properties, poses and a few pixels. Tests that need a scene make their
 * own, add objects under string ids, and look at both the return value and the resulting actor.
 * Tests that use the screen set the camera after adding their objects, render, and then read
 * pixels or drag the mouse at projected world positions. Small helpers build the clouds and turn
 * VTK transforms into Eigen matrices for comparison.
 */
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/VTKBackendTestSupport.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxWidget2.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkDataSet.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkLODActor.h>
#include <vtkLeaderActor2D.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkUnstructuredGrid.h>

#include <cmath>
#include <limits>

namespace Quorvane::visual {
namespace {

using testing::ShownView;
using Cloud = PclVtkVisualizer::Cloud;

// All points share the colour (200, 100, 50), so a test can recognise it in the scalars. The dense
// flag comes from the caller and is not worked out from the points: a cloud with NaN coordinates
// has to be passed with dense false, or it claims to be finite.
Cloud::Ptr MakeCloud(std::initializer_list<std::array<float, 3>> points, bool dense = true) {
    auto cloud = std::make_shared<Cloud>();
    for (const auto& p : points) {
        pcl::PointXYZRGB point;
        point.x = p[0];
        point.y = p[1];
        point.z = p[2];
        point.r = 200;
        point.g = 100;
        point.b = 50;
        cloud->push_back(point);
    }
    cloud->is_dense = dense;
    return cloud;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Holds the window and the scene under test. The member order matters: view is declared before
// scene, so it exists when the scene's constructor takes its renderer and window, and it is
// destroyed after the scene.
struct Scene {
    Scene() : view(400, 400), scene(view.Renderer(), view.Widget().renderWindow()) {}
    // Goes through the actor's mapper to the data that is drawn, so a test sees the points after
    // filtering and not the cloud it passed in. An unknown id makes at() throw, which fails the
    // test.
    vtkDataSet* DataOf(const std::string& id) {
        return scene.getCloudActorMap()->at(id).actor->GetMapper()->GetInput();
    }
    vtkActor* ShapeActor(const std::string& id) {
        return vtkActor::SafeDownCast(scene.getShapeActorMap()->at(id));
    }
    // Renders until the picture is on the screen (twice, then a short settle).
    bool Show() {
        const bool shown = view.RenderAndWait() && view.RenderAndWait();
        Quorvane::testing::WaitFor([] { return false; }, std::chrono::milliseconds(300));
        return shown;
    }
    // IsItemPresent gives a position counted from 1, and 0 for an absent prop.
    bool InRenderer(vtkProp* prop) { return view.Renderer()->GetViewProps()->IsItemPresent(prop) != 0; }
    ShownView view;
    PclVtkVisualizer scene;
};

TEST(PclVtkVisualizer, CloudsAreAddedRefusedOnDuplicatesAndRemoved) {
    Scene s;
    auto cloud = MakeCloud({{0, 0, 0}, {1, 2, 3}, {4, 5, 6}});
    PointCloudColorHandlerRGBField colours(cloud);
    ASSERT_TRUE(s.scene.addPointCloud(cloud, colours, "cloud"));
    EXPECT_TRUE(s.scene.contains("cloud"));
    EXPECT_FALSE(s.scene.addPointCloud(cloud, colours, "cloud")) << "a duplicate is refused";
    vtkLODActor* actor = s.scene.getCloudActorMap()->at("cloud").actor;
    EXPECT_TRUE(s.InRenderer(actor));
    auto* poly = vtkPolyData::SafeDownCast(s.DataOf("cloud"));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetNumberOfPoints(), 3);
    // Points of a vtkPolyData are drawn through cells, so without a vertex cell per point the
    // cloud would be stored but stay invisible.
    EXPECT_EQ(poly->GetNumberOfVerts(), 3);
    ASSERT_NE(poly->GetPointData()->GetScalars(), nullptr);
    double rgb[3];
    poly->GetPointData()->GetScalars()->GetTuple(1, rgb);
    EXPECT_EQ(rgb[0], 200);
    EXPECT_EQ(rgb[2], 50);
    EXPECT_TRUE(s.scene.GetAllIds().empty()) << "clouds are not listed with the widgets";

    // A shape may share a cloud's name; a cloud may not share a shape's.
    pcl::ModelCoefficients ring;
    ring.values = {0, 0, 1};
    EXPECT_TRUE(s.scene.addCircle(ring, 0, "cloud"));
    EXPECT_TRUE(s.scene.addCircle(ring, 0, "ring"));
    EXPECT_FALSE(s.scene.addPointCloud(cloud, colours, "ring"));

    EXPECT_FALSE(s.scene.removePointCloud("none"));
    EXPECT_FALSE(s.scene.removePointCloud("cloud", 2)) << "no second renderer";
    EXPECT_TRUE(s.scene.getCloudActorMap()->count("cloud"));
    EXPECT_TRUE(s.scene.removePointCloud("cloud"));
    EXPECT_FALSE(s.InRenderer(actor));
    EXPECT_FALSE(s.scene.getCloudActorMap()->count("cloud"));
}

TEST(PclVtkVisualizer, RefusalsGoToTheStandardErrorStreamAsWholeLines) {
    ::testing::internal::CaptureStderr();
    { const PclVtkVisualizer nothing(nullptr, nullptr); }
    // Both messages come from one construction, so the window has to be checked even after the
    // renderer was found to be null.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Passed pointer to renderer is null\nPointer to render window is null\n");

    Scene s;
    auto cloud = MakeCloud({{0, 0, 0}});
    PointCloudColorHandlerRGBField colours(cloud);
    // This succeeds before the capture starts, so the captured text holds what the three refusals
    // print and nothing from the setup.
    ASSERT_TRUE(s.scene.addPointCloud(cloud, colours, "cloud"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.scene.addPointCloud(cloud, colours, "cloud"));
    EXPECT_FALSE(s.scene.addText3D("text", {0, 0, 0}, 1, 1, 1, 1, "cloud", 0));
    EXPECT_FALSE(s.scene.addText3D("text", {0, 0, 0}, 1, 1, 1, 1, "t", 1));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[addPointCloud] The id <cloud> already exists! Please choose a different id and retry.\n"
              "[addText3D] The id <cloud> already exists in viewport [0]! \nPlease choose a different id and "
              "retry.\n"
              "[addText3D] The viewport [1] doesn't exist (id <t>)! \n");
}

// Four points go in and two come out: index 1 has a NaN and index 3 an infinity, so the old index
// 2 becomes index 1 with x = 2. The colours have to be filtered in the same way, or the second
// point would take the colour of a dropped one.
TEST(PclVtkVisualizer, ANonDenseCloudKeepsOnlyItsFinitePointsWithTheirColours) {
    Scene s;
    auto cloud = MakeCloud({{0, 0, 0}, {kNaN, 1, 1}, {2, 2, 2}, {3, INFINITY, 3}}, false);
    ASSERT_TRUE(s.scene.addPointCloud(cloud, PointCloudColorHandlerRGBField(cloud), "c"));
    auto* poly = vtkPolyData::SafeDownCast(s.DataOf("c"));
    ASSERT_EQ(poly->GetNumberOfPoints(), 2);
    EXPECT_EQ(poly->GetNumberOfVerts(), 2);
    EXPECT_EQ(poly->GetPoint(1)[0], 2);
    EXPECT_EQ(poly->GetPointData()->GetScalars()->GetNumberOfTuples(), 2);
}

TEST(PclVtkVisualizer, APoseFromTheSensorQuaternionMatchesEigen) {
    Scene s;
    auto cloud = MakeCloud({{1, 0, 0}});
    cloud->sensor_origin_ = Eigen::Vector4f(1, -2, 3, 0);
    // An angle-axis rotation needs a unit axis, so (1, 2, 3) is normalised first. A slanted axis
    // fills all nine rotation elements, which would expose a transposed conversion.
    cloud->sensor_orientation_ =
        Eigen::Quaternionf(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));
    ASSERT_TRUE(s.scene.addPointCloud(cloud, PointCloudColorHandlerRGBField(cloud), "c"));
    Eigen::Affine3f expected = Eigen::Translation3f(1, -2, 3) * cloud->sensor_orientation_;
    vtkMatrix4x4* m = s.scene.getCloudActorMap()->at("c").actor->GetUserMatrix();
    ASSERT_NE(m, nullptr);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Elements are compared by row and column, because vtkMatrix4x4 stores rows first and
            // Eigen by default columns first.
            EXPECT_NEAR(m->GetElement(r, c), expected.matrix()(r, c), 1e-6) << r << "," << c;
        }
    }
    Eigen::Affine3f pose = Eigen::Translation3f(5, 6, 7) * Eigen::AngleAxisf(1.0f, Eigen::Vector3f::UnitZ());
    EXPECT_FALSE(s.scene.updatePointCloudPose("none", pose));
    ASSERT_TRUE(s.scene.updatePointCloudPose("c", pose));
    // The matrix is fetched again in case the update installed a new one. For a turn of one radian
    // about Z, element (0, 1) is -sin(1), about -0.84, and (2, 3) is the Z translation of 7.
    m = s.scene.getCloudActorMap()->at("c").actor->GetUserMatrix();
    EXPECT_NEAR(m->GetElement(0, 1), pose.matrix()(0, 1), 1e-6);
    EXPECT_NEAR(m->GetElement(2, 3), 7, 1e-6);
    // The map entry and the actor must share one matrix object, so that a reader of the entry sees
    // the pose that is drawn.
    EXPECT_EQ(m, s.scene.getCloudActorMap()->at("c").viewpoint_transformation.Get());
}

TEST(PclVtkVisualizer, PolygonMeshesRenumberAndDropOutOfRange) {
    struct Case {
        const char* name;
        bool dense;
        std::vector<std::vector<int>> polygons;
        bool added;
        int points;
        std::vector<std::vector<vtkIdType>> cells;
    } const cases[] = {
        {"a lone quad draws the triangle of its first three", true, {{0, 1, 2, 3}}, true, 5, {{0, 1, 2}}},
        {"a triangle stays a triangle", true, {{0, 1, 2}}, true, 5, {{0, 1, 2}}},
        {"non-finite points renumber", false, {{0, 2, 3}, {3, 4, 0}}, true, 4, {{0, 1, 2}, {2, 3, 0}}},
        {"index past the end is dropped", true, {{0, 1, 2}, {0, 1, 9}}, true, 5, {{0, 1, 2}}},
        {"a skipped point's index is dropped", false, {{0, 1, 2}, {0, 2, 3}}, true, 4, {{0, 1, 2}}},
        {"a lone bad polygon is refused", true, {{0, 7, 2}}, false, 0, {}},
        {"a negative index is dropped", true, {{0, 1, 2}, {-1, 1, 2}}, true, 5, {{0, 1, 2}}},
        {"no polygons", true, {}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Index 1 is NaN, so a non-dense case keeps four of the five points and renumbers 2 to 1,
        // 3 to 2 and 4 to 3. Polygon {3, 4, 0} therefore comes out as {2, 3, 0}, and {0, 1, 2} is
        // dropped because it uses the skipped point.
        auto cloud = MakeCloud({{0, 0, 0}, {kNaN, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, c.dense);
        // A dense cloud promises finite points, so the NaN is replaced and all five points keep
        // their numbers.
        if (c.dense) {
            (*cloud)[1].x = 0.5f;
        }
        std::vector<pcl::Vertices> polygons;
        for (const auto& p : c.polygons) {
            pcl::Vertices v;
            v.vertices.assign(p.begin(), p.end());
            polygons.push_back(v);
        }
        // A dropped polygon does not fail the call while another one remains; false is expected
        // when none is left.
        ASSERT_EQ(s.scene.addPolygonMesh(cloud, polygons, "mesh"), c.added);
        if (!c.added) {
            EXPECT_FALSE(s.scene.contains("mesh"));
            continue;
        }
        vtkDataSet* data = s.DataOf("mesh");
        EXPECT_EQ(data->GetNumberOfPoints(), c.points);
        ASSERT_EQ(data->GetNumberOfCells(), static_cast<vtkIdType>(c.cells.size()));
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            vtkNew<vtkIdList> ids;
            data->GetCellPoints(static_cast<vtkIdType>(k), ids);
            ASSERT_EQ(ids->GetNumberOfIds(), static_cast<vtkIdType>(c.cells[k].size()));
            for (std::size_t j = 0; j < c.cells[k].size(); ++j) {
                EXPECT_EQ(ids->GetId(static_cast<vtkIdType>(j)), c.cells[k][j]);
            }
        }
        EXPECT_FALSE(s.scene.addPolygonMesh(cloud, polygons, "mesh")) << "duplicate";
    }
}

TEST(PclVtkVisualizer, ShapesWidgetsAndTheirRemovalRules) {
    Scene s;
    pcl::ModelCoefficients ring;
    ring.values = {0, 0, 1};
    ASSERT_TRUE(s.scene.addCircle(ring, 0, "ring"));
    ASSERT_TRUE(s.scene.AddCubeWidget({0, 0, 0}, 0, 1, 1, 1, 1, 0, 0, nullptr, "box", "box"));
    // The entry is put straight into the map, so the rules for listing and removing angle widgets
    // are tested apart from the code that draws an angle.
    s.scene.getAngleWidgetMap()->emplace("angle", vtkSmartPointer<BoxWidget2>::New());
    EXPECT_EQ(s.scene.GetAllIds(), std::vector<std::string>{"box"});
    // A widget is refused under an id held by a shape, but the reverse in the next line is
    // allowed, so afterwards the id box names both a widget and a shape.
    EXPECT_FALSE(s.scene.AddCubeWidget({0, 0, 0}, 0, 1, 1, 1, 1, 0, 0, nullptr, "", "ring"));
    EXPECT_TRUE(s.scene.addCircle(ring, 0, "box")) << "shapes are checked among shapes only";
    EXPECT_FALSE(s.scene.GetCubeWidgetState("ring"));

    vtkProp* ringActor = s.scene.getShapeActorMap()->at("ring");
    EXPECT_FALSE(s.scene.removeShape("ring", 2));
    EXPECT_TRUE(s.scene.getShapeActorMap()->count("ring"));
    EXPECT_TRUE(s.scene.removeShape("ring", 0));
    EXPECT_FALSE(s.InRenderer(ringActor));

    s.scene.RemoveAllWidgets();
    EXPECT_TRUE(s.scene.GetAllIds().empty());
    EXPECT_TRUE(s.scene.contains("angle")) << "angle widgets stay";
    s.scene.RemoveAllAngleWidgets();
    EXPECT_FALSE(s.scene.contains("angle"));
    s.scene.removeAllShapes();
    EXPECT_TRUE(s.scene.getShapeActorMap()->empty());
}

TEST(PclVtkVisualizer, PropertyCodesApplyOrAreRefusedByTarget) {
    Scene s;
    auto cloud = MakeCloud({{0, 0, 0}, {1, 1, 1}});
    ASSERT_TRUE(s.scene.addPointCloud(cloud, PointCloudColorHandlerRGBField(cloud), "c"));
    // Eigen's quaternion constructor takes w first, so (1, 0, 0, 0) is no rotation.
    Eigen::Quaternionf identity(1, 0, 0, 0);
    ASSERT_TRUE(s.scene.addCube({0, 0, 0}, identity, 1, 1, 1, "cube"));
    // One property code with a value, and the answers of the two calls, which accept different
    // sets of codes. Code 5, for instance, is taken for a shape and refused for a cloud, and code
    // 10 the other way round.
    struct Case {
        int code;
        double value;
        bool cloud;  // what the cloud form answers
        bool shape;  // what the shape form answers
    } const cases[] = {
        {0, 4, true, true},    {1, 0.5, true, true}, {2, 3, true, true},   {3, 12, false, false},
        {4, 1, false, false},  {5, 1, false, true},  {6, 0, true, false},  {7, 0, false, true},
        {8, 5, true, true},    {9, 0, true, true},   {10, 1, true, false}, {11, 0, false, false},
        {-1, 0, false, false},
    };
    // Both targets get the rows in order, so the settings pile up on the same two actors. The
    // checks after the loop read this final state: point size 4 from code 0, opacity 0.5 from code
    // 1, culling from code 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(s.scene.setPointCloudRenderingProperties(c.code, c.value, "c"), c.cloud);
        EXPECT_EQ(s.scene.setShapeRenderingProperties(c.code, c.value, "cube"), c.shape);
    }
    vtkLODActor* cloudActor = s.scene.getCloudActorMap()->at("c").actor;
    EXPECT_EQ(cloudActor->GetProperty()->GetPointSize(), 4);
    EXPECT_EQ(cloudActor->GetProperty()->GetOpacity(), 0.5);
    EXPECT_EQ(cloudActor->GetProperty()->GetBackfaceCulling(), 1);
    EXPECT_EQ(s.ShapeActor("cube")->GetProperty()->GetRepresentation(), VTK_WIREFRAME);
    EXPECT_EQ(s.ShapeActor("cube")->GetProperty()->GetInterpolation(), VTK_FLAT);
    EXPECT_FALSE(s.scene.setPointCloudRenderingProperties(0, 1, "cube")) << "shapes are not clouds";
    EXPECT_FALSE(s.scene.setShapeRenderingProperties(0, 1, "none"));

    // True colours keep their table; Phong shading gets estimated normals.
    vtkScalarsToColors* table = cloudActor->GetMapper()->GetLookupTable();
    EXPECT_TRUE(s.scene.setPointCloudRenderingProperties(8, 5, "c"));
    EXPECT_EQ(cloudActor->GetMapper()->GetLookupTable(), table);
    EXPECT_TRUE(s.scene.setShapeRenderingProperties(7, 2, "cube"));
    EXPECT_EQ(s.ShapeActor("cube")->GetProperty()->GetInterpolation(), VTK_PHONG);
    // The update runs the pipeline in front of the mapper; without it the data read in the next
    // line could still lack its normals.
    s.ShapeActor("cube")->GetMapper()->Update();
    EXPECT_NE(s.ShapeActor("cube")->GetMapper()->GetInput()->GetPointData()->GetNormals(), nullptr);

    EXPECT_FALSE(s.scene.setShapeRenderingProperties(5, 1, 0, 0, "cube")) << "only code 4 takes a colour";
    EXPECT_TRUE(s.scene.setShapeRenderingProperties(4, 1.5, 0.25, 0, "cube")) << "above 1 only warns";
    const double* colour = s.ShapeActor("cube")->GetProperty()->GetColor();
    EXPECT_EQ(colour[0], 1.5);
    EXPECT_EQ(colour[1], 0.25);
    // While scalar visibility is on, a mapper can colour the shape from its data and hide the
    // property's colour, so setting a colour has to switch it off.
    EXPECT_EQ(s.ShapeActor("cube")->GetMapper()->GetScalarVisibility(), 0);
}

TEST(PclVtkVisualizer, ColourMapsAtTheirEndsAndMiddle) {
    struct Case {
        int type;
        std::array<double, 3> at0, atHalf, at1;
    } const cases[] = {
        {0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},                  // jet
        {1, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},                  // jet, inverse
        {2, {1, 0, 0}, {0, 1, 1}, {1, 0, 0}},                  // hsv
        {3, {1, 0, 0}, {0, 1, 1}, {1, 0, 0}},                  // hsv, inverse
        {4, {0, 0, 0}, {0.5, 0.5, 0.5}, {1, 1, 1}},            // grey
        {5, {0, 0, 1}, {1, 1, 1}, {1, 1.0 / 128, 1.0 / 128}},  // blue to white to red
        // viridis: the published map's first, 129th and last entries
        {7, {0.267004, 0.004874, 0.329415}, {0.127568, 0.566949, 0.550556}, {0.993248, 0.906157, 0.143936}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        vtkSmartPointer<vtkLookupTable> table;
        ASSERT_TRUE(PclVtkVisualizer::getColormapLUT(c.type, table));
        // The range maps 0 to the first entry and 1 to the last, so the checks do not depend on
        // the range the table came with.
        table->SetRange(0, 1);
        const auto check = [&](double v, const std::array<double, 3>& expected) {
            double rgb[3];
            table->GetColor(v, rgb);
            for (int k = 0; k < 3; ++k) {
                // A table holds separate entries, so 0.5 lands beside the exact middle. With 256
                // entries one step is about 0.004 of the range, and 0.025 leaves room for that and
                // for rounding to bytes.
                EXPECT_NEAR(rgb[k], expected[k], 0.025) << "at " << v << " channel " << k;
            }
        };
        check(0, c.at0);
        check(0.5, c.atHalf);
        check(1, c.at1);
    }
    vtkSmartPointer<vtkLookupTable> blueRed;
    ASSERT_TRUE(PclVtkVisualizer::getColormapLUT(5, blueRed));
    EXPECT_EQ(blueRed->GetNumberOfTableValues(), 256);
    // Red rises as i / 128 in the lower half, which gives 127 / 128 just before the middle. Blue
    // is 1 at entry 128 and has fallen to 1 / 128 at entry 255, the value expected above at the
    // upper end. The tolerance is one byte step, as the table holds its entries as bytes.
    EXPECT_NEAR(blueRed->GetTableValue(127)[0], 127.0 / 128, 1.0 / 255);
    EXPECT_EQ(blueRed->GetTableValue(128)[2], 1);
    // Code 6 lies between two valid codes and is still refused, so a plain range check from 0 to 7
    // would not do.
    for (int refused : {6, 8, -1}) {
        vtkSmartPointer<vtkLookupTable> table;
        EXPECT_FALSE(PclVtkVisualizer::getColormapLUT(refused, table));
        EXPECT_NE(table, nullptr) << "an empty table is left behind";
    }
}

TEST(PclVtkVisualizer, ShapeBoundsFollowTheirCoefficients) {
    Scene s;
    pcl::ModelCoefficients ring, sphere, shortRing, longRing, shortSphere;
    // The circle's values are x, y and radius, and y is negated onto Z: {1, 2, 5} at height 3 lies
    // around (1, 3, -2) in the plane Y = 3. The sphere's four values are its centre and radius.
    ring.values = {1, 2, 5};
    sphere.values = {1, 2, 3, 2};
    shortRing.values = {1, 2};
    longRing.values = {1, 2, 3, 4};
    shortSphere.values = {1, 2, 3};
    ASSERT_TRUE(s.scene.addCircle(ring, 3, "ring"));
    EXPECT_FALSE(s.scene.addCircle(ring, 3, "ring"));
    EXPECT_FALSE(s.scene.addCircle(shortRing, 3, "r2"));
    EXPECT_FALSE(s.scene.addCircle(longRing, 3, "r4"));
    ASSERT_TRUE(s.scene.addSphere(sphere, "sphere"));
    EXPECT_FALSE(s.scene.addSphere(shortSphere, "s3"));
    const Eigen::Quaternionf quarterTurnZ(Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitZ()));
    ASSERT_TRUE(s.scene.addCube({1, 2, 3}, Eigen::Quaternionf(1, 0, 0, 0), 2, 4, 6, "cube"));
    // A quarter turn about Z exchanges the X and Y extents: sizes 2 x 4 around (1, 2) give X from
    // -1 to 3 and Y from 1 to 3, where the unturned cube gives 0 to 2 and 0 to 4.
    ASSERT_TRUE(s.scene.addCube({1, 2, 3}, quarterTurnZ, 2, 4, 6, "turned"));
    // With the flag set, a marker of size 3 reaches 4 units to each side in X and Y; the dot
    // below, with the flag off, has bounds without extent.
    ASSERT_TRUE(s.scene.AddPointMarker({10, 20, 30}, 1, 1, 0, true, 3, "marker"));
    ASSERT_TRUE(s.scene.AddPointMarker({10, 20, 30}, 1, 1, 0, false, 3, "dot"));
    EXPECT_FALSE(s.scene.AddPointMarker({0, 0, 0}, 1, 1, 0, true, 3, "marker"));
    EXPECT_TRUE(s.InRenderer(s.scene.getShapeActorMap()->at("marker")));

    // The tolerance differs per shape, because a sphere made of flat facets need not reach its
    // true radius along the axes, while a box has its corners exactly on its bounds.
    struct Case {
        const char* id;
        std::array<double, 6> bounds;
        double tolerance;
    } const cases[] = {
        {"ring", {1 - 5.1, 1 + 5.1, 3, 3, -2 - 5.1, -2 + 5.1}, 1e-3},
        {"sphere", {-1, 3, 0, 4, 1, 5}, 0.15},
        {"cube", {0, 2, 0, 4, 0, 6}, 1e-5},
        {"turned", {-1, 3, 1, 3, 0, 6}, 1e-5},
        {"marker", {6, 14, 16, 24, 30, 30}, 1e-5},
        {"dot", {10, 10, 20, 20, 30, 30}, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        double b[6];
        s.ShapeActor(c.id)->GetBounds(b);
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(b[k], c.bounds[k], c.tolerance) << k;
        }
    }
    // The ring's hole: its inner radius is 4.9 around (1, 3, -2).
    vtkDataSet* ringData = s.ShapeActor("ring")->GetMapper()->GetInput();
    // The smallest distance of a vertex from the ring's axis gives the inner edge. Y is left out
    // because the ring lies flat in it, and adding 2 to Z subtracts the centre's -2.
    double nearest = 1e9;
    for (vtkIdType i = 0; i < ringData->GetNumberOfPoints(); ++i) {
        const double* p = ringData->GetPoint(i);
        nearest = std::min(nearest, std::hypot(p[0] - 1, p[2] + 2));
    }
    EXPECT_NEAR(nearest, 4.9, 1e-3);
}

// The transform expected of a box widget: scaled by sizes first, then turned about Y, then moved
// to the centre. The angle is in degrees and negated, so 30 degrees turn the local X axis towards
// +Z: with a width of 2 the first column is (1.73, 0, 1).
Eigen::Matrix4d BoxPose(const Eigen::Vector3d& centre, double angle, const Eigen::Vector3d& sizes) {
    return (Eigen::Translation3d(centre) * Eigen::AngleAxisd(-angle * M_PI / 180, Eigen::Vector3d::UnitY()) *
            Eigen::Scaling(sizes))
        .matrix();
}

// Reads the widget's current transform. Copying by row and column keeps it from being transposed
// between the two libraries. The widget has to carry a BoxRepresentation, or the cast gives null.
Eigen::Matrix4d WidgetPose(vtkAbstractWidget* widget) {
    auto* representation = BoxRepresentation::SafeDownCast(widget->GetRepresentation());
    vtkNew<vtkTransform> transform;
    representation->GetTransform(transform);
    Eigen::Matrix4d m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m(r, c) = transform->GetMatrix()->GetElement(r, c);
        }
    }
    return m;
}

TEST(PclVtkVisualizer, ABoxWidgetReadsBackAsItsPlacedTransform) {
    Scene s;
    ASSERT_TRUE(s.scene.AddCubeWidget({1, 2, 3}, 30, 2, 3, 4, 0, 1, 0, nullptr, "Box", "box"));
    EXPECT_TRUE(
        WidgetPose(s.scene.getBoxWidgetMap()->at("box")).isApprox(BoxPose({1, 2, 3}, 30, {2, 3, 4}), 1e-6));
    // The smart pointer keeps the widget alive after RemoveWidget drops it from the map, so its
    // interactor can still be read at the end.
    vtkSmartPointer<BoxWidget2> widget = BoxWidget2::SafeDownCast(s.scene.getBoxWidgetMap()->at("box"));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetEnabled(), 1);
    EXPECT_EQ(widget->GetRotationEnabled(), 0);
    auto* representation = BoxRepresentation::SafeDownCast(widget->GetRepresentation());
    EXPECT_EQ(representation->LabelText, "Box");
    EXPECT_EQ(representation->GetFaceProperty()->GetColor()[1], 1);

    ASSERT_TRUE(s.scene.UpdateCubeWidget({-1, 0, 5}, 0, 1, 1, 2, 1, 0, 0, "box"));
    EXPECT_TRUE(
        WidgetPose(s.scene.getBoxWidgetMap()->at("box")).isApprox(BoxPose({-1, 0, 5}, 0, {1, 1, 2}), 1e-6));
    // The representation was fetched before the update, so this relies on the update changing it
    // in place.
    EXPECT_EQ(representation->GetOutlineProperty()->GetColor()[0], 1);
    EXPECT_FALSE(s.scene.UpdateCubeWidget({0, 0, 0}, 0, 1, 1, 1, 1, 0, 0, "none"));
    EXPECT_TRUE(s.scene.RemoveWidget("box"));
    // Removal has to detach the widget from the interactor; one still attached could go on
    // receiving mouse events.
    EXPECT_EQ(widget->GetInteractor(), nullptr);
    EXPECT_FALSE(s.scene.RemoveWidget("box"));
}

// Looks down -Z at the origin from 20 units away.
void LookDownZ(vtkRenderer* renderer) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(0, 0, 20);
    camera->SetViewUp(0, 1, 0);
    // The near and far planes are fitted to the props present now, so callers add their objects
    // first; otherwise the moved camera could clip them.
    renderer->ResetCameraClippingRange();
}

TEST(PclVtkVisualizer, ACubeCoversThePixelsItsCornersProjectTo) {
    Scene s;
    // The cube spans X 0 to 4, Y 0 to 2 and Z -1 to 1. The camera sits on the Z axis, so no side
    // face shows and the outline in the picture is that of the front face at Z = 1, the depth used
    // for the projections below.
    ASSERT_TRUE(s.scene.addCube({2, 1, 0}, Eigen::Quaternionf(1, 0, 0, 0), 4, 2, 2, "cube"));
    ASSERT_TRUE(s.scene.setShapeRenderingProperties(4, 1, 0, 0, "cube"));
    LookDownZ(s.view.Renderer());
    ASSERT_TRUE(s.Show());
    const QImage image = Quorvane::testing::GrabWidget(&s.view.Widget());
    const auto red = [&](QPoint p) {
        const QColor c = image.pixelColor(p);
        return c.red() > 150 && c.green() < 80 && c.blue() < 80;
    };
    // Inside, just within each corner, the cube is red; just beyond, it is not.
    for (const auto& corner : {std::array<double, 2>{0, 0}, {4, 0}, {0, 2}, {4, 2}}) {
        // The offset points into the cube: for corner (4, 2) the inner point is (3.85, 1.85), and
        // subtracting the same offset gives the outer point (4.15, 2.15).
        const double inX = corner[0] == 0 ? 0.15 : -0.15, inY = corner[1] == 0 ? 0.15 : -0.15;
        EXPECT_TRUE(red(s.view.Project(corner[0] + inX, corner[1] + inY, 1)))
            << corner[0] << "," << corner[1];
        EXPECT_FALSE(red(s.view.Project(corner[0] - inX, corner[1] - inY, 1)))
            << corner[0] << "," << corner[1];
    }
    EXPECT_TRUE(red(s.view.Project(2, 1, 1)));
}

TEST(PclVtkVisualizer, DraggingABoxWidgetEndsWithItsNewPlace) {
    Scene s;
    std::vector<Eigen::Matrix4d> ends;
    vtkNew<vtkCallbackCommand> end;
    end->SetClientData(&ends);
    // VTK's callback command takes a plain function pointer, so this is a static function that
    // reaches the list through the client data. The pose is read during the event and shows what a
    // listener sees at that moment.
    struct Ends {
        static void Record(vtkObject* caller, unsigned long, void* data, void*) {
            const Eigen::Matrix4d m = WidgetPose(vtkAbstractWidget::SafeDownCast(caller));
            static_cast<std::vector<Eigen::Matrix4d>*>(data)->push_back(m);
        }
    };
    end->SetCallback(&Ends::Record);
    ASSERT_TRUE(s.scene.AddCubeWidget({0, 0, 0}, 0, 4, 4, 4, 0, 1, 0, end, "Box", "box"));
    LookDownZ(s.view.Renderer());
    ASSERT_TRUE(s.Show());
    // The middle button moves the whole box; inside, off the handles.
    const QPoint from = s.view.Project(0.8, 0.8, 0);
    const QPoint to = s.view.Project(3.8, 0.8, 0);
    s.view.Move(from, Qt::NoButton);
    s.view.Press(from, Qt::MiddleButton);
    for (int step = 1; step <= 5; ++step) {
        // Multiplying by step before dividing keeps the rounding to whole pixels from adding up,
        // and step 5 lands exactly on the target.
        s.view.Move(from + (to - from) * step / 5, Qt::MiddleButton);
    }
    EXPECT_TRUE(s.scene.GetCubeWidgetState("box")) << "held";
    EXPECT_TRUE(ends.empty());
    s.view.Release(to, Qt::MiddleButton);
    EXPECT_FALSE(s.scene.GetCubeWidgetState("box")) << "let go";
    ASSERT_EQ(ends.size(), 1u);
    // Column 3 holds the translation. The pointer moved from X 0.8 to 3.8, so about 3 is expected,
    // with a margin for whole-pixel mouse positions.
    EXPECT_NEAR(ends[0](0, 3), 3, 0.4);
    EXPECT_NEAR(ends[0](1, 3), 0, 0.2);
    EXPECT_NEAR(ends[0](0, 0), 4, 1e-6) << "translation keeps the size";
}

TEST(PclVtkVisualizerAnnotations, TextsArrowsPolygonsAndAnglesByTheirIdRules) {
    Scene s;
    // An empty id takes the text; the same text again is refused.
    EXPECT_TRUE(s.scene.addText3D("hello", {1, 2, 3}, 2, 1, 1, 1, "", 0));
    EXPECT_TRUE(s.scene.contains("hello"));
    EXPECT_FALSE(s.scene.addText3D("hello", {1, 2, 3}, 2, 1, 1, 1, "", 0));
    EXPECT_FALSE(s.scene.addText3D("other", {0, 0, 0}, 1, 1, 1, 1, "t", 1)) << "no second viewport";
    EXPECT_FALSE(s.scene.addText3D("other", {0, 0, 0}, 1, 1, 1, 1, "t", -1));

    // Arrow type 3 keeps the leader's style, the placement still follows the flags.
    EXPECT_TRUE(s.scene.addArrow({0, 0, 0}, {10, 0, 0}, 1, 0, 0, false, true, 3, 2, true, "arrow"));
    auto* leader = vtkLeaderActor2D::SafeDownCast(s.scene.getShapeActorMap()->at("arrow"));
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetArrowStyle(), vtkNew<vtkLeaderActor2D>()->GetArrowStyle());
    // The two flags before the type choose the ends: false and true put the head at the second
    // point.
    EXPECT_EQ(leader->GetArrowPlacement(), vtkLeaderActor2D::VTK_ARROW_POINT2);
    EXPECT_TRUE(leader->GetAutoLabel());
    EXPECT_FALSE(leader->GetPickable());
    EXPECT_TRUE(s.scene.addArrow({0, 0, 0}, {1, 0, 0}, 1, 0, 0, true, true, 1, 1, false, "both"));
    EXPECT_EQ(vtkLeaderActor2D::SafeDownCast(s.scene.getShapeActorMap()->at("both"))->GetArrowStyle(),
              vtkLeaderActor2D::VTK_ARROW_OPEN);
    EXPECT_FALSE(s.scene.addArrow({0, 0, 0}, {1, 0, 0}, 1, 0, 0, true, true, 1, 1, false, "both"));

    // Polygons: none from an empty cloud, a second one under an id joins the first.
    auto empty = pcl::make_shared<pcl::PointCloud<pcl::PointXYZ>>();
    EXPECT_EQ(PclVtkVisualizer::createPolygon(empty), nullptr);
    EXPECT_FALSE(s.scene.AddPolygonActor(empty, 1, 1, 1, "poly"));
    auto triangle = pcl::make_shared<pcl::PointCloud<pcl::PointXYZ>>();
    // Filling the points member directly leaves width and height at 0, so the polygon's size has
    // to come from the number of points.
    triangle->points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    auto grid = PclVtkVisualizer::createPolygon(triangle);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumberOfPoints(), 3);
    EXPECT_EQ(grid->GetNumberOfCells(), 1);
    EXPECT_TRUE(s.scene.AddPolygonActor(triangle, 1, 1, 1, "poly"));
    auto square = pcl::make_shared<pcl::PointCloud<pcl::PointXYZ>>();
    square->points = {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}};
    EXPECT_TRUE(s.scene.AddPolygonActor(square, 1, 1, 1, "poly"));
    // One actor now holds the triangle's 3 points and the square's 4, with a cell for each
    // outline.
    EXPECT_EQ(s.ShapeActor("poly")->GetMapper()->GetInput()->GetNumberOfPoints(), 7);
    EXPECT_EQ(s.ShapeActor("poly")->GetMapper()->GetInput()->GetNumberOfCells(), 2);

    // An angle is refused under an id that a cloud or a shape holds.
    s.scene.addPointCloud(MakeCloud({{0, 0, 0}}), "cloud");
    EXPECT_FALSE(s.scene.AddAngle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, true, true, "cloud"));
    EXPECT_FALSE(s.scene.AddAngle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, true, true, "poly"));
    EXPECT_TRUE(s.scene.AddAngle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, true, false, "angle"));
    EXPECT_TRUE(s.scene.contains("angle"));
    s.scene.RemoveAllAngleWidgets();
    EXPECT_FALSE(s.scene.contains("angle"));
}

TEST(PclVtkVisualizer, ScreenshotOfACloudShapesAndABoxWidget) {
    Scene s;
    auto cloud = std::make_shared<Cloud>();
    // The grid has 41 x 41 = 1681 points from -5 to 5 in X and Y. Red and green run from 128 - 60
    // = 68 to 188 and so stay within a byte.
    for (int i = -20; i <= 20; ++i) {
        for (int j = -20; j <= 20; ++j) {
            pcl::PointXYZRGB p;
            p.x = i * 0.25f;
            p.y = j * 0.25f;
            p.z = 0.2f * std::sin(i * 0.3f);
            p.r = static_cast<std::uint8_t>(128 + 3 * i);
            p.g = static_cast<std::uint8_t>(128 + 3 * j);
            p.b = 200;
            cloud->push_back(p);
        }
    }
    ASSERT_TRUE(s.scene.addPointCloud(cloud, PointCloudColorHandlerRGBField(cloud), "cloud"));
    s.scene.setPointCloudRenderingProperties(0, 3, "cloud");
    pcl::ModelCoefficients ring, sphere;
    ring.values = {-2, 2, 1.5};
    sphere.values = {3, 3, 0, 0.8};
    ASSERT_TRUE(s.scene.addCircle(ring, 0, "ring"));
    ASSERT_TRUE(s.scene.addSphere(sphere, "sphere"));
    ASSERT_TRUE(s.scene.addCube({-3, -3, 0}, Eigen::Quaternionf(1, 0, 0, 0), 1, 1, 1, "cube"));
    s.scene.setShapeRenderingProperties(4, 1, 0.5, 0, "cube");
    s.scene.setShapeRenderingProperties(4, 0, 0.8, 1, "sphere");
    ASSERT_TRUE(s.scene.AddPointMarker({3, -3, 0}, 1, 1, 0, true, 6, "marker"));
    ASSERT_TRUE(s.scene.AddCubeWidget({1, 0, 0}, 20, 2, 1.5, 1, 1, 0, 1, nullptr, "Tool box", "box"));
    vtkCamera* camera = s.view.Renderer()->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(4, -10, 12);
    camera->SetViewUp(0, 1, 0);
    s.view.Renderer()->ResetCameraClippingRange();
    ASSERT_TRUE(s.Show());
    const QString path = Quorvane::testing::SaveScreenshot(&s.view.Widget(), "point_cloud_scene");
    EXPECT_FALSE(path.isEmpty());
    const QImage image = Quorvane::testing::GrabWidget(&s.view.Widget());
    // The lit orange cube: strong red, no blue, where the camera puts it.
    const QColor cube = image.pixelColor(s.view.Project(-3, -3, 0.5));
    // The pixel is the centre of the cube's top face, since size 1 around Z = 0 puts the top at
    // 0.5. Low blue tells the cube from the cloud around it, whose points have blue 200.
    EXPECT_GT(cube.red(), 200);
    EXPECT_LT(cube.blue(), 80);
}

}  // namespace
}  // namespace Quorvane::visual
