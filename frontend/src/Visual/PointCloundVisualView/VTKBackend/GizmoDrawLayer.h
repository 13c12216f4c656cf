#pragma once

// The 3-D view's layer for gizmo drawings: a transparent window without input
// over the whole ImGui display, begun first in every overlay frame so the
// overlay's own windows lie above it, and the draw list of that window.

struct ImDrawList;
struct ImGuiContext;

namespace Quorvane::visual {

class GizmoDrawLayer {
public:
    static constexpr const char* kWindowName = "gizmo";

    // Takes the ImGui context to draw in (the current one, once the fonts are set up).
    void SetImGuiContext(ImGuiContext* context);
    // Begins the layer's window for this frame and keeps its draw list; false
    // (and no draw list) outside a frame of the context it was given.
    bool BeginFrame();
    ImDrawList* GetDrawList() const { return draw_list_; }
    ImGuiContext* GetImGuiContext() const { return context_; }

private:
    ImGuiContext* context_ = nullptr;
    ImDrawList* draw_list_ = nullptr;
};

}  // namespace Quorvane::visual
