// The surface-mode page against the real backend on a calibrated simulated
// head that sees two plates, in a private network namespace: the backend's
// point-cloud messages reach the page through the point-cloud command, the
// jobs turn them into the shown cloud at the plates' heights, and the panels
// follow the frame-period and frame records; a save writes the frame shown.

#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"

#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundReferenceInfo.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/PlayJobCommands.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/runtime/TaskFlowManager.h"
#include "shell/FrontendResources.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <pcl/io/ply_io.h>
#include <pcl/point_types.h>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>

#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkScalarsToColors.h>
#include <QProgressBar>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace Quorvane::command {
namespace {

using namespace std::chrono_literals;
using namespace CommandObjectType;

const std::string kSurfaceScanModeGuid = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
// Key under which the play-state model is found in global_models once the backend has answered.
const std::string kSurfacePlayStateGuid = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
// Position, within the play-state model's group, of the child that SetLivePlay sets to 1.
constexpr int kSurfaceRunStateChild = 8;

// How far a reconstructed height may stand from the scene's (the profiles' tolerance, and the 16-bit step).
constexpr double kSurfaceHeightTolerance = 0.35;

// Brings up the simulated backend, the command logic, the task flow and then the page, and takes
// them down in the opposite order, so the page is gone before the services it works with.
class SurfacePageWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InitFrontendResources();
        // A failed ASSERT ends SetUp and skips the test body, but TearDown still runs. It
        // therefore has to cope with a page or a task flow that was never started.
        const auto desc = testing::PrepareFamiliesForVek(vek_, device_id_, scope_);
        ASSERT_TRUE(desc) << vek_.Log();
        CommandModels::SetCurrentJobLoaded(true);
        ASSERT_TRUE(testing::StartLogicWithVek(desc)) << vek_.Log();
        TaskFlowManager::StartUp();
        page_ = std::make_unique<ui::PointCloundRenderVisualViewWarp>();
        page_->resize(1200, 800);
        page_->show();
    }
    void TearDown() override {
        // The dialog replacement is set on the class and refers to a folder local to the test, so
        // it is taken back here.
        visual::PointCloudVisualWidget::SetSaveDialog({});
        page_.reset();
        if (TaskFlowManager::IsStartedUp() && !TaskFlowManager::IsDestroyed()) {
            TaskFlowManager::ShutDown();
        }
        testing::StopLogicWithVek();
        CommandModels::SetCurrentJobLoaded(false);
        scope_.reset();
    }

    bool Run(const std::shared_ptr<VekCommand>& command) { return testing::RunRouted(command); }
    bool Until(const std::function<bool()>& condition) { return testing::UntilRouted(condition); }
    // Gives null when the GUID belongs to a command of another type; the callers use the result
    // without a test, so GUID and T have to match.
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    // Works on the project image, so a ProjectGetCmd has to have been answered before this is
    // called.
    std::string ModelWithValue(const std::string& guid, int value) {
        return testing::ModelWithValue(scope_->models.project_image, guid, value);
    }
    // Asks for the play state first, then sends that same model back with two values changed.
    // False means that a command failed or that no model arrived.
    bool SetLivePlay() {
        auto current = Make<PlayStateCmd>(PlayStateCmd::kGuid);
        current->SetPlayState("{}");
        // The count keeps the lookup below from running on a key that is not there.
        if (!Run(current) || !scope_->models.global_models.count(kSurfacePlayStateGuid)) {
            return false;
        }
        // This is a copy of the whole model, so the fields not touched here go back as the backend
        // sent them.
        Json::Value request = scope_->models.global_models[kSurfacePlayStateGuid]->last;
        request["value"]["group"][0]["value"]["value"] = 4;
        request["value"]["group"][kSurfaceRunStateChild]["value"]["value"] = 1;
        auto play = Make<PlayStateCmd>(PlayStateCmd::kGuid);
        play->SetPlayState(utility::JsonToStdString(request));
        return Run(play);
    }

    testing::TestFolder scene_folder_;
    // The head and the scene variable both use a path inside scene_folder_, so the folder is
    // declared first. Members are destroyed in reverse, which also ends the backend before its
    // folder goes.
    testing::DesktopVek vek_{
        testing::CalibratedHeadSeeing(scene_folder_ / "scene.json", testing::kPlates10And20Scene,
                                      STRIPCAM_WRITE_EXPARAM),
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    std::string device_id_;
    std::unique_ptr<testing::CommandFamilyScope> scope_;
    std::unique_ptr<ui::PointCloundRenderVisualViewWarp> page_;
};

// One running session serves the phases in turn, since each needs the live frames set up before
// it: the cloud at its heights, the mesh seen from above, a pick under the cursor and a PLY
// export.
TEST_F(SurfacePageWithVek, PlateCloudsReachThePageAtTheirHeights) {
    ASSERT_TRUE(Run(Make<ProjectGetCmd>(ProjectGetCmd::kGuid))) << vek_.Log();
    // The command above fills the project image, so the job's GUID can be read only now; the
    // switch below needs it.
    const std::string currentJob = scope_->models.project_image["cur_job"]["job"]["guid"].asString();
    ASSERT_FALSE(currentJob.empty());
    auto manage = Make<JobManageCmd>(JobManageCmd::kGuid);
    manage->SetJobType(JobManageCmd::kSwitch);
    manage->SetJobInfo(currentJob);
    ASSERT_TRUE(Run(manage)) << vek_.Log();
    ASSERT_TRUE(SetLivePlay()) << vek_.Log();
    auto scanMode = Make<ScanModelCmd>(ScanModelCmd::kGuid);
    scanMode->SetScanModel(ModelWithValue(kSurfaceScanModeGuid, 2));
    ASSERT_TRUE(Run(scanMode)) << vek_.Log();

    visual::PointCloudVisualWidget& view = *page_->GetVisualWidget();
    // A shown cloud with points on both plates.
    std::size_t high = 0;
    std::size_t low = 0;
    std::size_t matching = 0;
    std::size_t checked = 0;
    ASSERT_TRUE(Until([&] {
        // No data set is shown until the first frame has been processed, so null means to go on
        // waiting.
        const auto& shown = view.GetShownDataSet();
        if (!shown) {
            return false;
        }
        // The condition runs again and again, possibly on a new frame, so the counts start afresh
        // and in the end describe only the frame that passed.
        high = low = matching = checked = 0;
        for (const auto& p : shown->cloud->points) {
            // Three bands of x have a known height: -29 to -11 is the 10 mm plate, 6 to 24 the 20
            // mm plate and -9 to 4 the ground. The gaps between them, where the height steps, get
            // -1 and are skipped; x = -10 is such a place.
            const double expected = p.x > -29 && p.x < -11
                                        ? 10.0
                                        : (p.x > 6 && p.x < 24 ? 20.0 : (p.x > -9 && p.x < 4 ? 0.0 : -1.0));
            if (expected < 0) {
                continue;
            }
            ++checked;
            // In display points y is the height and z the scan y. Ground points count as matching
            // too, but high and low need points on the plates themselves.
            if (std::abs(p.y - expected) < kSurfaceHeightTolerance) {
                ++matching;
                high += expected == 20.0;
                low += expected == 10.0;
            }
        }
        return high > 100 && low > 100;
    })) << "high "
        << high << " low " << low << "\n"
        << vek_.Log();
    // A tenth of the checked points may be off, so a few stray ones do not fail the test.
    EXPECT_GT(matching, checked * 9 / 10) << matching << " of " << checked;
    EXPECT_TRUE(view.GetVisualizer().contains(visual::PointCloudVisualWidget::kCloudId));
    // Nothing handles events between the wait and this line, so the strip and the view are
    // compared at one moment.
    EXPECT_EQ(page_->GetReferenceInfo()->FrameIdValue()->text(),
              QString::number(view.GetShownDataSet()->frame_id));
    EXPECT_FALSE(page_->GetReferenceInfo()->GroupValue()->text().isEmpty());
    // The frame-period column counts the rows.
    ASSERT_TRUE(Until([&] { return page_->GetFramePeriodInfo()->RowBar()->maximum() > 0; })) << vek_.Log();
    EXPECT_GT(page_->GetFramePeriodInfo()->RowLabel()->text().toInt(), 0);
    testing::SaveScreenshot(page_.get(), "surface_page_with_vek");

    // From above in the orthographic view, as a mesh: the 10 mm plate's top
    // fills the pixels its corners project to, in the legend's colour of 10 mm.
    emit ui::UISignalsAndSlots::Instance().ChangePointCloudPrimitiveType(1);
    emit ui::UISignalsAndSlots::Instance().Switch3DSurface(false);
    // The new primitive type shows up with a data set made after the switch, so the wait asks for
    // both: a set of display kind 1, and the mesh in the visualizer.
    ASSERT_TRUE(Until([&] {
        const auto& shown = view.GetShownDataSet();
        return shown && shown->display_kind == 1 &&
               view.GetVisualizer().contains(visual::PointCloudVisualWidget::kMeshId);
    })) << vek_.Log();
    // This is a copy and not a reference as in the waits, so the bounds used below stay those of
    // one frame while others arrive.
    const auto shown = view.GetShownDataSet();
    // Index 2 is the scan y. Only the middle half of its range is used, to keep clear of the ends:
    // a range of 0 to 40 gives 10 to 30.
    const float nearY = shown->minimum[2] + 0.25f * (shown->maximum[2] - shown->minimum[2]);
    const float farY = shown->minimum[2] + 0.75f * (shown->maximum[2] - shown->minimum[2]);
    vtkRenderer* renderer = view.GetRenderer();
    vtkCamera* camera = renderer->GetActiveCamera();
    EXPECT_TRUE(camera->GetParallelProjection());
    const double cy = 0.5 * (shown->minimum[2] + shown->maximum[2]);
    // The camera stands at height 500 and looks straight down. The up direction must not lie along
    // the line of sight, so it is -z: x then runs to the right and scan y down the image.
    camera->SetFocalPoint(0, 0, cy);
    camera->SetPosition(0, 500, cy);
    camera->SetViewUp(0, 0, -1);
    // A parallel scale is half the height of the view in world units: for a cloud up to 70 long it
    // is 42, so 84 units fit and some margin remains.
    camera->SetParallelScale(0.6 * std::max(70.0, double(shown->maximum[2] - shown->minimum[2])));
    // The near and far planes still suit the former camera position and could cut the cloud away
    // after the move.
    renderer->ResetCameraClippingRange();
    view.ReRenderScene();
    // The condition is never true, so this simply waits out the 300 ms before the scene is drawn
    // again.
    testing::WaitFor([] { return false; }, 300ms);
    view.ReRenderScene();
    testing::WaitFor([] { return false; }, 200ms);
    const QImage image = testing::GrabWidget(&view.GetRenderWidget());
    testing::SaveScreenshot(page_.get(), "surface_page_with_vek_orthographic");
    ASSERT_NE(view.GetColorLegend(), nullptr);
    double expected[3];
    // VTK gives colours from 0 to 1, while QColor takes 0 to 255, hence the factor below.
    view.GetColorLegend()->GetLookupTable()->GetColor(10.0, expected);
    const QColor plate(int(expected[0] * 255), int(expected[1] * 255), int(expected[2] * 255));
    // Turns a world point into a pixel of the grabbed image. VTK counts rows from the bottom and
    // QImage from the top, so in a widget 600 high row 0 becomes 599.
    auto project = [&](double x, double y, double z) {
        vtkNew<vtkCoordinate> c;
        c->SetCoordinateSystemToWorld();
        c->SetValue(x, y, z);
        const double* d = c->GetComputedDoubleDisplayValue(renderer);
        return QPoint(int(std::lround(d[0])), view.GetRenderWidget().height() - 1 - int(std::lround(d[1])));
    };
    // Inside the corners (-29, nearY) .. (-11, farY), and the 20 mm plate is elsewhere.
    const QPoint a = project(-29, 10, nearY);
    const QPoint b = project(-11, 10, farY);
    int inside = 0;
    int onPlate = 0;
    // The scan y runs down the image, so min and max spare the loop from knowing which corner
    // comes first. The margin of 2 pixels keeps off the rounded edges, and a sample every third
    // pixel is enough.
    for (int y = std::min(a.y(), b.y()) + 2; y <= std::max(a.y(), b.y()) - 2; y += 3) {
        for (int x = std::min(a.x(), b.x()) + 2; x <= std::max(a.x(), b.x()) - 2; x += 3) {
            const QColor c = image.pixelColor(x, y);
            ++inside;
            onPlate += std::abs(c.red() - plate.red()) < 60 && std::abs(c.green() - plate.green()) < 60 &&
                        std::abs(c.blue() - plate.blue()) < 60;
        }
    }
    // A rectangle with few samples would make the share below meaningless, for instance when the
    // plate is projected outside the view or very small.
    ASSERT_GT(inside, 50) << a.x() << "," << a.y() << " " << b.x() << "," << b.y();
    EXPECT_GT(onPlate, inside * 9 / 10)
        << onPlate << " of " << inside << " like " << plate.name().toStdString();

    // Hovering over the plate reads its point back in sensor coordinates.
    const QPoint centre = project(-20, 10, 0.5 * (nearY + farY));
    // sendEvent delivers the move at once, but the hit may be found later, so it is waited for.
    QMouseEvent move(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view.GetRenderWidget(), &move);
    ASSERT_TRUE(testing::WaitFor([&] { return view.GetPickHit(); }, 10s));
    const auto pick = view.GetPick();
    // A pick is in scan order, with the height at index 2, unlike the display points. The cursor
    // was rounded to a whole pixel, so x and y are given more room than the height.
    EXPECT_NEAR(pick[2], 10.0, kSurfaceHeightTolerance);
    EXPECT_NEAR(pick[0], -20.0, 1.0);
    EXPECT_NEAR(pick[1], 0.5 * (nearY + farY), 1.0);
    view.ReRenderScene();
    testing::WaitFor([] { return false; }, 200ms);
    testing::SaveScreenshot(page_.get(), "surface_page_with_vek_pick");

    // A PLY export through the page's own exporter reads back with PCL: every
    // point the view shows of the saved frame, the 10 mm plate at its height.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The fixed answer replaces the modal dialog, which would otherwise stop the test until
    // somebody closed it.
    visual::PointCloudVisualWidget::SetSaveDialog(
        [&](QWidget*, const QString&, const QString&, const QString&) {
            return visual::SaveAnswer{out.filePath("scan.ply"), "PLY(*.ply)"};
        });
    // Empty means that the export has not finished; a finished one that failed has a value with
    // false, so the wait ends and the message can be printed.
    std::optional<std::pair<bool, QString>> exported;
    view.SetExportFinished([&](bool ok, QString text) { exported = std::make_pair(ok, text); });
    // Frames keep arriving: the save copies the one held now, in this same GUI step.
    const std::shared_ptr<std::string> saved = view.GetLastRawFrame();
    ASSERT_TRUE(saved);
    emit ui::UISignalsAndSlots::Instance().SaveCurrentFrameData();
    ASSERT_TRUE(Until([&] { return exported.has_value(); })) << vek_.Log();
    EXPECT_TRUE(exported->first) << exported->second.toStdString();
    visual::PointCloudDataSet savedSet;
    // Runs the frame job again on the saved raw frame, because the view may have moved on by now.
    // The result tells how many points the files should hold.
    ASSERT_TRUE(visual::PointCloudPreProcessLogic::RunFrameJob(saved, savedSet));
    const QStringList files = QDir(out.path()).entryList({"*.ply"}, QDir::Files, QDir::Name);
    // The chosen name scan.ply gains a suffix before its ending. The export can write several
    // files, so the loop below adds up everything found in the folder.
    EXPECT_TRUE(files.contains("scan-Top.ply")) << files.join(" ").toStdString();
    std::size_t finite = 0;
    std::size_t plateCells = 0;
    std::size_t plateMatching = 0;
    for (const QString& file : files) {
        pcl::PointCloud<pcl::PointXYZ> cloud;
        // loadPLYFile returns 0 on success; going on after a failure would count an empty cloud.
        ASSERT_EQ(pcl::io::loadPLYFile(out.filePath(file).toStdString(), cloud), 0) << file.toStdString();
        for (const auto& p : cloud.points) {
            // Points without a finite position are left out of the count, which is compared with
            // the points the view shows.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                continue;
            }
            ++finite;
            if (p.x > -29 && p.x < -11) {
                ++plateCells;
                // The file holds sensor coordinates, so the height is z here and not y as in the
                // shown cloud.
                plateMatching += std::abs(p.z - 10.0) < kSurfaceHeightTolerance;
            }
        }
    }
    // The sum over all files has to match exactly, so a point lost or written twice in the export
    // is noticed.
    EXPECT_EQ(finite, savedSet.cloud->points.size());
    ASSERT_GT(plateCells, 100u);
    EXPECT_GT(plateMatching, plateCells * 9 / 10) << plateMatching << " of " << plateCells;
}

}  // namespace
}  // namespace Quorvane::command
