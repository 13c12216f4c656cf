#pragma once

// An ImGui context that builds frames without a window or renderer (its font
// atlas built, long draw lists split as with the views' renderer): for
// drawing checks, fuzzing and timing of the plot layer.

#include <imgui.h>

namespace Quorvane::visual::plot {

// Created and made current.
ImGuiContext* CreateWindowlessImgui(const ImVec2& displaySize);

}  // namespace Quorvane::visual::plot
