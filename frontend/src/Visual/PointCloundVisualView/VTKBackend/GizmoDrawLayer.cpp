#include "GizmoDrawLayer.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Quorvane::visual {

void GizmoDrawLayer::SetImGuiContext(ImGuiContext* context) {
    context_ = context;
    draw_list_ = nullptr;
    if (context != nullptr) {
        ImGui::SetCurrentContext(context);
    }
}

bool GizmoDrawLayer::BeginFrame() {
    draw_list_ = nullptr;
    // The stored context is only looked into while it is the current one (it
    // may have been destroyed since), and a window begun outside a frame
    // would trip ImGui's assertions.
    if (context_ == nullptr || ImGui::GetCurrentContext() != context_ || !context_->WithinFrameScope) {
        return false;
    }
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // Never focused or brought forward, so the overlay's windows stay above
    // it, and the mouse goes through to them and to the scene.
    ImGui::Begin(kWindowName, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoBackground);
    draw_list_ = ImGui::GetWindowDrawList();
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
    return true;
}

}  // namespace Quorvane::visual
