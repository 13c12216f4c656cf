#pragma once

// The overlay tests' ImGui window with a button, and a click on it.

#include "VTKBackendTestSupport.h"

#include <imgui.h>

namespace Quorvane::visual::testing {

// In an open ImGui frame: a magenta window at (20, 20), 160 x 100, with a
// 100 x 40 button at (30, 30) in it; true when the button was pressed. Its
// centre is at (100, 70) in Qt's pixels.
inline bool DrawButtonWindow() {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(160, 100));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 1, 1));
    ImGui::Begin("Data", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
    ImGui::SetCursorPos(ImVec2(30, 30));
    const bool pressed = ImGui::Button("Press", ImVec2(100, 40));
    ImGui::End();
    ImGui::PopStyleColor();
    return pressed;
}

// Moves to `at`, presses and releases the left button there, with two
// rendered frames after each step (ImGui sees a button change per frame).
inline bool ClickWithFrames(ShownView& view, QPoint at) {
    const auto frames = [&view] { return view.RenderAndWait() && view.RenderAndWait(); };
    view.Move(at, Qt::NoButton);
    if (!frames()) {
        return false;
    }
    view.Press(at, Qt::LeftButton);
    if (!frames()) {
        return false;
    }
    view.Release(at, Qt::LeftButton);
    return frames();
}

}  // namespace Quorvane::visual::testing
