// The 3-D view with data sets, frames and primitive batches injected through
// the hub: which frame shows, the colour rules and legend, the tools'
// primitives and their visibility, measure area, projection modes, the pick
// read-out and the save dialogs.

#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/PointCloudExport.h"
#include "Visual/PointCloundVisualView/VTKBackend/Annotation/CubeAxesActor.h"
#include "Visual/PointCloundVisualView/VTKBackend/GizmoDrawLayer.h"
#include "Visual/PointCloundVisualView/VTKBackend/GridPointPicker.h"
#include "Visual/PointCloundVisualView/VTKBackend/InteractorStyleTrackballCamera.h"
#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/CameraOrientationRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/CameraOrientationWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/TaskFlowManager.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/ModelGuids.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <vtkActor.h>
#include <vtkAxisActor.h>
#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkLODActor.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkPointData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkScalarsToColors.h>
#include <vtkWeakPointer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <limits>
#include <thread>

namespace Quorvane::visual {
namespace {

using namespace std::chrono_literals;
namespace prim = Quorvane::primitive;
using Guid = scan::ScanCommonGuid;

// A plate `height` high over a floor at 0: 40 x 40 cells of 1 mm from (-20, -20).
std::shared_ptr<std::string> SquarePlateFrame(std::uint64_t frame, double height) {
    // The heights go into one row-major vector of 40 x 40 = 1600 cells, cell (r, c) at r * n + c,
    // the order GridBody is handed below. The body and the vector must keep the same n.
    const int n = 40;
    std::vector<std::int16_t> heights(n * n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // Rows and columns 10 to 29 form the plate, 20 x 20 = 400 of the 1600 cells. With the
            // 1 mm step from -20 they lie at -10 to 9 in x and y, so the plate covers the origin
            // that the hover tests aim at.
            const bool plate = r >= 10 && r < 30 && c >= 10 && c < 30;
            // Heights are stored as 16-bit counts of 0.001, which z_scale undoes: a height of 4 is
            // stored as 4000 and reads back as 4. The type ends at 32767, so height must stay
            // below 32.768.
            heights[r * n + c] = static_cast<std::int16_t>(plate ? height * 1000 : 0);
        }
    }
    testing::CloudScales scales;
    scales.x_scale = 1;
    scales.y_scale = 1;
    scales.z_scale = 0.001;
    scales.x_min = -20;
    scales.y_min = -20;
    testing::MessageWriter writer;
    writer.Envelope().Key("seq", 16, 3, frame, true, true, false, 0).GridBody(n, n, heights, scales);
    return writer.Bytes();
}

// A finished data set: points (x, height, y) on a 10 x 10 grid, heights 0..`top`.
std::shared_ptr<PointCloudDataSet> GridDataSet(std::uint64_t id, std::uint8_t mode, float top) {
    auto d = std::make_shared<PointCloudDataSet>();
    // The sequence number is what the view orders data sets by. The frame id is set to ten times
    // that, so a test can tell which of the two a signal reports: set 4 reports frame 40.
    d->sequence_number = id;
    d->frame_id = id * 10;
    d->color_mode = mode;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            pcl::PointXYZRGB p;
            p.x = static_cast<float>(i);
            // The height runs along i from 0 at i = 0 to exactly top at i = 9, hence the division
            // by 9. The height limits are therefore 0 and top, which the legend tests read back as
            // the legend's range; top = 0 gives a flat cloud.
            p.y = top * static_cast<float>(i) / 9.0f;
            p.z = static_cast<float>(j);
            d->AddPoint(p);
        }
    }
    // Called once the 100 points are in, before anybody reads the set's limits or its legend. Code
    // that adds points has to do so above this line.
    d->Finish();
    return d;
}

// The 10 x 10 grid of GridDataSet shown as a mesh of its triangles.
std::shared_ptr<PointCloudDataSet> GridMeshDataSet(std::uint64_t id) {
    // The mesh reuses the finished grid, whose point (i, j) has the index 10 * i + j. Setting
    // display_kind to 1 on top of it is what sends the set down the view's mesh path instead of
    // the point path.
    auto mesh = GridDataSet(id, 0, 5);
    mesh->display_kind = 1;
    // The bound keeps the indices inside the 100 points: i ends at 88, so 89 triangles are made
    // and the largest index used is 88 + 10 = 98.
    for (int i = 0; i + 11 < 100; ++i) {
        pcl::Vertices triangle;
        triangle.vertices = {i, i + 1, i + 10};
        mesh->polygons.push_back(triangle);
    }
    return mesh;
}

// The defaults give an unpinned primitive of target 1 without an owner, which in job state 1 the
// scene pass draws and the overlay pass leaves out. Tests about drawing rather than visibility
// mostly pass pin = true, so the active tool does not matter to them.
template <class Kind>
std::shared_ptr<Kind> Make(const std::string& id, const std::string& owner = {}, bool pin = false,
                           int target = 1) {
    auto p = std::make_shared<Kind>(id);
    p->SetTargetRunTimeGuid(owner);
    p->SetPin(pin);
    p->SetTarget(static_cast<prim::Primitive::PrimitiveBindToTarget>(target));
    return p;
}

// Batches share the id "tool", so to the view they are successive states of the same tool. An
// empty Batch({}) is therefore a real input: it says the tool now draws nothing, and the tests
// expect the earlier shapes to go.
prim::PrimitiveObject Batch(std::initializer_list<std::shared_ptr<prim::Primitive>> primitives) {
    prim::PrimitiveObject batch;
    batch.id = "tool";
    for (const auto& p : primitives) {
        batch.primitives.push_back(p);
    }
    return batch;
}

// The fixture brings up the process-wide services, then one shown view, and tears them down in
// reverse dependency order. Tests act mainly by emitting hub signals. Emitted on the GUI thread,
// these reach the view before emit returns, so many checks follow without waiting; results from
// frame jobs or other threads need WaitFor.
class View3D : public ::testing::Test {
protected:
    // The order matters: the hub has to run before the view is constructed, because the view
    // connects itself to it there, and the models must be in place because the view takes its
    // first measure area from them.
    void SetUp() override {
        ui::InitFrontendResources();
        ui::RegisterHubMetaTypes();
        ui::UISignalsAndSlots::StartUp();
        TaskFlowManager::StartUp();
        scan::ScanParameterManager::StartUp();
        // The view reads its job state and measure area from these two models, so they are
        // registered by hand. A test that needs a further model, such as part matching or uniform
        // spacing, adds it itself.
        for (const std::string& guid : {Guid::JobStateModeGuid_, Guid::PointCloudMeasureRange_}) {
            auto model = scan::ScanParameterManager::CreateModelByGuid(guid);
            ASSERT_TRUE(model) << guid;
            scan::ScanParameterManager::Instance().job_models[guid] = model;
        }
        // Job state 1 is the one in which a tool's own, unpinned primitives are drawn. Tests about
        // other states change it afterwards.
        SetJobState(1);
        // The measure area is process-wide: each test starts from the view's own first area.
        SetArea({0, 50, 0, 50, 0, 50});
        view_ = std::make_unique<PointCloudVisualWidget>();
        view_->resize(800, 600);
        view_->show();
        // Gives the freshly shown window time to be laid out and drawn, so that sizes and
        // projections read by a test are those of the real window.
        Pump(100ms);
    }
    // The view goes first because it is connected to the hub and uses the managers shut down
    // below. The three hooks are static and outlive the view; clearing them matters since
    // SaveDialogs installs lambdas that capture the fixture object, which is gone after the test.
    void TearDown() override {
        view_.reset();
        PointCloudVisualWidget::SetSaveDialog({});
        PointCloudVisualWidget::SetExporter({});
        PointCloudVisualWidget::SetOverwriteQuestion({});
        scan::ScanParameterManager::ShutDown();
        TaskFlowManager::ShutDown();
        ui::UISignalsAndSlots::ShutDown();
    }
    // The condition stays false on purpose, so WaitFor runs for the whole time given. Use it where
    // there is no state to wait for; otherwise wait on the condition itself, which ends as soon as
    // it holds.
    static void Pump(std::chrono::milliseconds time) {
        Quorvane::testing::WaitFor([] { return false; }, time);
    }
    // Changes the model alone; the view reads it when it next draws a batch or handles a scan
    // setting, so tests emit such a signal afterwards. If the model is absent the cast gives null
    // and the call does nothing.
    static void SetJobState(int state) {
        auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
            scan::ScanParameterManager::Instance().job_models[Guid::JobStateModeGuid_]);
        if (model) {
            model->job_state = state;
        }
    }
    // The six numbers are minimum and maximum pairs in sensor order x, y, z. The call writes to
    // the model only: the view keeps its old area until a signal such as SensorParamChanged or
    // UpdateScanSetting makes it fetch the new one. The model from SetUp has to be registered.
    static void SetArea(const std::array<float, 6>& area) {
        auto model = std::dynamic_pointer_cast<scan::PointCloudMeasureAreaModel>(
            scan::ScanParameterManager::Instance().job_models[Guid::PointCloudMeasureRange_]);
        model->area = area;
    }
    ui::UISignalsAndSlots& Hub() { return ui::UISignalsAndSlots::Instance(); }
    PclVtkVisualizer& Scene() { return view_->GetVisualizer(); }
    // A last raw frame the batches need; it decodes to nothing.
    void GiveRawFrame() {
        emit Hub().UpdatePointCloudRawInfo(std::make_shared<std::string>("not a frame"));
        ASSERT_TRUE(view_->HasLastRawFrame());
    }
    // Counts how often the view reports stage 1 while the action runs, which the tests use as the
    // sign that a frame is being decoded. The report has to come before action returns; one made
    // later is not counted.
    int CountStageOne(const std::function<void()>& action) {
        int count = 0;
        auto c = QObject::connect(&Hub(), &ui::UISignalsAndSlots::UpdatePointCloudProcessStage, view_.get(),
                                  [&](int stage) { count += stage == 1; });
        action();
        // The lambda refers to the local count, so the connection must be cut before the function
        // returns.
        QObject::disconnect(c);
        return count;
    }
    // Qt pixel of a scene point.
    QPoint Project(double x, double y, double z) {
        // VTK counts display rows from the bottom and Qt from the top, so the row is flipped: in a
        // widget 600 pixels high, VTK row 0 becomes Qt row 599. The point is given in scene order,
        // where the second coordinate is the height.
        vtkNew<vtkCoordinate> c;
        c->SetCoordinateSystemToWorld();
        c->SetValue(x, y, z);
        const double* d = c->GetComputedDoubleDisplayValue(view_->GetRenderer());
        return {static_cast<int>(std::lround(d[0])),
                view_->GetRenderWidget().height() - 1 - static_cast<int>(std::lround(d[1]))};
    }
    // Renders first and lets events run before grabbing, so the picture shows the scene and the
    // overlay after the last change rather than the previous frame.
    QImage Shot() {
        view_->ReRenderScene();
        Pump(200ms);
        return Quorvane::testing::GrabWidget(&view_->GetRenderWidget());
    }

    // The plate frame in a measure area of ±20 mm, the camera raised by
    // elevation degrees.
    void ShowPlate(double elevation) {
        // The area is announced before the frame is sent, so that a camera reset caused by the new
        // area cannot undo the camera set further down.
        SetArea({-20, 20, -20, 20, 0, 10});
        emit Hub().SensorParamChanged();
        emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
        // A fatal assertion in a helper ends the helper but not the test that called it. Callers
        // therefore check HasFatalFailure before they use the shown cloud.
        ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetShownDataSet() != nullptr; }, 60s));
        vtkCamera* camera = view_->GetRenderer()->GetActiveCamera();
        camera->Elevation(elevation);
        // Elevation moves the camera but leaves the view-up vector as it was, so it is made
        // perpendicular to the new direction. The camera is then reset, since the turned scene
        // fills the window differently.
        camera->OrthogonalizeViewUp();
        view_->GetVisualizer().resetCamera();
        view_->ReRenderScene();
        Pump(200ms);
    }

    // The data set shown, the whole of it in view from above.
    vtkCamera* ShowFromAbove(const std::shared_ptr<PointCloudDataSet>& set) {
        // Works without waiting because the signal is emitted on the GUI thread, where the view
        // shows the set before emit returns.
        emit Hub().UpdatePointPostProcessedInfo(set);
        vtkCamera* camera = view_->GetRenderer()->GetActiveCamera();
        camera->SetFocalPoint(0, 0, 0);
        // Position and focal point fix a direction straight down the height axis; ResetCamera then
        // keeps that direction and picks the distance. The view-up must not be parallel to it,
        // which is why it is taken along the scene's depth axis instead of the height axis.
        camera->SetPosition(0, 1, 0);
        camera->SetViewUp(0, 0, -1);
        view_->GetRenderer()->ResetCamera();
        view_->ReRenderScene();
        return camera;
    }

    std::unique_ptr<PointCloudVisualWidget> view_;
};

// True if one pixel in the square around the point matches in all three channels. Radius 2 looks
// at 5 x 5 = 25 pixels, which absorbs rounding in Project and the smoothing of edges. Pixels
// outside the image are skipped, so a point well off the picture gives false.
bool Near(const QImage& image, QPoint at, int radius, const QColor& colour, int tolerance) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (!image.rect().contains(p)) {
                continue;
            }
            const QColor c = image.pixelColor(p);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(View3D, ASoftwareRendererDrawsWithoutMultisampling) {
    // The rule concerns software rendering alone. On a graphics processor the sample count is left
    // open, so the test is skipped rather than passed.
    if (!view_->GetRenderWidget().SoftwareRenderer()) {
        GTEST_SKIP() << "the view draws on a graphics processor";
    }
    EXPECT_EQ(view_->GetRenderWidget().renderWindow()->GetMultiSamples(), 0);
}

TEST_F(View3D, SceneHasAxesGizmoAndMeasureAreaAfterStart) {
    ASSERT_NE(view_->GetCubeAxes(), nullptr);
    // The scene exchanges the sensor's y and z so that height points up. The second scene axis is
    // therefore titled z and the third y; the titles name sensor axes, not scene axes.
    EXPECT_STREQ(view_->GetCubeAxes()->GetXTitle(), "x");
    EXPECT_STREQ(view_->GetCubeAxes()->GetYTitle(), "z");
    EXPECT_STREQ(view_->GetCubeAxes()->GetZTitle(), "y");
    // If the axes could be picked, a hover might hit one of their lines instead of the cloud and
    // report a point that was not measured.
    EXPECT_FALSE(view_->GetCubeAxes()->GetPickable());
    EXPECT_TRUE(view_->GetOrientationGizmo()->GetEnabled());
    // This is the area the fixture put into the model before the view existed, so it shows that
    // the view fetches the area by itself at the start, without a signal.
    EXPECT_EQ(view_->GetMeasureArea(), (std::array<float, 6>{0, 50, 0, 50, 0, 50}));
    EXPECT_EQ(view_->GetSurfaceMode(), 0);
    EXPECT_FALSE(view_->GetRenderer()->GetActiveCamera()->GetParallelProjection());
    // The renderer keeps VTK's own black background.
    const double* background = view_->GetRenderer()->GetBackground();
    EXPECT_EQ((std::array<double, 3>{background[0], background[1], background[2]}),
              (std::array<double, 3>{0, 0, 0}));
}

TEST_F(View3D, LateIdIsDroppedAndAnEqualOneShownAgain) {
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(2, 0, 5));
    ASSERT_EQ(view_->GetShownFrames(), 1u);
    EXPECT_TRUE(Scene().contains(PointCloudVisualWidget::kCloudId));
    // Id 1 is older than the shown id 2 and must change nothing: neither the frame count nor the
    // shown set.
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(1, 0, 5));
    EXPECT_EQ(view_->GetShownFrames(), 1u);
    EXPECT_EQ(view_->GetShownDataSet()->sequence_number, 2u);
    // The same id comes again with a top of 7 instead of 5. Sets are dropped when older, not when
    // equal, so the count goes to 2 and the new maximum is visible. A comparison that also dropped
    // equal ids would fail here.
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(2, 0, 7));
    EXPECT_EQ(view_->GetShownFrames(), 2u);
    EXPECT_FLOAT_EQ(view_->GetShownDataSet()->maximum[1], 7.0f);
    // A mesh replaces the points under its own id.
    auto mesh = GridMeshDataSet(3);
    emit Hub().UpdatePointPostProcessedInfo(mesh);
    // Points and mesh live under different ids, so drawing the mesh does not replace the points by
    // itself. The view has to take the cloud out, or both would be in the scene.
    EXPECT_FALSE(Scene().contains(PointCloudVisualWidget::kCloudId));
    EXPECT_TRUE(Scene().contains(PointCloudVisualWidget::kMeshId));
}

// Data sets a worker finishes before the GUI thread gets to them: only the
// newest goes the post-processed road (the others would be drawn over unseen).
TEST_F(View3D, DataSetsFinishedTogetherOnWorkersShowTheNewestOnce) {
    // Collects the frame ids of the group notices, leaving out those that just clear. A set that
    // was dropped before it was shown must not appear here, which the frame count alone could not
    // prove.
    std::vector<std::uint64_t> groups;
    QObject::connect(&Hub(), &ui::UISignalsAndSlots::NotifyPointGroupInfo, view_.get(),
                     [&](bool clear, std::uint64_t frame, int, std::uint64_t) {
                         if (!clear) {
                             groups.push_back(frame);
                         }
                     });
    std::thread worker([this] {
        // The newest id is neither first nor last in this order, so keeping the first or the last
        // arrival would both fail; the view has to compare ids.
        for (std::uint64_t id : {3u, 1u, 4u, 2u}) {
            emit Hub().UpdatePointPostProcessedInfo(GridDataSet(id, 0, 5));
        }
    });
    // The worker is joined before the event loop runs again. Its sets are finished and waiting,
    // while the GUI thread has had no chance to show one, so the count checked next must be 0.
    worker.join();
    EXPECT_EQ(view_->GetShownFrames(), 0u) << "nothing shown off the GUI thread";
    Quorvane::testing::WaitFor([&] { return view_->GetShownFrames() > 0; }, 30s);
    // Runs what is still queued. If the other three sets had notices of their own waiting, they
    // would be handled here and raise the count above 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(view_->GetShownFrames(), 1u);
    EXPECT_EQ(view_->GetLastShownId(), 4u);
    EXPECT_EQ(groups, (std::vector<std::uint64_t>{40}));
    // The next one from a worker shows as well.
    std::thread next([this] { emit Hub().UpdatePointPostProcessedInfo(GridDataSet(5, 0, 5)); });
    next.join();
    Quorvane::testing::WaitFor([&] { return view_->GetShownFrames() == 2; }, 30s);
    EXPECT_EQ(view_->GetLastShownId(), 5u);
}

// Points after points refill the drawn cloud; a mesh between takes it away.
TEST_F(View3D, TheCloudActorIsRefilledFromFrameToFrame) {
    // This set comes from the frame job because such a set carries its grid, which the actor then
    // offers for picking. The hand-made sets further down have no grid.
    auto grid = std::make_shared<PointCloudDataSet>();
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(10, 10, false), *grid));
    // The job was run directly and not through the view, so the test numbers the set itself to
    // give it a place in the order.
    grid->sequence_number = 1;
    emit Hub().UpdatePointPostProcessedInfo(grid);
    // A reference to the visualizer's own map, not a copy, so the later lookups see what the view
    // did in between.
    const auto& actors = *Scene().getCloudActorMap();
    ASSERT_TRUE(actors.count(PointCloudVisualWidget::kCloudId));
    // A weak pointer becomes null when its object is deleted. Had the view replaced the actor, a
    // new one at the same address could pass for the old with a raw pointer; here the comparison
    // below would fail.
    vtkWeakPointer<vtkObject> first = actors.at(PointCloudVisualWidget::kCloudId).actor.Get();
    EXPECT_NE(GridPointPicker::GridOf(actors.at(PointCloudVisualWidget::kCloudId).actor), nullptr);
    auto smaller = std::make_shared<PointCloudDataSet>();
    smaller->sequence_number = 2;
    for (int i = 0; i < 7; ++i) {
        pcl::PointXYZRGB p;
        p.x = static_cast<float>(i);
        p.y = 1.0f;
        p.z = 2.0f;
        p.r = 10;
        p.g = 20;
        p.b = 30;
        smaller->AddPoint(p);
    }
    // In colour mode 3 the points keep the colours they came with, so the 10, 20, 30 set above can
    // be read back from the drawn scalars.
    smaller->color_mode = 3;
    smaller->Finish();
    emit Hub().UpdatePointPostProcessedInfo(smaller);
    ASSERT_TRUE(actors.count(PointCloudVisualWidget::kCloudId));
    EXPECT_EQ(actors.at(PointCloudVisualWidget::kCloudId).actor.Get(), first.Get());
    // The refill has to shrink the data as well: 7 points, not 100 with the first 7 overwritten.
    // The point and scalar checks below read index 6, the last of the new points, for the same
    // reason.
    EXPECT_EQ(view_->GetDrawnCloudPoints(), 7u);
    EXPECT_EQ(GridPointPicker::GridOf(actors.at(PointCloudVisualWidget::kCloudId).actor), nullptr)
        << "no grid left from the last frame to pick through";
    vtkDataSet* drawn = vtkDataSet::SafeDownCast(
        actors.at(PointCloudVisualWidget::kCloudId).actor->GetMapper()->GetInputDataObject(0, 0));
    ASSERT_NE(drawn, nullptr);
    double at[3];
    drawn->GetPoint(6, at);
    EXPECT_EQ(at[0], 6.0);
    EXPECT_EQ(at[1], 1.0);
    EXPECT_EQ(at[2], 2.0);
    ASSERT_NE(drawn->GetPointData()->GetScalars(), nullptr);
    EXPECT_EQ(drawn->GetPointData()->GetScalars()->GetNumberOfTuples(), 7);
    EXPECT_EQ(drawn->GetPointData()->GetScalars()->GetComponent(6, 0), 10.0);
    EXPECT_EQ(drawn->GetPointData()->GetScalars()->GetComponent(6, 2), 30.0);
    auto mesh = GridMeshDataSet(3);
    emit Hub().UpdatePointPostProcessedInfo(mesh);
    // A mesh takes the points' actor away for good, so the set after it needs a new one and must
    // also remove the mesh. The 100 points drawn in the end show that a cloud without a grid is
    // drawn whole.
    EXPECT_FALSE(actors.count(PointCloudVisualWidget::kCloudId));
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(4, 0, 5));
    EXPECT_FALSE(Scene().contains(PointCloudVisualWidget::kMeshId));
    EXPECT_EQ(view_->GetDrawnCloudPoints(), 100u);
}

TEST_F(View3D, ColourModelAndPrimitiveTypeReDecodeOnlyWhenTheyChange) {
    // Without a frame nothing is decoded.
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudColorModel(1); }), 0);
    EXPECT_EQ(view_->GetColorModel(), 1);
    // From here a raw frame is stored, so a change of setting has something to decode again. The
    // checks then alternate: an unchanged value starts nothing, a changed one starts one decoding.
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudColorModel(1); }), 0);
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudColorModel(2); }), 1);
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudPrimitiveType(0); }), 0);
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudPrimitiveType(1); }), 1);
    // Several decodings are on their way by now, with different settings. Waiting for display kind
    // 1 picks the one that started after the last change, and that one must also carry colour mode
    // 2 from the change before it.
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] { return view_->GetShownDataSet() && view_->GetShownDataSet()->display_kind == 1; }, 60s));
    EXPECT_EQ(view_->GetShownDataSet()->color_mode, 2);
    EXPECT_TRUE(Scene().contains(PointCloudVisualWidget::kMeshId));
}

// The stored frame is a copy of the newest one; a copy somebody else still
// holds keeps the bytes it had when a newer frame comes.
TEST_F(View3D, TheLastRawFrameIsACopyOfTheNewestAndAHeldCopyStaysAsItWas) {
    const auto first = SquarePlateFrame(1, 4);
    const auto second = SquarePlateFrame(2, 6);
    // The two frames must differ in their bytes, or the content checks below could not tell the
    // newer one from the older.
    ASSERT_NE(*first, *second);
    emit Hub().UpdatePointCloudRawInfo(first);
    ASSERT_TRUE(view_->HasLastRawFrame());
    // A different pointer with the same bytes: the caller gets the view's own copy, so changing it
    // cannot touch the frame the jobs may still be reading.
    EXPECT_NE(view_->GetLastRawFrame(), first);
    EXPECT_EQ(*view_->GetLastRawFrame(), *first);
    emit Hub().UpdatePointCloudRawInfo(second);
    EXPECT_EQ(*view_->GetLastRawFrame(), *second);
    // Holds the copy of the second frame while another frame arrives. The view must make a new
    // string for the next request instead of writing into this one, which an export may still be
    // using.
    const std::shared_ptr<std::string> held = view_->GetLastRawFrame();
    emit Hub().UpdatePointCloudRawInfo(first);
    EXPECT_EQ(*held, *second);
    EXPECT_EQ(*view_->GetLastRawFrame(), *first);
    EXPECT_NE(view_->GetLastRawFrame(), first);
}

TEST_F(View3D, ColourRangeRulesAndTheRangeReachesTheNewDataSet) {
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    // Type 2 starts the interactive area: no decoding.
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudShowColorInfo(2, 0, 0); }), 0);
    EXPECT_EQ(view_->GetShowType(), 2);
    // Type 3 ends it: decoded again, the type kept.
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudShowColorInfo(3, 0, 0); }), 1);
    EXPECT_EQ(view_->GetShowType(), 2);
    // A manual range of 1 to 3 decodes once, the same range again does nothing, and 1 to 2 counts
    // as a change although the type is still 1. Type and both limits therefore belong to the
    // comparison.
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudShowColorInfo(1, 1, 3); }), 1);
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudShowColorInfo(1, 1, 3); }), 0);
    // A new range under the same type still counts.
    EXPECT_EQ(CountStageOne([&] { emit Hub().ChangePointCloudShowColorInfo(1, 1, 2); }), 1);
    // Earlier decodings may be shown first, so the wait asks for the range of the last request,
    // with the upper limit 2, and not just for a data set.
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] {
            const auto& d = view_->GetShownDataSet();
            return d && d->color_range_mode == 1 && d->color_max == 2.0f;
        },
        60s));
    const auto& d = *view_->GetShownDataSet();
    EXPECT_FLOAT_EQ(d.color_min, 1.0f);
    // The manual range bounds the colours, so the legend.
    EXPECT_FLOAT_EQ(d.minimum[1], 1.0f);
    // The plate frame reaches from 0 to 4, yet the set's height limits are 1 and 2: in manual mode
    // the limits hold the range asked for and not the heights found, and the legend takes them
    // from there.
    EXPECT_FLOAT_EQ(d.maximum[1], 2.0f);
    ASSERT_NE(view_->GetColorLegend(), nullptr);
    const double* range = view_->GetColorLegend()->GetLookupTable()->GetRange();
    EXPECT_DOUBLE_EQ(range[0], 1.0);
    EXPECT_DOUBLE_EQ(range[1], 2.0);
}

TEST_F(View3D, LegendFollowsTheColourModeAndStaysInSmallWindows) {
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(1, 0, 5));
    vtkScalarBarActor* legend = view_->GetColorLegend();
    ASSERT_NE(legend, nullptr);
    // The grid's heights run from 0 to its top of 5, so without a manual range the legend ends at
    // 5.
    EXPECT_EQ(legend->GetLookupTable()->GetRange()[1], 5.0);
    // Entry i of the data set is colour i of the table.
    double rgba[4];
    vtkLookupTable::SafeDownCast(legend->GetLookupTable())->GetTableValue(19, rgba);
    const ColorEntry& top = view_->GetShownDataSet()->legend[19];
    // The data set keeps its colours as 0 to 255 and VTK's table as 0 to 1, hence the division by
    // 255.
    EXPECT_NEAR(rgba[0], top.red / 255.0, 1e-9);
    EXPECT_NEAR(rgba[2], top.blue / 255.0, 1e-9);
    // The legend leaves a margin of 60 pixels of the renderer's height. The tiny window at the end
    // of the test is the case where this difference turns negative.
    EXPECT_EQ(legend->GetMaximumHeightInPixels(), view_->GetRenderer()->GetSize()[1] - 60);

    // An equal frame keeps the legend's table (its labels are not drawn
    // again); another range gives the new range.
    vtkScalarBarActor* kept = view_->GetColorLegend();
    // The table's address shows whether the legend was rebuilt. An equal range must keep the
    // object; heights up to 6 instead of 5 must bring a new range.
    vtkScalarsToColors* table = kept->GetLookupTable();
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(2, 0, 5));
    ASSERT_EQ(view_->GetColorLegend(), kept);
    EXPECT_EQ(kept->GetLookupTable(), table);
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(3, 0, 6));
    ASSERT_NE(view_->GetColorLegend(), nullptr);
    EXPECT_EQ(view_->GetColorLegend()->GetLookupTable()->GetRange()[1], 6.0);

    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(4, 3, 5));
    EXPECT_EQ(view_->GetColorLegend(), nullptr) << "colour mode 3";
    // A flat cloud has its legend too, every label at its one height.
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(5, 0, 0));
    ASSERT_NE(view_->GetColorLegend(), nullptr) << "a flat cloud";
    EXPECT_EQ(view_->GetColorLegend()->GetLookupTable()->GetRange()[0], 0.0);
    EXPECT_EQ(view_->GetColorLegend()->GetLookupTable()->GetRange()[1], 0.0);
    view_->ReRenderScene();
    Pump(200ms);
    Quorvane::testing::SaveScreenshot(view_.get(), "legend_flat_cloud");
    // A set without points has no heights to label, so the legend left by the flat cloud before it
    // must disappear.
    auto empty = std::make_shared<PointCloudDataSet>();
    empty->sequence_number = 6;
    emit Hub().UpdatePointPostProcessedInfo(empty);
    EXPECT_EQ(view_->GetColorLegend(), nullptr) << "an empty cloud";

    // A height of 40 less the margin of 60 would be -20. The view has to keep the legend's limit
    // at 1 pixel or more, and a legend must still exist.
    view_->resize(300, 40);
    Pump(100ms);
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(7, 0, 5));
    ASSERT_NE(view_->GetColorLegend(), nullptr);
    EXPECT_GE(view_->GetColorLegend()->GetMaximumHeightInPixels(), 1);
    emit Hub().ClearPointCloudData();
    EXPECT_EQ(view_->GetColorLegend(), nullptr);
    EXPECT_FALSE(Scene().contains(PointCloudVisualWidget::kCloudId));
}

// Job state x target x owner x pin: drawn in the scene pass, drawn in the overlay pass.
TEST(CloudPrimitiveVisibility, TableOfBothPasses) {
    // A is the active tool and D the dynamic one; an owner X in the table is neither of them, and
    // an empty owner means the primitive belongs to no tool.
    const std::string active = "A";
    const std::string dynamic = "D";
    struct Case {
        int state;
        int target;
        std::string owner;
        bool pin;
        bool scene;
        bool overlay;
    };
    // In these rows state 3 draws nothing, not even pinned primitives, and state 2 draws pinned
    // ones but not the active tool's own. States 1 and 4 draw the active tool's. For target 0 the
    // dynamic tool is not enough, as the row with D shows. Target 4 stays out of the overlay
    // throughout the table, where the active tool is A.
    const Case cases[] = {
        {1, 1, "A", false, true, true},  {1, 1, "D", false, true, true}, {1, 1, "X", false, false, false},
        {1, 1, "X", true, true, true},   {1, 1, "", false, true, false}, {4, 1, "A", false, true, true},
        {3, 1, "A", true, false, false}, {3, 0, "", true, false, false}, {2, 1, "A", false, false, false},
        {2, 1, "X", true, true, true},   {0, 1, "A", true, true, true},  {1, 0, "D", false, false, false},
        {1, 4, "X", true, false, false}, {1, 4, "", false, true, false}, {2, 4, "", true, true, false},
        {1, 0, "A", false, true, true},
    };
    for (const Case& c : cases) {
        prim::PointMarker3DPrimitive p("p");
        p.SetTarget(static_cast<prim::Primitive::PrimitiveBindToTarget>(c.target));
        p.SetTargetRunTimeGuid(c.owner);
        p.SetPin(c.pin);
        EXPECT_EQ(IsDrawnInScene(p, c.state, active, dynamic), c.scene)
            << c.state << " " << c.target << " '" << c.owner << "' " << c.pin;
        EXPECT_EQ(IsDrawnInOverlay(p, c.state, active, dynamic), c.overlay)
            << c.state << " " << c.target << " '" << c.owner << "' " << c.pin;
    }
    // With an empty active tool an owner-less overlay primitive of target 4 shows.
    prim::PointMarker3DPrimitive free("f");
    free.SetTarget(4);
    // Owner and active tool are both empty here and so match. With A active, the same primitive is
    // drawn in the scene but not in the overlay, as the row for state 1, target 4 and no owner
    // says.
    EXPECT_TRUE(IsDrawnInOverlay(free, 1, "", "D"));
}

TEST_F(View3D, BatchesDrawByJobStateAndActiveToolAndMissingJobStateShowsPinnedOnly) {
    // Without a raw frame the view keeps a batch but does not draw it. The text given here decodes
    // to nothing, so no cloud gets in the way of the primitives.
    GiveRawFrame();
    emit Hub().NotifyActiveToolRuntimeGuid("A", false);
    auto own = Make<prim::PointMarker3DPrimitive>("own", "A");
    auto other = Make<prim::PointMarker3DPrimitive>("other", "X");
    auto pinned = Make<prim::PointMarker3DPrimitive>("pinned", "X", true);
    emit Hub().UpdateToolPrimitivs(Batch({own, other, pinned}));
    EXPECT_TRUE(Scene().contains("own"));
    EXPECT_FALSE(Scene().contains("other"));
    EXPECT_TRUE(Scene().contains("pinned"));
    // The new state takes effect when a batch is drawn, so the same batch is sent again. Nothing
    // in the scene changes through the model alone.
    SetJobState(3);
    emit Hub().UpdateToolPrimitivs(Batch({own, other, pinned}));
    EXPECT_FALSE(Scene().contains("own"));
    EXPECT_FALSE(Scene().contains("pinned"));
    // No job-state model: a state other than 1, 3 and 4.
    scan::ScanParameterManager::Instance().job_models.erase(Guid::JobStateModeGuid_);
    emit Hub().UpdateToolPrimitivs(Batch({own, other, pinned}));
    EXPECT_FALSE(Scene().contains("own"));
    EXPECT_TRUE(Scene().contains("pinned"));
    // Hidden, then shown again from the stored batch.
    emit Hub().ShowToolPrimitives(false);
    EXPECT_FALSE(Scene().contains("pinned"));
    emit Hub().ShowToolPrimitives(true);
    EXPECT_TRUE(Scene().contains("pinned"));
    // Clearing also has to forget the stored batch, unlike hiding, after which the batch came back
    // without being sent again.
    emit Hub().ClearToolPrimitives();
    EXPECT_FALSE(Scene().contains("pinned"));
}

TEST_F(View3D, InJobStateFourThePartMatchingModelDecidesWhetherPrimitivesShow) {
    GiveRawFrame();
    auto pinned = Make<prim::PointMarker3DPrimitive>("pinned", "X", true);
    emit Hub().UpdateToolPrimitivs(Batch({pinned}));
    ASSERT_TRUE(Scene().contains("pinned"));
    const QString partMatching = QString::fromStdString(Guid::PartMatchingSettingGuid_);
    const QString jobState = QString::fromStdString(Guid::JobStateModeGuid_);

    // Another job state: the scan settings leave the primitives alone.
    emit Hub().UpdateScanSetting(partMatching);
    EXPECT_TRUE(view_->GetShowToolPrimitives());

    SetJobState(4);
    // In state 4 the switch reacts to the guid that changed, not to just any scan setting: the
    // measure area leaves it alone, while the job state and part matching make the view look at
    // the part-matching model.
    emit Hub().UpdateScanSetting(QString::fromStdString(Guid::PointCloudMeasureRange_));
    EXPECT_TRUE(view_->GetShowToolPrimitives()) << "the measure area is no part-matching change";
    emit Hub().UpdateScanSetting(jobState);
    EXPECT_FALSE(view_->GetShowToolPrimitives()) << "no part-matching model";
    EXPECT_FALSE(Scene().contains("pinned"));

    auto model = scan::ScanParameterManager::CreateModelByGuid(Guid::PartMatchingSettingGuid_);
    ASSERT_TRUE(model);
    scan::ScanParameterManager::Instance().job_models[Guid::PartMatchingSettingGuid_] = model;
    // With a freshly created model in place the same signal turns the primitives on again. The
    // pinned marker returns from the stored batch; no new one is sent.
    emit Hub().UpdateScanSetting(partMatching);
    EXPECT_TRUE(view_->GetShowToolPrimitives());
    EXPECT_TRUE(Scene().contains("pinned"));
}

TEST_F(View3D, MarkerPrimitiveAppearsWhereTheCameraProjectsItsExchangedPosition) {
    GiveRawFrame();
    auto marker = Make<prim::PointMarker3DPrimitive>("m", "", true);
    // Sensor position (1, 2, 3) becomes scene position (1, 3, 2). The three values differ so that
    // a missing exchange puts the marker elsewhere.
    marker->position = {1, 2, 3};
    marker->color = {1, 0, 1, 1};
    // The cross lines would run through neighbouring pixels in the marker's colour and could reach
    // the spot that the last check wants free of it.
    marker->show_cross_line = false;
    emit Hub().UpdateToolPrimitivs(Batch({marker}));
    ASSERT_TRUE(Scene().contains("m"));
    vtkCamera* camera = view_->GetRenderer()->GetActiveCamera();
    camera->SetFocalPoint(1, 3, 2);
    // The camera looks along the scene's third axis, so the first two spread over the screen. The
    // right place (1, 3) and the unexchanged one (1, 2) then differ by one unit of height.
    camera->SetPosition(1, 3, 60);
    camera->SetViewUp(0, 1, 0);
    // The camera was placed by hand, which leaves the clipping range of its old position. Without
    // a new range the marker could be cut off and the picture stay empty.
    view_->GetRenderer()->ResetCameraClippingRange();
    const QImage image = Shot();
    const QPoint at = Project(1, 3, 2);
    EXPECT_TRUE(Near(image, at, 2, QColor(255, 0, 255), 40)) << at.x() << "," << at.y();
    // Not where the unexchanged position lies.
    EXPECT_FALSE(Near(image, Project(1, 2, 3), 1, QColor(255, 0, 255), 40));
}

TEST_F(View3D, PointsPrimitivesBecomeMarkersOrOneCloudAndBrokenOnesAreSkipped) {
    GiveRawFrame();
    auto three = Make<prim::Points3DPrimitive>("p", "", true);
    three->points = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    auto dense = Make<prim::Points3DPrimitive>("dense", "", true);
    // One point more than the limit up to which points become single markers, so this primitive
    // turns into one cloud under its own id, with no numbered parts such as dense-1.
    dense->points.resize(kMostPointMarkers + 1, {1, 1, 1});
    auto broken = Make<prim::Line3DPrimitive>("nan", "", true);
    // A coordinate that is not finite must cost this primitive alone. The valid line is placed
    // after it in the batch to show that drawing goes on past the broken one.
    broken->end_point = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    auto line = Make<prim::Line3DPrimitive>("line", "", true);
    emit Hub().UpdateToolPrimitivs(Batch({three, dense, broken, line}));
    // The markers of a points primitive get its id and a number counted from 1, so three points
    // give p-1 to p-3 and no p-4.
    EXPECT_TRUE(Scene().contains("p-1"));
    EXPECT_TRUE(Scene().contains("p-2"));
    EXPECT_TRUE(Scene().contains("p-3"));
    EXPECT_FALSE(Scene().contains("p-4"));
    EXPECT_TRUE(Scene().getCloudActorMap()->count("dense"));
    EXPECT_FALSE(Scene().contains("dense-1"));
    ASSERT_EQ(view_->GetDrawnClouds().size(), 1u);
    EXPECT_FALSE(Scene().contains("nan"));
    EXPECT_TRUE(Scene().contains("line"));
    // The next batch takes the cloud with the other shapes.
    emit Hub().UpdateToolPrimitivs(Batch({}));
    EXPECT_FALSE(Scene().contains("dense"));
    EXPECT_TRUE(view_->GetDrawnClouds().empty());
}

TEST_F(View3D, AnglesGoWithTheSceneSoTheNextBatchDrawsThemAgain) {
    GiveRawFrame();
    // Angles are kept in a map of their own, apart from shapes and clouds, so clearing the scene
    // has to empty that map too.
    auto angle = Make<prim::Angle3DPrimitive>("angle", "", true);
    angle->point0 = {0, 0, 0};
    angle->point1 = {10, 0, 0};
    angle->point2 = {0, 10, 0};
    emit Hub().UpdateToolPrimitivs(Batch({angle}));
    EXPECT_EQ(Scene().getAngleWidgetMap()->size(), 1u);
    // The same id comes again. If the old angle were still registered, the new one could not take
    // its place cleanly; the count must stay at one, and the empty batch after it must bring it to
    // zero.
    emit Hub().UpdateToolPrimitivs(Batch({angle}));
    EXPECT_EQ(Scene().getAngleWidgetMap()->size(), 1u);
    emit Hub().UpdateToolPrimitivs(Batch({}));
    EXPECT_TRUE(Scene().getAngleWidgetMap()->empty());
}

TEST_F(View3D, AxisPrimitivesReportTheLastOfEachKind) {
    GiveRawFrame();
    std::vector<float> reported;
    QObject::connect(&Hub(), &ui::UISignalsAndSlots::NotifyPointCloudAnchoringState, view_.get(),
                     [&](int xs, float xv, int ys, float yv, int zs, float zv, int as, float av) {
                         // The signal carries four pairs of state and value, for the x, y and z
                         // axes and the angle. They are flattened into eight numbers so that one
                         // comparison covers them.
                         reported = {float(xs), xv, float(ys), yv, float(zs), zv, float(as), av};
                     });
    auto x1 = Make<prim::XAxis3DPrimitive>("x1", "", true);
    x1->axis_value = 1;
    x1->visiable = false;
    auto x2 = Make<prim::XAxis3DPrimitive>("x2", "", true);
    x2->axis_value = 2;
    x2->visiable = true;
    auto angle = Make<prim::ZAngleAxis3DPrimitive>("a", "", true);
    angle->axis_value = 30;
    angle->visiable = true;
    emit Hub().UpdateToolPrimitivs(Batch({x1, x2, angle}));
    // Of the two x axes the later one wins with both its state and its value, 1 and 2 instead of 0
    // and 1. The kinds missing from the batch report 0, 0, and the angle gives 1, 30.
    EXPECT_EQ(reported, (std::vector<float>{1, 2, 0, 0, 0, 0, 1, 30}));
}

TEST_F(View3D, BatchBeforeTheFirstCloudIsDrawnOnceByTheOverlay) {
    auto marker = Make<prim::PointMarker3DPrimitive>("early", "", true);
    // No frame has come yet, so the batch is stored and nothing is drawn. It must not be lost: the
    // overlay draws it once a cloud is there.
    emit Hub().UpdateToolPrimitivs(Batch({marker}));
    EXPECT_FALSE(Scene().contains("early"));
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetShownDataSet() != nullptr; }, 60s));
    // The first overlay frame with a cloud draws the batch.
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] {
            // The stored batch is drawn during a render, so the loop has to ask for one each time
            // round; waiting alone might not bring a frame.
            view_->ReRenderScene();
            return Scene().contains("early");
        },
        30s));
}

TEST_F(View3D, ToolCloudsFollowTheirOwnerAndAreReplacedById) {
    GiveRawFrame();
    emit Hub().NotifyActiveToolRuntimeGuid("A", false);
    auto mine = std::make_shared<PointToolReGenPointCloudDataSet>();
    mine->cloud_id = "c1";
    mine->bind_key = "A";
    mine->offset_x = 1;
    mine->offset_y = 2;
    mine->offset_z = 3;
    pcl::PointXYZRGB p;
    // With the single point at the origin, the centre of the drawn actor is the cloud's offset
    // itself.
    p.x = p.y = p.z = 0;
    mine->AddPoint(p);
    auto others = std::make_shared<PointToolReGenPointCloudDataSet>(*mine);
    others->cloud_id = "c2";
    others->bind_key = "B";
    emit Hub().UpdatePcToolReGenPointPostProcessedInfo({mine, others});
    ASSERT_TRUE(Scene().getCloudActorMap()->count("c1"));
    EXPECT_FALSE(Scene().getCloudActorMap()->count("c2"));
    // Offsets in scene order: x, z, y.
    const double* at = Scene().getCloudActorMap()->at("c1").actor->GetCenter();
    // The sensor offset (1, 2, 3) arrives as (1, 3, 2), the same exchange of y and z as for
    // primitives.
    EXPECT_NEAR(at[0], 1, 1e-6);
    EXPECT_NEAR(at[1], 3, 1e-6);
    EXPECT_NEAR(at[2], 2, 1e-6);
    // The list replaces the one before, and c1 is drawn under the same id, so it is counted once
    // and not twice.
    emit Hub().UpdatePcToolReGenPointPostProcessedInfo({mine});
    EXPECT_EQ(view_->GetDrawnClouds().size(), 1u);
    // A tool switch away and back draws them again from the kept list.
    emit Hub().NotifyActiveToolRuntimeGuid("B", false);
    EXPECT_FALSE(Scene().getCloudActorMap()->count("c1"));
    emit Hub().NotifyActiveToolRuntimeGuid("A", false);
    EXPECT_TRUE(Scene().getCloudActorMap()->count("c1"));
}

TEST_F(View3D, MeasureAreaToleranceAndBrokenAreas) {
    SetArea({-40, 40, 0, 200, -5, 30});
    emit Hub().UpdateScanSetting(QString::fromStdString(Guid::PointCloudMeasureRange_));
    EXPECT_EQ(view_->GetMeasureArea(), (std::array<float, 6>{-40, 40, 0, 200, -5, 30}));
    const double* b = view_->GetCubeAxes()->GetBounds();
    // Scene order: x, height (z), scan (y).
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{-40, 40, -5, 30, 0, 200}));

    vtkCamera* camera = view_->GetRenderer()->GetActiveCamera();
    // The position serves as a mark: as long as x is still 123, nothing has reset the camera. The
    // tests below read it after each change of the area.
    camera->SetPosition(123, 45, 67);
    SetArea({-40, 40 + 1e-7f, 0, 200, -5, 30});
    emit Hub().SensorParamChanged();
    EXPECT_EQ(camera->GetPosition()[0], 123) << "within the float epsilon: no camera reset";
    SetArea({-40, 41, 0, 200, -5, 30});
    emit Hub().SensorParamChanged();
    EXPECT_NE(camera->GetPosition()[0], 123);

    // Reversed pairs are put in order; a NaN or a flat extent keeps the last good area.
    SetArea({41, -40, 0, 200, -5, 30});
    emit Hub().SensorParamChanged();
    EXPECT_EQ(view_->GetMeasureArea(), (std::array<float, 6>{-40, 41, 0, 200, -5, 30}));
    SetArea({-40, std::numeric_limits<float>::quiet_NaN(), 0, 200, -5, 30});
    emit Hub().SensorParamChanged();
    EXPECT_EQ(view_->GetMeasureArea(), (std::array<float, 6>{-40, 41, 0, 200, -5, 30}));
    // A y range from 7 to 7 has no extent to draw axes around, so the whole new area is refused;
    // the valid x maximum of 40 in it is not taken over either.
    SetArea({-40, 40, 7, 7, -5, 30});
    emit Hub().SensorParamChanged();
    EXPECT_EQ(view_->GetMeasureArea(), (std::array<float, 6>{-40, 41, 0, 200, -5, 30}));
}

TEST_F(View3D, SurfaceModeSwitchesAndCameraReset) {
    // No signal follows, so the view still holds the fixture's area. The scale checked below can
    // be right only if the switch fetches the area from the model itself.
    SetArea({-40, 40, 0, 200, -5, 30});
    vtkRenderWindowInteractor* interactor = view_->GetRenderWidget().renderWindow()->GetInteractor();
    auto* gizmo =
        CameraOrientationRepresentation::SafeDownCast(view_->GetOrientationGizmo()->GetRepresentation());
    ASSERT_NE(gizmo, nullptr);
    EXPECT_TRUE(InteractorStyleTrackballPerspectiveCamera::SafeDownCast(interactor->GetInteractorStyle()));
    emit Hub().Switch3DSurface(false);
    // Repeating the mode must not install a second style, because a new one would drop whatever
    // the current style keeps about a running interaction.
    vtkInteractorObserver* first = interactor->GetInteractorStyle();
    emit Hub().Switch3DSurface(false);
    EXPECT_EQ(interactor->GetInteractorStyle(), first) << "switched once";
    vtkCamera* camera = view_->GetRenderer()->GetActiveCamera();
    EXPECT_TRUE(camera->GetParallelProjection());
    // The scale comes from the y maximum of the measure area: 1.2 x 200 = 240.
    EXPECT_DOUBLE_EQ(camera->GetParallelScale(), 1.2 * 200);
    EXPECT_TRUE(InteractorStyleTrackballOrthogonalCamera::SafeDownCast(interactor->GetInteractorStyle()));
    EXPECT_FALSE(gizmo->GetContainerVisibility());
    // A broken y maximum keeps the scale positive.
    SetArea({-40, 40, -300, -200, -5, 30});
    emit Hub().Switch3DSurface(true);
    emit Hub().Switch3DSurface(false);
    EXPECT_GT(camera->GetParallelScale(), 0);
    emit Hub().Switch3DSurface(true);
    EXPECT_FALSE(camera->GetParallelProjection());
    EXPECT_TRUE(InteractorStyleTrackballPerspectiveCamera::SafeDownCast(interactor->GetInteractorStyle()));
    EXPECT_TRUE(gizmo->GetContainerVisibility());

    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(1, 0, 5));
    // Camera and focal point are moved far from the cloud and the axes, so only a real reset can
    // bring the focal point back inside the limits checked below.
    camera->SetPosition(1e4, 1e4, 1e4);
    camera->SetFocalPoint(5e3, 5e3, 5e3);
    emit Hub().ResetPointCloudCameraTransform();
    const double* focal = camera->GetFocalPoint();
    EXPECT_LT(std::abs(focal[0]), 100);
    EXPECT_LT(std::abs(focal[2]), 300);
}

// A grid cloud finer than the screen is drawn by tiles; a zoom that makes
// its cells large on screen draws every point in view, and zooming out again
// goes back to the tiles.
TEST_F(View3D, GridCloudIsDrawnAtTheScreensResolutionAndAZoomRaisesIt) {
    // The 600 x 600 = 360000 cells are more than the window can show side by side when the whole
    // cloud is in view, which forces tiles larger than one cell.
    auto set = std::make_shared<PointCloudDataSet>();
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(600, 600, false), *set));
    set->sequence_number = 1;
    vtkCamera* camera = ShowFromAbove(set);
    const int wide = view_->GetShownTileSide();
    EXPECT_GT(wide, 1);
    EXPECT_LT(view_->GetDrawnCloudPoints(), set->cloud->size() / 2);
    EXPECT_GT(view_->GetDrawnCloudPoints(), 0u);

    // In perspective, Zoom divides the view angle, so the cells appear about eight times larger
    // without the camera moving. The change is noticed before the next render, hence the
    // ReRenderScene after it.
    camera->Zoom(8.0);
    view_->ReRenderScene();
    EXPECT_EQ(view_->GetShownTileSide(), 1);
    EXPECT_GT(view_->GetDrawnCloudPoints(), 0u);

    // The inverse factor restores the view angle, so the tile side must be exactly the one from
    // before. It has to follow from the view alone and not from the zoom history.
    camera->Zoom(1.0 / 8.0);
    view_->ReRenderScene();
    EXPECT_EQ(view_->GetShownTileSide(), wide);

    // A clipping range taken from fewer points than the view shows (the
    // interaction takes it from what is drawn) leaves no part out.
    camera->SetClippingRange(0.01, 0.02);
    view_->ReRenderScene();
    EXPECT_GT(view_->GetDrawnCloudPoints(), set->cloud->size() / 20);
}

// A decimated cloud is drawn without the points a nearer one hides in the
// same pixel: the picture is the one of every decimated point, from above
// and from aslant.
TEST_F(View3D, PointsHiddenByNearerOnesAreNotDrawnAndThePictureStays) {
    auto set = std::make_shared<PointCloudDataSet>();
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(600, 600, false), *set));
    set->sequence_number = 1;
    vtkCamera* camera = ShowFromAbove(set);
    // Hidden points are dropped from a decimated cloud, so the test needs a tile side above 1 to
    // have something to look at.
    ASSERT_GT(view_->GetShownTileSide(), 1);
    for (const double elevation : {0.0, 35.0}) {
        camera->Elevation(elevation);
        camera->OrthogonalizeViewUp();
        view_->GetRenderer()->ResetCameraClippingRange();
        const QImage filtered = Shot();
        // Holds the decimated cloud by shared pointer, since the renders that follow may give the
        // view another one while this one is still compared against.
        const auto decimated = view_->GetDecimatedCloud();
        ASSERT_NE(decimated, nullptr) << elevation;
        // At least a tenth of the points must go, so the filter has to do real work; the next
        // check makes sure it does not remove everything.
        EXPECT_LT(view_->GetDrawnCloudPoints(), decimated->size() * 9 / 10) << elevation;
        EXPECT_GT(view_->GetDrawnCloudPoints(), 0u) << elevation;
        // Every decimated point drawn under the same camera.
        ASSERT_TRUE(Scene().updatePointCloud(decimated, PointCloudColorHandlerRGBField(decimated),
                                             PointCloudVisualWidget::kCloudId));
        const QImage whole = Shot();
        // The camera did not move, so the view must not have filtered again during the second
        // shot. If it had, both pictures would show the same reduced cloud and the comparison
        // would prove nothing.
        ASSERT_EQ(view_->GetDrawnCloudPoints(), decimated->size()) << elevation;
        ASSERT_EQ(filtered.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                // Pixels are compared exactly, without a tolerance: a dropped point must have been
                // covered completely, so the picture may not change in a single pixel.
                differing += filtered.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << elevation;
        // A camera that moves draws the points it hides anew.
        camera->Azimuth(10.0);
        // Which points are hidden depends on the camera, so after the turn the full decimated
        // cloud put in by the test has to be replaced by a newly filtered one.
        view_->ReRenderScene();
        EXPECT_LT(view_->GetDrawnCloudPoints(), decimated->size()) << elevation;
    }
}

// A camera reset after a zoom into a corner of the cloud, which drew only
// that part, fits the whole cloud again.
TEST_F(View3D, ACameraResetFitsTheWholeCloudAfterOnlyPartWasDrawn) {
    auto set = std::make_shared<PointCloudDataSet>();
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(600, 600, false), *set));
    set->sequence_number = 1;
    vtkCamera* camera = ShowFromAbove(set);
    // Axes smaller than the cloud: they do not bring it into view by themselves.
    SetArea({0, 1, 0, 1, 0, 1});
    emit Hub().SensorParamChanged();
    ASSERT_GT(view_->GetWholeViewTileSide(), 1);
    camera->Zoom(8.0);
    double focal[3];
    double position[3];
    camera->GetFocalPoint(focal);
    camera->GetPosition(position);
    // Moves the view to the cloud's corner with the smallest x and z. The same shift is applied to
    // focal point and position, so the direction stays and the camera is moved sideways, not
    // turned.
    const double shift[3] = {set->minimum[0] - focal[0], 0.0, set->minimum[2] - focal[2]};
    camera->SetFocalPoint(focal[0] + shift[0], focal[1], focal[2] + shift[2]);
    camera->SetPosition(position[0] + shift[0], position[1], position[2] + shift[2]);
    view_->ReRenderScene();
    ASSERT_EQ(view_->GetWholeViewTileSide(), 0) << "only the corner in view";

    // At this moment only the corner is drawn. A reset that measured just the drawn points would
    // fit that corner, so the bounds of the whole set have to be included.
    emit Hub().ResetPointCloudCameraTransform();
    EXPECT_GT(view_->GetWholeViewTileSide(), 1) << "the whole cloud in view again";
    const int* size = view_->GetRenderer()->GetSize();
    // The two low bits of corner choose the limits: bit 0 takes the larger x and bit 1 the larger
    // z. Corner 2, for example, is smallest x with largest z. Each of the four must land inside
    // the renderer.
    for (int corner = 0; corner < 4; ++corner) {
        vtkNew<vtkCoordinate> at;
        at->SetCoordinateSystemToWorld();
        at->SetValue(corner & 1 ? set->maximum[0] : set->minimum[0], set->maximum[1],
                     corner & 2 ? set->maximum[2] : set->minimum[2]);
        const double* d = at->GetComputedDoubleDisplayValue(view_->GetRenderer());
        EXPECT_GE(d[0], 0.0) << corner;
        EXPECT_LE(d[0], size[0]) << corner;
        EXPECT_GE(d[1], 0.0) << corner;
        EXPECT_LE(d[1], size[1]) << corner;
    }
}

// Once the view drew a whole cloud in view, the next frames' jobs decimate
// it at that tile side and the view draws their points: the same points its
// own scan of the cells picks.
TEST_F(View3D, AWholeCloudInViewComesDecimatedByTheFramesJob) {
    auto first = std::make_shared<PointCloudDataSet>();
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(600, 600, false), *first));
    EXPECT_EQ(first->whole_view_cloud, nullptr) << "no side asked for: the job decimates nothing";
    first->sequence_number = 1;
    vtkCamera* camera = ShowFromAbove(first);
    // The side chosen while drawing the first set is what the view hands to later jobs. It has to
    // be above 1, or there would be nothing for the job to decimate.
    const int side = view_->GetWholeViewTileSide();
    ASSERT_GT(side, 1);
    ASSERT_EQ(view_->GetShownTileSide(), side);

    // Taken before the raw frame is sent, so the wait ends at a frame that was decoded after the
    // side was known.
    const std::uint64_t before = view_->GetShownFrames();
    emit Hub().UpdatePointCloudRawInfo(testing::GridFrame(600, 600, false));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetShownFrames() > before; }, 60s));
    const auto& shown = *view_->GetShownDataSet();
    EXPECT_EQ(shown.whole_view_tile_side, side);
    ASSERT_NE(shown.whole_view_cloud, nullptr);
    EXPECT_EQ(view_->GetShownTileSide(), side);
    ASSERT_NE(view_->GetDecimatedCloud(), nullptr);
    // The same object, not just equal points: the view must use the cloud the job prepared and not
    // decimate again on the GUI thread.
    EXPECT_EQ(view_->GetDecimatedCloud(), shown.whole_view_cloud);
    // The reference: every cell of every tile scanned, no pyramid.
    const auto scanned = CloudDisplayDecimation::Decimate(
        *shown.grid, *shown.cloud, CloudDisplayDecimation::Select(*shown.grid, side, nullptr, 0.0, 0.0));
    ASSERT_NE(scanned, nullptr);
    // The comparison goes by index, so the job must deliver the same points in the same order as
    // the plain scan. Sizes are checked first so that the loop cannot read past the shorter cloud.
    ASSERT_EQ(scanned->size(), shown.whole_view_cloud->size());
    for (std::size_t i = 0; i < scanned->size(); ++i) {
        ASSERT_EQ(scanned->points[i].x, shown.whole_view_cloud->points[i].x) << i;
        ASSERT_EQ(scanned->points[i].y, shown.whole_view_cloud->points[i].y) << i;
        ASSERT_EQ(scanned->points[i].z, shown.whole_view_cloud->points[i].z) << i;
    }

    // Zoomed in, the view shows part of the cloud: it decimates that part
    // itself and asks the jobs for no whole cloud.
    camera->Zoom(8.0);
    view_->ReRenderScene();
    EXPECT_EQ(view_->GetWholeViewTileSide(), 0);
}

// Tiles serve only a view that draws fewer points than cells.
TEST_F(View3D, AViewThatDrawsEveryCellAsksTheJobsForNoTiles) {
    emit Hub().UpdatePointCloudRawInfo(testing::GridFrame(20, 20, false, 1));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetShownFrames() > 0; }, 60s));
    EXPECT_NE(view_->GetShownDataSet()->tiles, nullptr) << "nothing shown before: the first frame has them";
    // 20 x 20 cells are few enough that each covers more than a pixel, so the view settles on side
    // 1 and later frames need no tiles.
    ASSERT_EQ(view_->GetShownTileSide(), 1);
    const std::uint64_t before = view_->GetShownFrames();
    emit Hub().UpdatePointCloudRawInfo(testing::GridFrame(20, 20, false, 2));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetShownFrames() > before; }, 60s));
    const auto& shown = *view_->GetShownDataSet();
    // The view passes on what it learned from the last frame: the job is told not to build tiles,
    // and so has none. The grid is still there, since picking needs it.
    EXPECT_FALSE(shown.build_tiles);
    EXPECT_EQ(shown.tiles, nullptr);
    ASSERT_NE(shown.grid, nullptr);
    EXPECT_EQ(view_->GetDrawnCloudPoints(), shown.cloud->size());
}

TEST_F(View3D, PickMarksThePointAndAMissRemovesIt) {
    emit Hub().PointCloudPickNotify(true, 1, 2, 3);
    EXPECT_TRUE(view_->GetPickHit());
    EXPECT_EQ(view_->GetPick(), (std::array<double, 3>{1, 2, 3}));
    ASSERT_TRUE(Scene().getShapeActorMap()->count(PointCloudVisualWidget::kPickerId));
    vtkProp* marker = Scene().getShapeActorMap()->at(PointCloudVisualWidget::kPickerId);
    // The marker sits exactly at the picked point. If it could be picked, the next hover would hit
    // the marker instead of the cloud beneath it.
    EXPECT_FALSE(marker->GetPickable());
    emit Hub().PointCloudPickNotify(false, 0, 0, 0);
    EXPECT_FALSE(view_->GetPickHit());
    EXPECT_FALSE(Scene().contains(PointCloudVisualWidget::kPickerId));
    // The next frame clears the read-out.
    emit Hub().PointCloudPickNotify(true, 1, 2, 3);
    // The pick belonged to the replaced cloud, so showing a new set clears both the flag and the
    // marker; neither may point at a height that is no longer there.
    emit Hub().UpdatePointPostProcessedInfo(GridDataSet(1, 0, 5));
    EXPECT_FALSE(view_->GetPickHit());
    EXPECT_FALSE(Scene().contains(PointCloudVisualWidget::kPickerId));
}

// A wheel step under a still cursor moves the camera: the marker and the
// read-out go to the point now under the cursor.
TEST_F(View3D, AZoomUnderAStillCursorMovesThePickToThePointNowUnderIt) {
    ShowPlate(60);
    ASSERT_FALSE(HasFatalFailure());
    // Off the view's centre, on the plate, so that a zoom brings another point under the cursor.
    const QPoint at = Project(6, 4, 6);
    // A move without a pressed button is a plain hover, which makes the interactor style pick. No
    // click is involved.
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view_->GetRenderWidget(), &move);
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetPickHit(); }, 10s));
    const auto before = view_->GetPick();
    // Three wheel steps of 120 units, Qt's size of one step. The cursor position is the same as in
    // the move above, so a change of pick can come only from the camera.
    QWheelEvent wheel(at, view_->GetRenderWidget().mapToGlobal(at), QPoint(), QPoint(0, 120 * 3),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view_->GetRenderWidget(), &wheel);
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] {
            const auto now = view_->GetPick();
            // Compares the sensor's x and y and leaves the height out, since both points may lie
            // on the flat plate. More than 1 mm is asked for, the width of a cell, so the pick
            // must have changed cells.
            return std::hypot(now[0] - before[0], now[1] - before[1]) > 1.0;
        },
        10s))
        << "the pick stayed at " << before[0] << ", " << before[1];
    ASSERT_TRUE(view_->GetPickHit());
    const auto after = view_->GetPick();
    // The marker is the new point's, at its exchanged scene position.
    ASSERT_TRUE(Scene().getShapeActorMap()->count(PointCloudVisualWidget::kPickerId));
    auto* marker = vtkActor::SafeDownCast(Scene().getShapeActorMap()->at(PointCloudVisualWidget::kPickerId));
    ASSERT_NE(marker, nullptr);
    const double* bounds = marker->GetBounds();
    // The centre of the marker's bounds is its position. The second scene axis is compared with
    // element 2 of the pick and the third with element 1, because the pick is in sensor order.
    EXPECT_NEAR(0.5 * (bounds[0] + bounds[1]), after[0], 1e-3);
    EXPECT_NEAR(0.5 * (bounds[2] + bounds[3]), after[2], 1e-3);
    EXPECT_NEAR(0.5 * (bounds[4] + bounds[5]), after[1], 1e-3);
}

TEST_F(View3D, EachOverlayFrameBeginsTheGizmoLayerFirstUnderTheDataWindow) {
    emit Hub().PointCloudPickNotify(true, 1, 2, 3);
    const std::uint64_t before = view_->GetOverlayFrames();
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] {
            view_->ReRenderScene();
            // Two more overlay frames are asked for, so at least one was begun and ended
            // completely after the pick was set.
            return view_->GetOverlayFrames() > before + 1;
        },
        30s));
    const GizmoDrawLayer& layer = view_->GetGizmoLayer();
    ASSERT_NE(layer.GetImGuiContext(), nullptr);
    // ImGui calls act on the current context. The gizmo layer must hold the very same one, or its
    // drawing would land in another set of windows.
    EXPECT_EQ(layer.GetImGuiContext(), ImGui::GetCurrentContext());
    EXPECT_GT(ImGui::GetIO().Fonts->Fonts.Size, 0) << "the context is given after the fonts";
    ImGuiWindow* gizmo = ImGui::FindWindowByName(GizmoDrawLayer::kWindowName);
    ImGuiWindow* data = ImGui::FindWindowByName("Data");
    ASSERT_NE(gizmo, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(gizmo->DrawList, layer.GetDrawList());
    EXPECT_EQ(gizmo->Pos.x, 0.0f);
    EXPECT_EQ(gizmo->Pos.y, 0.0f);
    // The layer covers the whole display from (0, 0), so the gizmo's pixel coordinates can be used
    // in it without an offset or clipping at a smaller window.
    EXPECT_EQ(gizmo->Size.x, ImGui::GetIO().DisplaySize.x);
    EXPECT_EQ(gizmo->Size.y, ImGui::GetIO().DisplaySize.y);
    EXPECT_GT(gizmo->Size.x, 0.0f);
    // A window this large would otherwise take the mouse from the whole view; without inputs it is
    // just a surface to draw on.
    EXPECT_NE(gizmo->Flags & ImGuiWindowFlags_NoInputs, 0);
    EXPECT_EQ(gizmo->LastFrameActive, data->LastFrameActive) << "begun in the same frame";
    // The layer is begun before the read-out in the frame. Together with the check of the window
    // order below, this keeps the gizmo's drawing beneath the data window's text.
    EXPECT_LT(gizmo->BeginOrderWithinContext, data->BeginOrderWithinContext);
    // Back to front: the layer lies under the read-out's window.
    const ImVector<ImGuiWindow*>& order = GImGui->Windows;
    EXPECT_LT(order.index_from_ptr(std::find(order.begin(), order.end(), gizmo)),
              order.index_from_ptr(std::find(order.begin(), order.end(), data)));
}

TEST_F(View3D, FixedAngleIndicatorTurnsDegreesIntoRadians) {
    GiveRawFrame();
    emit Hub().NotifyActiveToolRuntimeGuid("A", false);
    auto indicator = Make<prim::FixedAngleIndicatorPrimitive>("fa", "A");
    // The value is in degrees. Used as radians by mistake, 90 would give a direction of about
    // (-0.45, 0.89), and the line would pass some 17 pixels left of the spot tested 35 pixels
    // below the centre.
    indicator->z_angle_value = 90;
    emit Hub().UpdateToolPrimitivs(Batch({indicator}));
    const QImage image = Shot();
    // 90 degrees point straight down from (170, 70) in the overlay.
    EXPECT_TRUE(Near(image, QPoint(170, 105), 2, QColor(255, 0, 0), 60));
    EXPECT_TRUE(Near(image, QPoint(220, 70), 3, QColor(255, 0, 255), 60)) << "the circle";
}

TEST(MeasureRangeFile, EntriesNeedFiniteOrderedNumbers) {
    const auto table = ParseMeasureRange(R"({"sensor": {"QV3": {"min": -20, "max": 30},
        "QV5": {"min": 5, "max": 5}, "QV6": {"min": 9, "max": 1}, "QV7": {"max": 3}, "QV8": [1, 2]}})");
    // Of the five entries only QV3 holds an ordered pair. QV5 has no extent, QV6 is reversed, QV7
    // lacks its minimum and QV8 is no object. A bad entry is left out and does not cost the good
    // one.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at("QV3"), std::make_pair(-20.0f, 30.0f));
    EXPECT_TRUE(ParseMeasureRange("{\"sensor\": 3}").empty());
    EXPECT_TRUE(ParseMeasureRange("not json").empty());
    // The key is the part of the serial number before the first dash; a serial without a dash is
    // its own key.
    EXPECT_EQ(MeasureRangeKey("QV3-0042-7"), "QV3");
    EXPECT_EQ(MeasureRangeKey("QV30042"), "QV30042");
}

TEST_F(View3D, MeasureRangeFileSetsTheDepthRangeForTheSensorsSeries) {
    QTemporaryDir folder;
    const QString file = folder.filePath("MeasureRange.json");
    std::ofstream(file.toStdString()) << R"({"sensor": {"QV3": {"min": -20, "max": 30}}})";
    view_->LoadMeasureRange(file, "QV9-1");
    EXPECT_EQ(view_->GetMeasureRangeTable().size(), 1u);
    // The depth range is static and outlives this view, so its value is kept here and written back
    // through the same file at the end.
    const auto before = PointCloudVisualWidget::GetDepthRange();
    view_->LoadMeasureRange(file, "QV3-0042");
    EXPECT_EQ(PointCloudVisualWidget::GetDepthRange(), (std::array<float, 2>{-20, 30}));
    // A missing file empties the table but must not touch the range: exports go on with the last
    // one that was valid.
    view_->LoadMeasureRange(folder.filePath("missing.json"), "QV3-0042");
    EXPECT_TRUE(view_->GetMeasureRangeTable().empty());
    EXPECT_EQ(PointCloudVisualWidget::GetDepthRange(), (std::array<float, 2>{-20, 30}));
    // Leave the program-wide range as it was.
    std::ofstream(file.toStdString())
        << R"({"sensor": {"QV3": {"min": )" << before[0] << R"(, "max": )" << before[1] << "}}}";
    view_->LoadMeasureRange(file, "QV3-0042");
}

TEST(SaveTargetRule, KindFollowsTheChosenFilter) {
    struct Case {
        QString path;
        QString filter;
        std::string extension;
        QString expectedPath;
        std::string kind;
    };
    // The kind is the extension followed by the filter's suffix, whatever suffix was typed:
    // scan.ply under the STL filter keeps its path but has the kind .stl. A typed suffix stays in
    // its own spelling. The dot in the folder a.b is no suffix, so img there still gets .bmp.
    const Case cases[] = {
        {"/d/scan.PLY", "PLY(*.ply)", "", "/d/scan.PLY", ".ply"},
        {"/d/scan", "PCD(*.pcd)", "", "/d/scan.pcd", ".pcd"},
        {"/d/scan.ply", "STL(*.stl)", "", "/d/scan.ply", ".stl"},
        {"/d/x.tiff", "TIFF(*.tiff-32)", "depth", "/d/x.tiff", "depth.tiff-32"},
        {"/d/a.b/img", "BMP(*.bmp)", "brightness", "/d/a.b/img.bmp", "brightness.bmp"},
        {"/d/img.TIFF", "TIFF(*.tiff)", "brightness", "/d/img.TIFF", "brightness.tiff"},
    };
    for (const Case& c : cases) {
        const SaveTarget t = ResolveSaveTarget({c.path, c.filter}, c.extension);
        EXPECT_EQ(t.path, c.expectedPath) << c.path.toStdString();
        EXPECT_EQ(t.kind, c.kind) << c.path.toStdString();
    }
}

// Runs the save slots without real windows: dialog, exporter and overwrite question are replaced
// by hooks that record what they were asked and answer from the fields below. Home is a temporary
// folder, so the remembered folder starts empty and the user's own settings stay untouched.
class SaveDialogs : public View3D {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        old_home_ = home != nullptr ? home : "";
        ASSERT_TRUE(home_.isValid());
        // Has to come before View3D::SetUp, because from there on the view and its settings may
        // look up the home folder.
        setenv("HOME", home_.path().toLocal8Bit().constData(), 1);
        View3D::SetUp();
        PointCloudVisualWidget::SetSaveDialog(
            [this](QWidget*, const QString& caption, const QString& proposed, const QString& filter) {
                asked_.push_back({caption, proposed, filter});
                return answer_;
            });
        // Names its files as the page's exporter does and, like it, leaves
        // none of them when it fails.
        PointCloudVisualWidget::SetExporter(
            {[this](const std::string& path, const std::shared_ptr<std::string>& frame,
                    const std::string& kind, std::string* error) {
                 {
                     // Planning runs on a worker while the test reads the list on the GUI thread,
                     // hence the lock. An entry means an export was planned, not that it was
                     // written.
                     std::lock_guard<std::mutex> lock(mutex_);
                     exports_.push_back({path, kind});
                 }
                 // The real planner supplies the names, so the tests see the file names an export
                 // would use; the writing below is replaced.
                 PointCloudExportPlan plan = PlanPointCloudExport(path, frame, kind);
                 *error = plan.problem;
                 return plan.names;
             },
             [this](const std::string& path, const std::shared_ptr<std::string>& frame,
                    const std::string& kind, const PointCloudVisualWidget::ExportControl& control,
                    std::string* error) {
                 // Two reports are made whatever the frame holds, so the progress texts in the
                 // tests do not depend on the number of clouds. The hook may be empty and is
                 // checked first.
                 if (control.progress) {
                     control.progress(1, 2);
                     control.progress(2, 2);
                 }
                 // Fails before the first file is created, which keeps the exporter's promise that
                 // a failure leaves none of its files.
                 if (fail_) {
                     *error = "disk full";
                     return false;
                 }
                 // Plans again from the same arguments and writes one word into each file. Tests
                 // read the word back to tell a replaced file from the one they put there
                 // themselves.
                 for (const std::string& name : PlanPointCloudExport(path, frame, kind).names) {
                     std::ofstream(name) << "exported";
                 }
                 return true;
             }});
        PointCloudVisualWidget::SetOverwriteQuestion([this](QWidget*, const QStringList& existing) {
            overwrite_asked_.push_back(existing);
            return overwrite_;
        });
        // Set on the view itself and not as a static hook, so it has to wait until View3D::SetUp
        // has created the view.
        view_->SetExportFinished([this](bool ok, QString text) { finished_.push_back({ok, text}); });
    }
    void TearDown() override {
        // The view goes while home still points to the temporary folder, so a late look at the
        // settings cannot reach the user's own; the variable is restored afterwards.
        View3D::TearDown();
        setenv("HOME", old_home_.c_str(), 1);
    }
    QString Settings() const { return home_.filePath("Dravel/Settings.ini"); }
    // Opens the settings file anew for each call, so it reads what the view stored there. A key
    // that is not there gives an empty string.
    QString LastFilePath() const {
        return QSettings(Settings(), QSettings::IniFormat).value("LastFilePath").toString();
    }

    struct Asked {
        QString caption, proposed, filter;
    };
    QTemporaryDir home_;
    QTemporaryDir out_;
    std::string old_home_;
    // What the dialog hook returns. An empty path stands for a cancelled dialog.
    SaveAnswer answer_;
    std::vector<Asked> asked_;
    std::mutex mutex_;
    // Path and kind of each export planned through the fixture's exporter; guarded by mutex_,
    // since workers write to it.
    std::vector<std::pair<std::string, std::string>> exports_;
    std::vector<std::pair<bool, QString>> finished_;
    // One list of existing files for each time the question was put. An unchanged size shows that
    // nothing was asked.
    std::vector<QStringList> overwrite_asked_;
    bool overwrite_ = true;
    bool fail_ = false;
};

TEST_F(SaveDialogs, EachSlotOffersItsKindsAndRemembersTheFolder) {
    // With no stored frame there is nothing to export, so the user must not even see a dialog.
    emit Hub().SaveCurrentFrameData();
    EXPECT_TRUE(asked_.empty()) << "no frame yet";
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));

    answer_ = {};
    emit Hub().SaveCurrentFrameData();
    ASSERT_EQ(asked_.size(), 1u);
    // No remembered folder yet: the empty folder, so the name is proposed in
    // the root, whatever folders the user's home holds.
    EXPECT_TRUE(asked_[0].proposed.startsWith("/pc_")) << asked_[0].proposed.toStdString();
    // The time in the proposed name has a fixed number of digits, so its length can be checked
    // against a sample although its value changes from run to run.
    EXPECT_EQ(asked_[0].proposed.size(), QString("/pc_2026_12_31_19_51_55_123_").size());
    ASSERT_TRUE(QDir(home_.path()).mkpath("Documents"));
    emit Hub().SaveCurrentFrameData();
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_TRUE(asked_[1].proposed.startsWith("/pc_")) << asked_[1].proposed.toStdString();
    EXPECT_TRUE(asked_[0].proposed.endsWith("_"));
    EXPECT_EQ(asked_[0].filter, "PLY(*.ply);;PCD(*.pcd);;STL(*.stl);;TIFF(*.tiff)");
    // A cancelled dialog must not be remembered as a folder, or the next proposal would start from
    // a choice the user did not make.
    EXPECT_TRUE(LastFilePath().isEmpty()) << "cancelled";

    std::vector<error::ErrorObject> logged;
    QObject::connect(&Hub(), &ui::UISignalsAndSlots::ShowLogMessage, view_.get(),
                     [&](const error::ErrorObject& message) { logged.push_back(message); });
    answer_ = {out_.filePath("scan.PLY"), "PLY(*.ply)"};
    emit Hub().SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished_.size() == 1; }, 30s));
    EXPECT_TRUE(finished_[0].first) << finished_[0].second.toStdString();
    EXPECT_EQ(finished_[0].second, "Finished.");
    EXPECT_EQ(LastFilePath(), out_.path());
    // A success is said in the log, with the files written.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].GetLevel(), 2);
    EXPECT_TRUE(logged[0].GetText().startsWith("Point cloud exported: "))
        << logged[0].GetText().toStdString();
    for (const QString& file : QDir(out_.path()).entryList(QDir::Files)) {
        EXPECT_TRUE(logged[0].GetText().contains(out_.filePath(file))) << file.toStdString();
    }
    // Without this check the loop above would also pass for a folder in which nothing was written.
    EXPECT_FALSE(QDir(out_.path()).entryList(QDir::Files).isEmpty());

    answer_ = {out_.filePath("x.tiff-32"), "TIFF(*.tiff-32)"};
    emit Hub().SaveCurrentDepthImage();
    // The next dialog starts in the folder of the last save.
    EXPECT_TRUE(asked_.back().proposed.startsWith(out_.path() + "/pc_"))
        << asked_.back().proposed.toStdString();
    EXPECT_TRUE(asked_.back().proposed.endsWith("_depth"));
    answer_ = {out_.filePath("b"), "TIFF(*.tiff)"};
    emit Hub().SaveCurrentBrightnessImage();
    EXPECT_EQ(asked_.back().filter, "BMP(*.bmp);;TIFF(*.tiff)");
    // The depth and brightness exports were started without waiting in between, so the count goes
    // from 1 to 3 once both have ended.
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished_.size() == 3; }, 30s));
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(exports_.size(), 3u);
    EXPECT_EQ(exports_[0].second, ".ply");
    // The two images save side by side: either may finish first.
    std::sort(exports_.begin() + 1, exports_.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(exports_[1],
              std::make_pair(out_.filePath("b.tiff").toStdString(), std::string("brightness.tiff")));
    EXPECT_EQ(exports_[2].second, "depth.tiff-32");
}

TEST_F(SaveDialogs, WithoutUniformSpacingOnlyPlyAndPcd) {
    auto spacing = scan::ScanParameterManager::CreateModelByGuid(Guid::ScanUniformSpacingGuid_);
    ASSERT_TRUE(spacing);
    // The model has to exist and be switched off to shorten the filter. In the test before this
    // one no such model is registered, and all four kinds are offered.
    std::dynamic_pointer_cast<scan::ScanUniformSpacingParameterModel>(spacing)->enable = false;
    scan::ScanParameterManager::Instance().job_models[Guid::ScanUniformSpacingGuid_] = spacing;
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    emit Hub().SaveCurrentFrameData();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].filter, "PLY(*.ply);;PCD(*.pcd)");
}

// The file the user named is not one the export writes: a failure leaves it
// as it was and says why at the view.
TEST_F(SaveDialogs, AFailedExportSaysSoAtTheViewAndLeavesTheUsersFile) {
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    std::vector<QString> progress;
    // AsyncTaskProgress is overloaded, so the signature is named with qOverload. Only the final
    // report, with done set, is kept here.
    QObject::connect(&Hub(), qOverload<bool, QString>(&ui::UISignalsAndSlots::AsyncTaskProgress), view_.get(),
                     [&](bool done, QString text) {
                         if (done) {
                             progress.push_back(text);
                         }
                     });
    // The typed name already exists, but the export writes scan-Top.pcd. The file with the typed
    // name must survive, and no question about it may come.
    std::ofstream(out_.filePath("scan.pcd").toStdString()) << "mine";
    std::vector<error::ErrorObject> logged;
    QObject::connect(&Hub(), &ui::UISignalsAndSlots::ShowLogMessage, view_.get(),
                     [&](const error::ErrorObject& message) { logged.push_back(message); });
    fail_ = true;
    answer_ = {out_.filePath("scan.pcd"), "PCD(*.pcd)"};
    emit Hub().SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished_.size() == 1; }, 30s));
    EXPECT_FALSE(finished_[0].first);
    EXPECT_TRUE(finished_[0].second.contains("disk full")) << finished_[0].second.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out_.filePath("scan.pcd")));
    // The user's file is the only one left in the folder, so the failed export has left nothing
    // behind.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files), QStringList{"scan.pcd"});
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return !progress.empty(); }, 30s));
    EXPECT_NE(progress.back(), "Finished.");
    auto* notice = qobject_cast<QMessageBox*>(view_->GetExportProblemNotice());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains("disk full")) << notice->text().toStdString();
    EXPECT_TRUE(overwrite_asked_.empty()) << "scan-Top.pcd does not exist";
    ASSERT_EQ(logged.size(), 1u) << "the failure is logged too";
    EXPECT_EQ(logged[0].GetLevel(), 3);
    EXPECT_TRUE(logged[0].GetText().contains("disk full")) << logged[0].GetText().toStdString();
    Quorvane::testing::SaveScreenshot(view_.get(), "export_failed_notice");
    // The notice does not block the test and stays open until it is closed, so the test closes it
    // before the view goes.
    notice->close();
}

// The question names the files the export writes, not the one typed.
TEST_F(SaveDialogs, TheOverwriteQuestionNamesTheFilesTheExportWrites) {
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    std::ofstream(out_.filePath("keep.ply").toStdString()) << "mine";
    // This is the name the export really writes for keep.ply, so it is the file the question must
    // list. The typed keep.ply exists as well and must not be listed.
    std::ofstream(out_.filePath("keep-Top.ply").toStdString()) << "earlier";
    answer_ = {out_.filePath("keep.ply"), "PLY(*.ply)"};
    overwrite_ = false;
    emit Hub().SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished_.size() == 1; }, 30s));
    ASSERT_EQ(overwrite_asked_.size(), 1u);
    EXPECT_EQ(overwrite_asked_[0], QStringList{out_.filePath("keep-Top.ply")});
    // A refusal ends the export as not successful, so the finished callback still runs, but no
    // notice appears because the user decided it.
    EXPECT_FALSE(finished_[0].first);
    EXPECT_EQ(view_->GetExportProblemNotice(), nullptr) << "the user said no: nothing failed";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(exports_.size(), 1u) << "planned only: nothing is written without a yes";
    }
    overwrite_ = true;
    emit Hub().SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished_.size() == 2; }, 30s));
    EXPECT_TRUE(finished_[1].first) << finished_[1].second.toStdString();
    std::ifstream top(out_.filePath("keep-Top.ply").toStdString());
    std::string word;
    top >> word;
    // After the yes the planned file holds the exporter's word instead of its old content, while
    // keep.ply read below still holds the user's.
    EXPECT_EQ(word, "exported");
    std::ifstream mine(out_.filePath("keep.ply").toStdString());
    mine >> word;
    EXPECT_EQ(word, "mine");
    // No file of the export exists: nothing to ask.
    answer_ = {out_.filePath("fresh.ply"), "PLY(*.ply)"};
    emit Hub().SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished_.size() == 3; }, 30s));
    // Still two questions from the two saves before: the third export found none of its files and
    // went straight on.
    EXPECT_EQ(overwrite_asked_.size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(out_.filePath("fresh-Top.ply")));
}

TEST_F(SaveDialogs, ACancelledExportLeavesTheUsersFile) {
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    // The promise holds the exporter in the middle of its work, so the cancel is certain to fall
    // while the export runs and not before or after it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Set by the worker and read by the GUI thread, hence atomic; the same goes for sawCancel.
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    PointCloudVisualWidget::SetExporter(
        {[](const std::string& path, const std::shared_ptr<std::string>& frame, const std::string& kind,
            std::string*) { return PlanPointCloudExport(path, frame, kind).names; },
         [&, released](const std::string&, const std::shared_ptr<std::string>&, const std::string&,
                       const PointCloudVisualWidget::ExportControl& control, std::string* error) {
             // Tells the test that writing has begun. Cancelling earlier would test a different
             // case, an export stopped before its exporter was called.
             started = true;
             released.wait();
             // The exporter itself sees the cancel (the real one stops between clouds).
             sawCancel = control.cancel != nullptr && control.cancel->load();
             *error = "cancelled";
             return !sawCancel;
         }});
    std::ofstream(out_.filePath("scan.ply").toStdString()) << "mine";
    answer_ = {out_.filePath("scan.ply"), "PLY(*.ply)"};
    emit Hub().SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return started.load(); }, 30s));
    // The cancel comes before the release. The other way round, the exporter could look at the
    // flag before it is set and end as a success.
    view_->CancelExport();
    release.set_value();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished_.size() == 1; }, 30s));
    EXPECT_FALSE(finished_[0].first);
    EXPECT_TRUE(finished_[0].second.contains("cancelled")) << finished_[0].second.toStdString();
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files), QStringList{"scan.ply"});
    EXPECT_TRUE(sawCancel);
    // A cancel ends like a failure for the finished callback, with false and a text, but differs
    // at the view: no notice is shown.
    EXPECT_EQ(view_->GetExportProblemNotice(), nullptr) << "the user's own cancel needs no notice";
}

TEST_F(SaveDialogs, TheExportersProgressPerCloudComesBeforeTheEnd) {
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    std::vector<std::pair<bool, QString>> progress;
    QObject::connect(&Hub(), qOverload<bool, QString>(&ui::UISignalsAndSlots::AsyncTaskProgress), view_.get(),
                     [&](bool done, QString text) {
                         progress.push_back({done, text});
                     });
    answer_ = {out_.filePath("scan.ply"), "PLY(*.ply)"};
    emit Hub().SaveCurrentFrameData();
    // Waits for a report with done set, so the comparison below sees the full sequence and not a
    // part of it.
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return !progress.empty() && progress.back().first; }, 30s));
    const std::vector<std::pair<bool, QString>> expected = {{false, "Begin export point cloud data."},
                                                            {false, "Exported 1 of 2 clouds."},
                                                            {false, "Exported 2 of 2 clouds."},
                                                            {true, "Finished."}};
    // The whole list is compared, so both the texts and their order count: the reports sent from
    // the worker must reach the hub in sequence and before the final one.
    EXPECT_EQ(progress, expected);
}

}  // namespace
}  // namespace Quorvane::visual

namespace Quorvane::visual {
namespace {

// The overlay loads its fonts at its first frame: the folder is set before the view exists.
class View3DWithFonts : public View3D {
protected:
    void SetUp() override {
        previous_ = QDir::currentPath();
        // The overlay looks for its font folder relative to the current directory, so that
        // directory is changed first. It belongs to the whole process, which is why TearDown puts
        // the old one back after the view is gone.
        QDir::setCurrent(QUORVANE_FONT_PARENT_DIR);
        View3D::SetUp();
    }
    void TearDown() override {
        View3D::TearDown();
        QDir::setCurrent(previous_);
    }
    QString previous_;
};

TEST_F(View3DWithFonts, ScreenshotOfCloudLegendAxesGizmoPrimitivesAndPickTooltip) {
    emit Hub().NotifyActiveToolRuntimeGuid("A", false);
    SetArea({-20, 20, -20, 20, 0, 10});
    emit Hub().SensorParamChanged();
    emit Hub().UpdatePointCloudRawInfo(SquarePlateFrame(1, 4));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetShownDataSet() != nullptr; }, 60s));
    auto line = Make<prim::Line3DPrimitive>("line", "A");
    // Primitives are given in sensor coordinates, so the 4 is the height of the plate's top, and
    // the line lies along the plate's edge at y = -10.
    line->start_point = {-10, -10, 4};
    line->end_point = {10, -10, 4};
    line->end_arrow_visible = true;
    line->show_distance = true;
    line->color = {1, 1, 0, 1};
    auto cube = Make<prim::Cube3DPrimitive>("cube", "A");
    cube->base_point = {0, 0, 2};
    cube->cube_size = {20, 20, 4};
    cube->color = {0, 1, 1, 1};
    auto text = Make<prim::Text3DPrimitive>("text", "A");
    text->text = "plate";
    text->position = {-10, 12, 6};
    auto label = Make<prim::FloatValueTextWithChecked3D>("value", "A");
    label->float_value = 4.0;
    label->text_center_position = {10, 10, 4};
    emit Hub().UpdateToolPrimitivs(Batch({line, cube, text, label}));
    vtkCamera* camera = view_->GetRenderer()->GetActiveCamera();
    // Raised by 40 degrees so that height is visible in the picture; the reset after it fits the
    // cloud and the axes again.
    camera->Elevation(40);
    camera->OrthogonalizeViewUp();
    view_->GetVisualizer().resetCamera();
    view_->ReRenderScene();
    Pump(200ms);
    // Hover over the plate's centre: the style picks and the tooltip shows.
    const QPoint at = Project(0, 4, 0);
    // The sensor point (0, 0, 4) on the plate's top is (0, 4, 0) in the scene, which is what was
    // projected above for this hover.
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view_->GetRenderWidget(), &move);
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetPickHit(); }, 10s));
    const auto pick = view_->GetPick();
    // The pick is reported in sensor order, so the height is element 2. The margin of 1.5 in x and
    // y allows for the nearest point being one 1 mm cell away from the exact spot.
    EXPECT_NEAR(pick[2], 4.0, 0.5) << "sensor height";
    EXPECT_NEAR(pick[0], 0.0, 1.5);
    EXPECT_NEAR(pick[1], 0.0, 1.5);
    // Rendered twice with time in between, since the overlay places the tooltip from mouse
    // positions of earlier moves and may need a further frame to show it.
    view_->ReRenderScene();
    Pump(300ms);
    view_->ReRenderScene();
    Pump(200ms);
    const QString path = Quorvane::testing::SaveScreenshot(view_.get(), "point_cloud_view_3d");
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_NE(view_->GetColorLegend(), nullptr);
    EXPECT_TRUE(Scene().contains("cube"));
}

// The read-out belongs to the point under the mouse: once the mouse has left
// the view, no tooltip or marker stays behind.
TEST_F(View3DWithFonts, TheTooltipAndMarkerStayWhenTheMouseLeavesTheView) {
    ShowPlate(40);
    // ShowPlate uses fatal assertions, which do not end this test by themselves; going on without
    // a cloud would make the hover below meaningless.
    ASSERT_FALSE(HasFatalFailure());
    const QPoint at = Project(0, 4, 0);
    // Twice: the overlay places its tooltip at the move before the last.
    for (int i = 0; i < 2; ++i) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view_->GetRenderWidget(), &move);
    }
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return view_->GetPickHit(); }, 10s));
    ASSERT_TRUE(Scene().contains(PointCloudVisualWidget::kPickerId));
    // The first shot lets the overlay take in the pick; the picture to be judged is taken from the
    // second.
    Shot();
    const QImage shown = Shot();
    Quorvane::testing::SaveScreenshot(view_.get(), "point_cloud_view_3d_mouse_over");
    // ImGui's tooltip: a dark box with light text, below and right of the
    // mouse.
    const QRect box(at + QPoint(8, 8), QSize(60, 50));
    // Counts dark and light pixels in the 60 x 50 = 3000 pixels where the tooltip is expected.
    // Grey below 30 counts as the box and above 200 as the text; values in between count as
    // neither, so smoothed edges do not matter. Pixels outside the image are skipped.
    const auto tooltipPixels = [&](const QImage& image) {
        int dark = 0;
        int light = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (!image.rect().contains(x, y)) {
                    continue;
                }
                const int grey = qGray(image.pixel(x, y));
                dark += grey < 30;
                light += grey > 200;
            }
        }
        return std::make_pair(dark, light);
    };
    const auto before = tooltipPixels(shown);
    // Both counts are needed: dark pixels alone could be the black background, and light ones
    // alone a bright part of the cloud.
    EXPECT_GT(before.first, 500) << "the tooltip's box";
    EXPECT_GT(before.second, 20) << "the tooltip's text";

    // Leaving the view is no pick: marker and read-out stay until the next one.
    QEvent leave(QEvent::Leave);
    // The leave event is sent directly, with no mouse move before it, so a change of the read-out
    // could come only from how the view handles leaving.
    QCoreApplication::sendEvent(&view_->GetRenderWidget(), &leave);
    EXPECT_TRUE(view_->GetPickHit());
    EXPECT_TRUE(Scene().contains(PointCloudVisualWidget::kPickerId));
    Shot();
    const QImage left = Shot();
    Quorvane::testing::SaveScreenshot(view_.get(), "point_cloud_view_3d_mouse_left");
    // The same rectangle is measured again with the same limits. Camera and cloud have not changed
    // since the first picture, so the two counts can be held to the same numbers.
    const auto after = tooltipPixels(left);
    EXPECT_GT(after.first, 500) << "the tooltip stays once the mouse left";
    EXPECT_GT(after.second, 20) << "its text stays too";
}

}  // namespace
}  // namespace Quorvane::visual
