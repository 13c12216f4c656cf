#include "vtkDearImGuiInjector.h"
#include "ImGuiTestWindows.h"
#include "VTKBackendTestSupport.h"

#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include <string>

namespace Quorvane::visual {
namespace {

using testing::ShownView;

// An overlay with one magenta window holding a button, recording clicks and
// the characters ImGui receives each frame.
struct Overlay {
    Overlay() : view(400, 300) {
        view.Renderer()->SetBackground(1, 1, 1);
        injector->AddObserver(vtkDearImGuiInjector::ImGuiDrawEvent, this, &Overlay::Draw);
        injector->Inject(view.Interactor());
    }
    void Draw(vtkObject*, unsigned long, void*) {
        ++frames;
        ImGuiIO& io = ImGui::GetIO();
        for (ImWchar c : io.InputQueueCharacters) {
            typed.push_back(static_cast<char>(c));
        }
        if (testing::DrawButtonWindow()) {
            ++clicks;
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(view.RenderAndWait());
        }
    }
    ShownView view;
    vtkNew<vtkDearImGuiInjector> injector;
    int frames = 0;
    int clicks = 0;
    std::string typed;
};

TEST(vtkDearImGuiInjector, TheOverlayLiesOverTheSceneAndTakesClicksAndText) {
    Overlay o;
    o.Frames(3);
    ASSERT_TRUE(o.injector->GetSetupFinished());
    EXPECT_GT(o.frames, 0);
    Quorvane::testing::WaitFor([] { return false; }, std::chrono::milliseconds(300));
    const QString path = Quorvane::testing::SaveScreenshot(&o.view.Widget(), "overlay");
    EXPECT_FALSE(path.isEmpty());
    const QImage image = Quorvane::testing::GrabWidget(&o.view.Widget());
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(30, 110), 2, QColor(255, 0, 255), 30)) << "window";
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(300, 250), 2, QColor(255, 255, 255), 30)) << "scene";

    // Window (20, 20) + button (30, 30) + half its size: (100, 70) in Qt's pixels.
    ASSERT_TRUE(testing::ClickWithFrames(o.view, QPoint(100, 70)));
    EXPECT_EQ(o.clicks, 1);

    o.view.Type('+');
    o.view.Type('a');
    o.Frames(2);
    EXPECT_EQ(o.typed, "+a");
}

}  // namespace
}  // namespace Quorvane::visual
