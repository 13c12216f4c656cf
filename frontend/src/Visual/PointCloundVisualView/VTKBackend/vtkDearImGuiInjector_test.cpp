/*
 * Tests the overlay in two ways: in a shown view, where frames are rendered and the picture,
 * clicks, text and mouse position are checked, and on a bare interactor that never renders, where
 * ImGui's key state is read straight after each event. The first test gathers its results in a
 * fixture whose Draw runs inside the ImGui frame. The second needs no frame, because the
 * interceptor writes to ImGui's IO as the event arrives.
 */
#include "vtkDearImGuiInjector.h"
#include "ImGuiTestWindows.h"
#include "VTKBackendTestSupport.h"

#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkInteractorStyleSwitch.h>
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
        // The observer is added before Inject, so the first overlay frame is counted and its time
        // step recorded.
        injector->AddObserver(vtkDearImGuiInjector::ImGuiDrawEvent, this, &Overlay::Draw);
        injector->Inject(view.Interactor());
    }
    // Runs between ImGui's NewFrame and Render, so the IO values read here are the ones this frame
    // works with.
    void Draw(vtkObject*, unsigned long, void*) {
        ++frames;
        ImGuiIO& io = ImGui::GetIO();
        if (frames == 1) {
            first_step = io.DeltaTime;
        }
        mouse = io.MousePos;
        // ImGui empties this queue when a frame ends, so a character is copied once even when
        // several frames follow.
        for (ImWchar c : io.InputQueueCharacters) {
            typed.push_back(static_cast<char>(c));
        }
        if (testing::DrawButtonWindow()) {
            ++clicks;
        }
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(view.RenderAndWait());
        }
    }
    // Declared before the injector and so destroyed after it: the injector's destructor still
    // needs the window's GL context to shut the backend down.
    ShownView view;
    vtkNew<vtkDearImGuiInjector> injector;
    int frames = 0;
    int clicks = 0;
    float first_step = 0;
    ImVec2 mouse;
    std::string typed;
};

TEST(vtkDearImGuiInjector, TheOverlayLiesOverTheSceneAndTakesClicksAndText) {
    Overlay o;
    o.Frames(3);
    ASSERT_TRUE(o.injector->GetSetupFinished());
    // Fewer than three overlay frames are possible, because the window's very first render opens
    // none.
    EXPECT_GT(o.frames, 0);
    EXPECT_FLOAT_EQ(o.first_step, 1.0f / 60.0f) << "no frame before the first";
    // The condition never holds, so this wait can end only by its time limit.
    Quorvane::testing::WaitFor([] { return false; }, std::chrono::milliseconds(300));
    const QString path = Quorvane::testing::SaveScreenshot(&o.view.Widget(), "overlay");
    EXPECT_FALSE(path.isEmpty());
    const QImage image = Quorvane::testing::GrabWidget(&o.view.Widget());
    // The first point lies inside the magenta window, away from its button; the second lies well
    // to the right and below, where only the white background shows.
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(30, 110), 2, QColor(255, 0, 255), 30)) << "window";
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(300, 250), 2, QColor(255, 255, 255), 30)) << "scene";

    // Window (20, 20) + button (30, 30) + half its size: (100, 70) in Qt's pixels.
    ASSERT_TRUE(testing::ClickWithFrames(o.view, QPoint(100, 70)));
    EXPECT_EQ(o.clicks, 1);

    o.view.Type('+');
    o.view.Type('a');
    // Typing only queues the characters. A frame has to run before Draw can copy them into typed.
    o.Frames(2);
    EXPECT_EQ(o.typed, "+a");

    // Outside the window ImGui keeps the last position; back inside it follows again.
    vtkRenderWindowInteractor* interactor = o.view.Interactor();
    const ImVec2 before = o.mouse;
    // Twice, so the event position and the one before it are both there.
    interactor->SetEventPosition(10, 10);
    interactor->SetEventPosition(10, 10);
    // Leaving clears the injector's inside flag, so the new event position of (10, 10) must not
    // reach ImGui in the next frame.
    interactor->InvokeEvent(vtkCommand::LeaveEvent);
    o.Frames(1);
    EXPECT_EQ(o.mouse.x, before.x);
    EXPECT_EQ(o.mouse.y, before.y);
    interactor->InvokeEvent(vtkCommand::EnterEvent);
    o.Frames(1);
    EXPECT_EQ(o.mouse.x, 10.0f);
    // With a display 300 high, VTK's row 10 is ImGui's y = 290.
    EXPECT_EQ(o.mouse.y, ImGui::GetIO().DisplaySize.y - 10.0f) << "VTK counts rows from the bottom";
}

// Keys reach ImGui by the key table's codes (else by the interactor's key
// code), a release clears every modifier, and behind a style switch the
// interceptor sits on the style the switch uses.
TEST(vtkDearImGuiInjector, KeysGoByTheTableAndTheInterceptorSitsOnTheSwitchsStyle) {
    // This window is never rendered, so the GL backend is never set up and the injector's
    // destructor has none to shut down.
    vtkNew<vtkGenericOpenGLRenderWindow> window;
    vtkNew<vtkRenderWindowInteractor> interactor;
    interactor->SetRenderWindow(window);
    auto* styleSwitch = vtkInteractorStyleSwitch::SafeDownCast(interactor->GetInteractorStyle());
    ASSERT_NE(styleSwitch, nullptr);
    vtkNew<vtkDearImGuiInjector> injector;
    ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
    injector->Inject(interactor);
    vtkInteractorStyle* used = styleSwitch->GetCurrentStyle();
    ASSERT_NE(used, nullptr);
    // An observer on the switch itself would get the events at the wrong object: the handlers to
    // be replaced are those of the style in use.
    EXPECT_TRUE(used->HasObserver(vtkCommand::KeyPressEvent));
    EXPECT_FALSE(styleSwitch->HasObserver(vtkCommand::KeyPressEvent));

    ImGuiIO& io = ImGui::GetIO();
    // Sends a key the way a window system would: the details are stored on the interactor first,
    // then the event is fired, and the interceptor reads them back.
    const auto key = [&](unsigned long event, int ctrl, int shift, char code, const char* sym) {
        interactor->SetKeyEventInformation(ctrl, shift, code, 0, sym);
        interactor->InvokeEvent(event);
    };
    key(vtkCommand::KeyPressEvent, 1, 1, '+', "plus");
    EXPECT_TRUE(io.KeysDown[107]);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeyShift);
    // "0" is not in the key table, so its character code 48 becomes the index.
    key(vtkCommand::KeyPressEvent, 1, 1, '0', "0");
    EXPECT_TRUE(io.KeysDown[static_cast<int>('0')]) << "no table entry: the key code";
    key(vtkCommand::KeyReleaseEvent, 1, 1, '+', "plus");
    EXPECT_FALSE(io.KeysDown[107]);
    // The release of "plus" lifts only its own key; "0" was pressed and not released, so it stays
    // down.
    EXPECT_TRUE(io.KeysDown[static_cast<int>('0')]);
    EXPECT_FALSE(io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper) << "a release clears every modifier";
    // "Win_L" maps to 91, one of the two indexes KeySuper is worked out from.
    key(vtkCommand::KeyPressEvent, 0, 0, 0, "Win_L");
    EXPECT_TRUE(io.KeySuper);
    key(vtkCommand::KeyReleaseEvent, 0, 0, 0, "Win_L");
    EXPECT_FALSE(io.KeySuper);

    // The table code of "plus" is 107, which as a character would be 'k', so this tells the two
    // paths apart. No frame runs in this test, so the queue still holds exactly the one character.
    key(vtkCommand::CharEvent, 0, 1, '+', "plus");
    ASSERT_EQ(io.InputQueueCharacters.Size, 1);
    EXPECT_EQ(io.InputQueueCharacters[0], static_cast<ImWchar>('+')) << "the key's text, not its table code";
}

}  // namespace
}  // namespace Quorvane::visual
