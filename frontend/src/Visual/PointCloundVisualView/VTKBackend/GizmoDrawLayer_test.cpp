/*
 * Draws the layer through the injector on a real 400 x 300 view and checks both the grabbed pixels
 * and ImGui's own window state. The fixture hooks the injector's setup and draw events, counts
 * what happens in them, and the tests read those counts after rendering some frames. The last test
 * needs no view: it opens and closes frames on bare ImGui contexts to reach the cases in which the
 * layer must refuse to begin.
 */
#include "GizmoDrawLayer.h"
#include "ImGuiTestWindows.h"
#include "VTKBackendTestSupport.h"
#include "vtkDearImGuiInjector.h"

#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace Quorvane::visual {
namespace {

using testing::ShownView;

// The injector's overlay on a white scene: the layer begun first in each
// frame, a red square drawn into its draw list in the display's far corner
// and a green one under a magenta window with a button begun after it.
struct GizmoOverlay {
    explicit GizmoOverlay(bool giveContext) : view(400, 300), give_context(giveContext) {
        view.Renderer()->SetBackground(1, 1, 1);
        // Both observers are in place before Inject, so no setup or draw event can pass unseen.
        injector->AddObserver(vtkDearImGuiInjector::ImGuiSetupEvent, this, &GizmoOverlay::Setup);
        injector->AddObserver(vtkDearImGuiInjector::ImGuiDrawEvent, this, &GizmoOverlay::Draw);
        injector->Inject(view.Interactor());
    }
    void Setup(vtkObject*, unsigned long, void*) {
        // Without this call the layer's context stays null and each BeginFrame returns false.
        if (give_context) {
            layer.SetImGuiContext(ImGui::GetCurrentContext());
        }
    }
    void Draw(vtkObject*, unsigned long, void*) {
        ++frames;
        begun += layer.BeginFrame() ? 1 : 0;
        // The list is null whenever BeginFrame refused, so nothing is drawn then.
        if (ImDrawList* list = layer.GetDrawList()) {
            list->AddRectFilled(ImVec2(340, 240), ImVec2(390, 290), IM_COL32(255, 0, 0, 255));
            list->AddRectFilled(ImVec2(40, 40), ImVec2(60, 60), IM_COL32(0, 255, 0, 255));
        }
        if (testing::DrawButtonWindow()) {
            ++clicks;
        }
    }
    void Frames(int n) {
        // A failed assertion leaves only this helper; the calling test goes on.
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(view.RenderAndWait());
        }
    }
    QImage Shot() {
        Frames(2);
        // The condition never holds, so this waits out the 200 ms before the widget is grabbed.
        Quorvane::testing::WaitFor([] { return false; }, std::chrono::milliseconds(200));
        return Quorvane::testing::GrabWidget(&view.Widget());
    }
    // Declared before the injector and so destroyed after it.
    ShownView view;
    vtkNew<vtkDearImGuiInjector> injector;
    GizmoDrawLayer layer;
    bool give_context;
    int frames = 0;
    int begun = 0;
    int clicks = 0;
};

TEST(GizmoDrawLayer, CoversTheDisplayBehindTheOverlayWithoutTakingInput) {
    GizmoOverlay o(true);
    const QImage image = o.Shot();
    ASSERT_TRUE(o.injector->GetSetupFinished());
    // Rules out the equality below passing as 0 == 0.
    EXPECT_GT(o.frames, 0);
    EXPECT_EQ(o.begun, o.frames) << "begun in every frame";
    ImGuiWindow* window = ImGui::FindWindowByName(GizmoDrawLayer::kWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, 0.0f);
    EXPECT_EQ(window->Pos.y, 0.0f);
    EXPECT_EQ(window->Size.x, 400.0f);
    EXPECT_EQ(window->Size.y, 300.0f);
    EXPECT_EQ(window->DrawList, o.layer.GetDrawList());
    EXPECT_NE(window->Flags & ImGuiWindowFlags_NoInputs, 0);
    Quorvane::testing::SaveScreenshot(&o.view.Widget(), "gizmo_layer");
    // The centre of the red square, which spans 340 to 390 by 240 to 290.
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(365, 265), 2, QColor(255, 0, 0), 30)) << "far corner";
    // A point outside both squares and the button window, where the white scene must show through.
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(250, 150), 2, QColor(255, 255, 255), 30))
        << "no background";
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(50, 50), 1, QColor(255, 0, 255), 30))
        << "the later window lies above the layer";

    // Over the layer alone ImGui wants no mouse; the window above still takes its click.
    o.view.Move(QPoint(250, 150), Qt::NoButton);
    o.Frames(2);
    // The pointer is inside the layer's rectangle, but a window with NoInputs is passed over when
    // ImGui looks for the hovered one.
    EXPECT_EQ(GImGui->HoveredWindow, nullptr);
    EXPECT_FALSE(ImGui::GetIO().WantCaptureMouse);
    ASSERT_TRUE(testing::ClickWithFrames(o.view, QPoint(100, 70)));
    EXPECT_EQ(o.clicks, 1);

    // The window follows the display's size.
    o.view.Widget().resize(500, 350);
    o.Frames(3);
    // BeginFrame reads DisplaySize anew each frame; the window pointer stays valid because ImGui
    // keeps a window under its name between frames.
    EXPECT_EQ(window->Size.x, 500.0f);
    EXPECT_EQ(window->Size.y, 350.0f);
}

TEST(GizmoDrawLayer, WithoutItsContextItBeginsNothing) {
    GizmoOverlay o(false);
    o.Frames(3);
    EXPECT_GT(o.frames, 0);
    EXPECT_EQ(o.begun, 0);
    EXPECT_EQ(o.layer.GetDrawList(), nullptr);
    EXPECT_EQ(ImGui::FindWindowByName(GizmoDrawLayer::kWindowName), nullptr);
}

TEST(GizmoDrawLayer, OutsideAFrameOrAnotherContextItBeginsNothing) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* own = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no layout file in the working folder
    GizmoDrawLayer layer;
    layer.SetImGuiContext(own);
    EXPECT_EQ(ImGui::GetCurrentContext(), own);
    EXPECT_FALSE(layer.BeginFrame()) << "no frame open";

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(320, 240);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    // Called for its side effect of building the font atlas, which NewFrame needs along with the
    // display size; the pixels are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    EXPECT_TRUE(layer.BeginFrame());
    EXPECT_NE(layer.GetDrawList(), nullptr);
    ImGuiContext* other = ImGui::CreateContext();
    ImGui::SetCurrentContext(other);
    ImGui::GetIO().IniFilename = nullptr;
    EXPECT_FALSE(layer.BeginFrame()) << "another context is current";
    // The list kept from the successful call above must be dropped, not handed out again.
    EXPECT_EQ(layer.GetDrawList(), nullptr);
    ImGui::DestroyContext(other);
    // EndFrame works on the current context, so the one with the open frame has to be current
    // again first.
    ImGui::SetCurrentContext(own);
    ImGui::EndFrame();
    ImGui::DestroyContext(own);
    ImGui::SetCurrentContext(previous);
}

}  // namespace
}  // namespace Quorvane::visual
