#include "Visual/plot/WindowlessImgui.h"

namespace Quorvane::visual::plot {

ImGuiContext* CreateWindowlessImgui(const ImVec2& displaySize) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = displaySize;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    return context;
}

}  // namespace Quorvane::visual::plot
