#pragma once

// A 2-D view with its own Dear ImGui context (own font atlas, OpenGL 3
// renderer): Qt's mouse and wheel reach ImGui in device pixels, and the
// widget's cursor follows the cursor ImGui asks for. A press reaches ImGui's
// frame at the place it was made, even when the mouse moved on before the
// frame (a quick drag grabs what was under the press); a mouse that leaves
// the widget is nowhere for ImGui. Keyboard input is not
// given to ImGui: the views take no text.

#include "Visual/VisualViewBase.h"

#include <QElapsedTimer>

#include <vector>

struct ImFont;
struct ImGuiContext;

namespace Quorvane::visual {

namespace plot {
struct AreaFill;
}

// The fonts of one view's ImGui context, reachable while that context is
// current (the drawers measure icon glyphs with the icon font).
struct ViewFonts {
    ImFont* main = nullptr;
    ImFont* icon = nullptr;
    // Those of the current ImGui context; null when it belongs to no view.
    static const ViewFonts* Current();
};

class VisualWithImgui : public VisualViewBase {
public:
    VisualWithImgui(QWidget* parent, Qt::WindowFlags flags);
    ~VisualWithImgui() override;

    ImGuiContext* GetImguiContext() const { return imgui_; }
    // Anti-aliased lines and fills, on unless the GL renderer is a software
    // one: there their fringes cost more than they are worth.
    bool IsAntiAliased() const { return anti_aliased_; }
    const ViewFonts& GetFonts() const { return fonts_; }

    // Main text font and icon font, in the working folder or beside the program.
    static constexpr const char* kMainFontFile = "Fonts/SimHei.ttf";
    static constexpr const char* kIconFontFile = "Fonts/FontAwesome.ttf";

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

    void InitView() override;
    void ResizeView(int width, int height) override;
    void DrawView(unsigned int framebuffer) override;

    // One ImGui frame: begin makes the context current and starts it; end
    // renders it with the GL state set for ImGui and restored afterwards,
    // after clearing the given rectangles (ImGui pixels, in order) to their
    // colours: what a frame's opaque backgrounds would fill.
    void BeginImguiFrame();
    void EndImguiFrame();
    void EndImguiFrame(const std::vector<plot::AreaFill>& clears);

private:
    void LoadFonts();
    void ReleaseImgui();
    // Where ImGui's mouse goes; while a press waits for its frame, a later
    // position waits for the next one.
    void PlaceMouse(float x, float y);

    ImGuiContext* imgui_ = nullptr;
    bool renderer_ready_ = false;
    bool anti_aliased_ = true;
    ViewFonts fonts_;
    int pressed_mask_ = 0;
    int frame_pressed_mask_ = 0;
    // A press no frame has seen yet: the frame sees it where it was made.
    bool press_pending_ = false;
    bool mouse_deferred_ = false;
    float deferred_x_ = 0.0f;
    float deferred_y_ = 0.0f;
    QElapsedTimer clock_;
};

}  // namespace Quorvane::visual
