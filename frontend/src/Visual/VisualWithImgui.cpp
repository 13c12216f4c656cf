/*
 * Gives a view its own ImGui context, feeds it Qt input in device pixels and draws its frames with
 * OpenGL. InitView builds the context, fonts and renderer; after that the input handlers write
 * into the context's IO, BeginImguiFrame opens a frame from it and EndImguiFrame renders the
 * result. ImGui has one current context at a time, so the handlers and frame methods select this
 * view's first. The press masks and the deferred position carry clicks that are shorter than a
 * frame from the handlers to BeginImguiFrame.
 */
#include "Visual/VisualWithImgui.h"

#include "Visual/GlState.h"
#include "Visual/plot/Plot.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace Quorvane::visual {
namespace {

// The result is ImGui's button index and also the bit number in both press masks, so it must stay
// below the 3 that BeginImguiFrame copies.
int ImguiButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton:
            return 1;
        case Qt::MiddleButton:
            return 2;
        default:
            return 0;  // left, back, forward and the rest
    }
}

Qt::CursorShape QtCursor(ImGuiMouseCursor cursor) {
    switch (cursor) {
        case ImGuiMouseCursor_ResizeAll:
        case ImGuiMouseCursor_ResizeNESW:
        case ImGuiMouseCursor_ResizeNWSE:
            return Qt::SizeAllCursor;
        case ImGuiMouseCursor_ResizeNS:
            return Qt::SizeVerCursor;
        case ImGuiMouseCursor_ResizeEW:
            return Qt::SizeHorCursor;
        case ImGuiMouseCursor_Hand:
            return Qt::PointingHandCursor;
        default:
            return Qt::CrossCursor;
    }
}

// The file in the working folder, else beside the program; empty when neither exists.
std::string FindFontFile(const char* relative) {
    for (const QString& folder : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
        const QFileInfo file(QDir(folder).filePath(QString::fromUtf8(relative)));
        if (file.isFile()) {
            return file.absoluteFilePath().toStdString();
        }
    }
    return {};
}

}  // namespace

// Reads the pointer InitView put in the current context, so it answers for whichever view is
// current. The cast is unchecked: UserData must be null or a ViewFonts.
const ViewFonts* ViewFonts::Current() {
    return ImGui::GetCurrentContext() != nullptr ? static_cast<const ViewFonts*>(ImGui::GetIO().UserData)
                                                 : nullptr;
}

VisualWithImgui::VisualWithImgui(QWidget* parent, Qt::WindowFlags flags) : VisualViewBase(parent, flags) {
    clock_.start();
}

VisualWithImgui::~VisualWithImgui() {
    // The base part, with its window and GL context, still exists here; the renderer's shutdown
    // needs it.
    ReleaseImgui();
}

void VisualWithImgui::ReleaseImgui() {
    if (imgui_ == nullptr) {
        return;
    }
    // The renderer's shutdown works on the current ImGui context, so another view's context is set
    // aside and put back afterwards.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    if (renderer_ready_) {
        // The renderer's GL objects belong to this widget's context.
        makeCurrent();
        ImGui_ImplOpenGL3_Shutdown();
        doneCurrent();
        renderer_ready_ = false;
    }
    ImGui::DestroyContext(imgui_);
    // Putting back the context just destroyed would leave a dangling pointer.
    ImGui::SetCurrentContext(previous == imgui_ ? nullptr : previous);
    imgui_ = nullptr;
    // The fonts went with the context's atlas. LoadFonts tests for null to see whether loading
    // worked, so old pointers must not survive.
    fonts_ = {};
}

void VisualWithImgui::LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui works in device pixels here, so font sizes grow with the ratio: 16 becomes 24 at 1.5.
    const float ratio = static_cast<float>(devicePixelRatioF());
    const std::string mainFile = FindFontFile(kMainFontFile);
    if (!mainFile.empty()) {
        fonts_.main = io.Fonts->AddFontFromFileTTF(mainFile.c_str(), 16.0f * ratio, nullptr,
                                                   io.Fonts->GetGlyphRangesChineseFull());
    }
    if (fonts_.main == nullptr) {
        // Without the text font ImGui's own font serves; icons have nothing to merge into.
        ImFontConfig config;
        config.SizePixels = 13.0f * ratio;
        fonts_.main = io.Fonts->AddFontDefault(&config);
        return;
    }
    const std::string iconFile = FindFontFile(kIconFontFile);
    if (!iconFile.empty()) {
        // Static because the atlas keeps the pointer and reads the range when it is built; 0 ends
        // the list.
        static const ImWchar kIconRange[] = {0xF000, 0xF897, 0};
        ImFontConfig config;
        // Merging adds the icons to the font loaded last, so the text font must come first.
        config.MergeMode = true;
        fonts_.icon = io.Fonts->AddFontFromFileTTF(iconFile.c_str(), 14.0f * ratio, &config, kIconRange);
    }
    if (fonts_.icon == nullptr) {
        fonts_.icon = fonts_.main;
    }
}

void VisualWithImgui::InitView() {
    ReleaseImgui();
    const auto [w, h] = GetViewSize();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.UserData = &fonts_;
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    anti_aliased_ = !gl::IsSoftwareRenderer();
    ImGui::GetStyle().AntiAliasedLines = anti_aliased_;
    ImGui::GetStyle().AntiAliasedFill = anti_aliased_;
    LoadFonts();
    renderer_ready_ = ImGui_ImplOpenGL3_Init(nullptr);
    // Long lists split at 64 k vertices; the renderer says it can take that, and
    // without a renderer nothing is drawn, so a frame's size must never abort.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    gl::EnableDepthAndCulling();
}

void VisualWithImgui::ResizeView(int width, int height) {
    if (imgui_ == nullptr) {
        return;
    }
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // DisplaySize already counts device pixels; another scale would apply the ratio twice.
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
}

void VisualWithImgui::DrawView(unsigned int /*framebuffer*/) {
    if (imgui_ == nullptr) {
        return;
    }
    ImGui::SetCurrentContext(imgui_);
    if (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) {
        return;
    }
    // This sets the widget's cursor; paintGL copies it to the native window after DrawView
    // returns.
    setCursor(QtCursor(ImGui::GetMouseCursor()));
}

void VisualWithImgui::BeginImguiFrame() {
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    const auto [w, h] = GetViewSize();
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    const double seconds = clock_.nsecsElapsed() * 1e-9;
    clock_.restart();
    // ImGui demands a positive time step, so a reading of zero counts as 1/60 s.
    io.DeltaTime = seconds > 0.0 ? static_cast<float>(seconds) : 1.0f / 60.0f;
    // Take a press at x 100 and a move to 130 before any frame: this frame keeps 100 and the next
    // takes 130, so ImGui sees the press where it happened, then a drag of 30.
    if (!press_pending_ && mouse_deferred_) {
        io.MousePos = ImVec2(deferred_x_, deferred_y_);
        mouse_deferred_ = false;
    }
    press_pending_ = false;
    for (int b = 0; b < 3; ++b) {
        // A click that began and ended since the last frame has left pressed_mask_ but is still in
        // frame_pressed_mask_, so the button is down for this frame and up in the next.
        io.MouseDown[b] = ((pressed_mask_ | frame_pressed_mask_) & (1 << b)) != 0;
    }
    frame_pressed_mask_ = 0;
    if (renderer_ready_) {
        ImGui_ImplOpenGL3_NewFrame();
    }
    ImGui::NewFrame();
}

void VisualWithImgui::EndImguiFrame() {
    EndImguiFrame({});
}

void VisualWithImgui::EndImguiFrame(const std::vector<plot::AreaFill>& clears) {
    ImGui::SetCurrentContext(imgui_);
    // Render also closes the frame, so it must run even without a renderer.
    ImGui::Render();
    // A window that appears (the read-out's box, say) stays hidden in its
    // first frame while ImGui measures it, and shows in the next one, which
    // with the mouse held still and nothing new to draw would not come.
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (window->Active && window->Hidden) {
            RequestRepaint();
            break;
        }
    }
    if (!renderer_ready_) {
        return;
    }
    const auto [width, height] = GetViewSize();
    for (const plot::AreaFill& clear : clears) {
        // The pixels whose centres lie inside, as a filled rectangle covers.
        const auto column = [width = width](float x) {
            // An area from 10.4 to 20.6 covers columns 10 to 20: pixel 10 has its centre at 10.5,
            // inside, and the end value 21 is exclusive. Clamping cuts off what lies outside the
            // view.
            return std::clamp(static_cast<int>(std::floor(x + 0.5f)), 0, width);
        };
        const auto row = [height = height](float y) {
            return std::clamp(static_cast<int>(std::floor(y + 0.5f)), 0, height);
        };
        const int x0 = column(clear.min.x), x1 = column(clear.max.x);
        const int y0 = row(clear.min.y), y1 = row(clear.max.y);
        if (x1 > x0 && y1 > y0) {
            const float rgba[4] = {clear.colour.x, clear.colour.y, clear.colour.z, clear.colour.w};
            gl::ClearRect(x0, y0, x1 - x0, y1 - y0, height, rgba);
        }
    }
    const gl::SavedSwitches saved = gl::SetImguiState();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    gl::Restore(saved);
    // The glyphs live in the GL texture now: the atlas's pixel copies (tens of
    // megabytes with the Chinese glyphs) serve nothing more.
    ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    // A set TexID means the upload has happened; before that the pixels are still needed.
    if (fonts->TexID != nullptr && (fonts->TexPixelsAlpha8 != nullptr || fonts->TexPixelsRGBA32 != nullptr)) {
        fonts->ClearTexData();
    }
}

// Moves, releases, wheel and leave come through here with this view's context already current.
// While a press waits for its frame, just the latest position is kept.
void VisualWithImgui::PlaceMouse(float x, float y) {
    if (press_pending_) {
        mouse_deferred_ = true;
        deferred_x_ = x;
        deferred_y_ = y;
        return;
    }
    // A position held back earlier is out of date now; left set, it would overwrite this one in
    // BeginImguiFrame.
    mouse_deferred_ = false;
    ImGui::GetIO().MousePos = ImVec2(x, y);
}

void VisualWithImgui::leaveEvent(QEvent* event) {
    if (imgui_ != nullptr) {
        // No hover, crosshair or read-out stays behind a mouse that left.
        ImGui::SetCurrentContext(imgui_);
        // ImGui takes -FLT_MAX as no mouse.
        PlaceMouse(-FLT_MAX, -FLT_MAX);
    }
    QWidget::leaveEvent(event);
}

void VisualWithImgui::mousePressEvent(QMouseEvent* event) {
    if (imgui_ != nullptr) {
        ImGui::SetCurrentContext(imgui_);
        const double ratio = devicePixelRatioF();
        // Bypasses PlaceMouse, since the press must be seen at its own spot. A double click's
        // second press also comes here, through QWidget's default handler.
        ImGui::GetIO().MousePos = ImVec2(static_cast<float>(ratio * event->localPos().x()),
                                         static_cast<float>(ratio * event->localPos().y()));
        mouse_deferred_ = false;
        press_pending_ = true;
        const int bit = 1 << ImguiButton(event->button());
        pressed_mask_ |= bit;
        frame_pressed_mask_ |= bit;
    }
    QWidget::mousePressEvent(event);
}

void VisualWithImgui::mouseReleaseEvent(QMouseEvent* event) {
    if (imgui_ != nullptr) {
        ImGui::SetCurrentContext(imgui_);
        const double ratio = devicePixelRatioF();
        PlaceMouse(static_cast<float>(ratio * event->localPos().x()),
                   static_cast<float>(ratio * event->localPos().y()));
        // The bit in frame_pressed_mask_ stays, so a quick click still reaches the next frame.
        pressed_mask_ &= ~(1 << ImguiButton(event->button()));
    }
    QWidget::mouseReleaseEvent(event);
}

void VisualWithImgui::mouseMoveEvent(QMouseEvent* event) {
    if (imgui_ != nullptr) {
        ImGui::SetCurrentContext(imgui_);
        const double ratio = devicePixelRatioF();
        // Whole device pixels: 33 at a ratio of 1.25 is 41.25 and becomes 41.
        PlaceMouse(static_cast<float>(std::trunc(ratio * event->localPos().x())),
                   static_cast<float>(std::trunc(ratio * event->localPos().y())));
    }
    QWidget::mouseMoveEvent(event);
}

void VisualWithImgui::wheelEvent(QWheelEvent* event) {
    if (imgui_ != nullptr) {
        ImGui::SetCurrentContext(imgui_);
        const double ratio = devicePixelRatioF();
        ImGuiIO& io = ImGui::GetIO();
        PlaceMouse(static_cast<float>(ratio * event->position().x()),
                   static_cast<float>(ratio * event->position().y()));
        const QPoint pixel = event->pixelDelta(), angle = event->angleDelta();
        // A pixel delta wins when there is one; otherwise a notch of 120 counts as 1 times the
        // ratio, so 240 at 1.5 gives 3.
        const double h = pixel.x() != 0 ? ratio * pixel.x() : ratio * (angle.x() / 120);
        const double v = pixel.y() != 0 ? ratio * pixel.y() : ratio * (angle.y() / 120);
        // Added up, as several wheel events may come before a frame; ImGui zeroes both when the
        // frame ends.
        io.MouseWheelH += static_cast<float>(h);
        io.MouseWheel += static_cast<float>(v);
    }
    QWidget::wheelEvent(event);
}

}  // namespace Quorvane::visual
