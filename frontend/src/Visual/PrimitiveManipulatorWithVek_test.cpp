// The manipulator against the real backend on the simulated head, in a
// private network namespace: a point set to plane tool added to the
// sensor's job shows its regions as box widgets in the scene, a box moved
// by the mouse comes back as the sensor's job and is built again where it
// was left.

#include "Visual/PrimitiveManipulator.h"

#include "Visual/ManipulatorVekTesting.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/VTKBackendTestSupport.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxRepresentation.h"
#include "command/CommandManager.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"

#include <gtest/gtest.h>
#include <vtkAbstractWidget.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <Eigen/Core>

#include <algorithm>
#include <cmath>

namespace Quorvane::visual {
namespace {

using Quorvane::testing::RunToFinish;
using Quorvane::testing::UntilChannelFreeAnd;

constexpr const char* kPointSetToPlaneKind = "C9B306D0-3C01-4E7A-97CD-D8898C890500";

class ManipulatorWithVek : public testing::ManipulatorVekTest {
protected:
    void SetUp() override {
        ManipulatorVekTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        view_ = std::make_unique<testing::ShownView>(500, 500);
        scene_ = std::make_unique<PclVtkVisualizer>(view_->Renderer(), view_->Widget().renderWindow());
        PrimitiveManipulator::SetVisualizer(scene_.get());
    }
    void TearDown() override {
        PrimitiveManipulator::SetVisualizer(nullptr);
        scene_.reset();
        view_.reset();
        ManipulatorVekTest::TearDown();
    }

    // The first box of the tool among the entities; null while there is none.
    static const CubeEntityCompoent* FirstBox(const std::string& tool) {
        for (const auto& [id, box] : PrimitiveManipulator::Instance().GetEntitySystem()->Cubes()) {
            if (box.owner == tool) {
                return &box;
            }
        }
        return nullptr;
    }
    BoxRepresentation* Representation(const std::string& id) {
        auto it = scene_->getBoxWidgetMap()->find(id);
        return it == scene_->getBoxWidgetMap()->end()
                   ? nullptr
                   : BoxRepresentation::SafeDownCast(it->second->GetRepresentation());
    }
    void Pose(const std::string& id, Eigen::Vector3d& translation, Eigen::Vector3d& scale) {
        vtkNew<vtkTransform> transform;
        Representation(id)->GetTransform(transform);
        transform->GetPosition(translation.data());
        transform->GetScale(scale.data());
    }

    std::unique_ptr<testing::ShownView> view_;
    std::unique_ptr<PclVtkVisualizer> scene_;
};

TEST_F(ManipulatorWithVek, ADraggedToolBoxComesBackAsTheSensorsJobAndIsRebuiltWhereItWasLeft) {
    // The main window asks for the project too: wait until the image holds a job.
    ASSERT_TRUE(RunToFinish(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) << vek_.Log();
    ASSERT_TRUE(UntilChannelFreeAnd([] { return FrontendProject::Instance().GetCurrentJob() != nullptr; }))
        << vek_.Log();
    auto add = Make<command::AddToolCmd>(command::AddToolCmd::kGuid);
    add->SetToolKindGuid(kPointSetToPlaneKind);
    ASSERT_TRUE(RunToFinish(add)) << vek_.Log();
    std::string tool;
    ASSERT_TRUE(UntilChannelFreeAnd([&] {
        const auto only = OnlyTool();
        tool = only ? only->GetRunTimeGuid() : std::string();
        return only && FirstBox(tool) != nullptr;
    })) << vek_.Log();

    // The 3-D view's anchoring notification shows the active tool's boxes.
    auto& manipulator = PrimitiveManipulator::Instance();
    manipulator.SetActiveToolRuntimeGuid(tool);
    manipulator.SetAnchorAxisValues({});
    const CubeEntityCompoent box = *FirstBox(tool);
    ASSERT_NE(Representation(box.widget_id), nullptr) << "the tool's box is in the scene";
    Eigen::Vector3d centre, sides;
    Pose(box.widget_id, centre, sides);
    const double toolX = Number(tool, box.parameter_slots[0].guid);
    const double sizeX = Number(tool, box.parameter_slots[3].guid);
    EXPECT_NEAR(centre.x(), toolX + sizeX * 0.5, 1e-3) << "the tool's region, centred";

    // Moved by the mouse: the middle button inside the box, off its handles.
    const double reach = std::max({sides.x(), sides.y(), sides.z(), 1.0});
    vtkCamera* camera = view_->Renderer()->GetActiveCamera();
    camera->SetFocalPoint(centre.data());
    camera->SetPosition(centre.x(), centre.y(), centre.z() + reach * 4.0);
    camera->SetViewUp(0, 1, 0);
    view_->Renderer()->ResetCameraClippingRange();
    ASSERT_TRUE(view_->RenderAndWait());
    const QPoint from =
        view_->Project(centre.x() + sides.x() * 0.25, centre.y() + sides.y() * 0.25, centre.z());
    const QPoint by(60, 0);
    view_->Move(from, Qt::NoButton);
    view_->Press(from, Qt::MiddleButton);
    for (int step = 1; step <= 5; ++step) {
        view_->Move(from + by * step / 5, Qt::MiddleButton);
    }
    view_->Release(from + by, Qt::MiddleButton);
    Eigen::Vector3d left, leftSides;
    Pose(box.widget_id, left, leftSides);
    ASSERT_GT(left.x() - centre.x(), sides.x() * 0.1) << "the drag moved the box";
    const double sentX = left.x() - leftSides.x() * 0.5;

    // The sensor's job comes back: the tool holds the new place and, with the
    // next anchoring notification, the box is built there again.
    ASSERT_TRUE(UntilChannelFreeAnd([&] {
        return std::abs(Number(tool, box.parameter_slots[0].guid) - sentX) < 1e-3;
    })) << Number(tool, box.parameter_slots[0].guid)
        << " " << sentX << "\n"
        << vek_.Log();
    ASSERT_NE(FirstBox(tool), nullptr);
    EXPECT_FALSE(FirstBox(tool)->moved_by_user) << "a rebuilt entity";
    manipulator.SetAnchorAxisValues({});
    const std::string again = FirstBox(tool)->widget_id;
    ASSERT_NE(Representation(again), nullptr);
    Eigen::Vector3d rebuilt, rebuiltSides;
    Pose(again, rebuilt, rebuiltSides);
    EXPECT_LT((rebuilt - left).norm(), 1e-3) << rebuilt.transpose() << " / " << left.transpose();
    EXPECT_LT((rebuiltSides - leftSides).norm(), 1e-3);
    // Seen from above the front for the picture.
    camera->SetFocalPoint(rebuilt.data());
    camera->SetPosition(rebuilt.x() + reach, rebuilt.y() + reach * 2.0, rebuilt.z() + reach * 3.0);
    view_->Renderer()->ResetCameraClippingRange();
    ASSERT_TRUE(view_->RenderAndWait());
    Quorvane::testing::WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(Quorvane::testing::SaveScreenshot(&view_->Widget(), "rebuilt_tool_box").isEmpty());
}

}  // namespace
}  // namespace Quorvane::visual
