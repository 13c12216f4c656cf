/*
 * Runs an ImGui frame inside the render cycle of a VTK window and feeds it input taken from the
 * interactor's style. Inject hooks the window's start and render events: BeginOverlayFrame sets up
 * the GL backend once, copies size, time and mouse state into ImGui's IO and starts the frame, and
 * RenderOverlay ends it and draws the result. Between frames, InterceptEvent records buttons and
 * keys and then calls the style's own handlers. The parts share ImGui's current context and the
 * FinishedSetup flag, which keeps RenderOverlay from ending a frame before the backend exists.
 */
#include "vtkDearImGuiInjector.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <vtkCallbackCommand.h>
#include <vtkInteractorStyle.h>
#include <vtkInteractorStyleSwitch.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLFramebufferObject.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include <chrono>
#include <string>
#include <unordered_map>

namespace Quorvane::visual {
namespace {

// VTK key symbols to the key codes ImGui is fed (the Windows virtual keys).
const std::unordered_map<std::string, int>& KeyTable() {
    // Built once, on the first lookup, and only read afterwards. BeginOverlayFrame's KeyMap must
    // use these same codes, because the code found here becomes the index into KeysDown.
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t = {
            {"Cancel", 3},     {"BackSpace", 8},     {"Tab", 9},       {"Clear", 12},   {"Return", 13},
            {"Shift_L", 16},   {"Control_L", 17},    {"Alt_L", 18},    {"Pause", 19},   {"Caps_Lock", 20},
            {"Escape", 27},    {"space", 32},        {"Prior", 33},    {"Next", 34},    {"End", 35},
            {"Home", 36},      {"Left", 37},         {"Up", 38},       {"Right", 39},   {"Down", 40},
            {"Select", 41},    {"Execute", 43},      {"Snapshot", 44}, {"Insert", 45},  {"Delete", 46},
            {"Help", 47},      {"Win_L", 91},        {"Win_R", 92},    {"App", 93},     {"asterisk", 106},
            {"plus", 107},     {"bar", 108},         {"minus", 109},   {"period", 110}, {"slash", 111},
            {"Num_Lock", 144}, {"Scroll_Lock", 145},
        };
        // A digit's code is its ASCII value, so "1" gives 49. "0" has no entry and gets 48 from
        // the fallback in KeyCodeOf.
        for (char c = '1'; c <= '9'; ++c) {
            t[std::string(1, c)] = c;
        }
        // Letters take the code of their capital: "a" gives 65 and "z" gives 90. A symbol "A" is
        // not in the table, but its key code 'A' is 65 as well, so both cases end on one index.
        for (char c = 'a'; c <= 'z'; ++c) {
            t[std::string(1, c)] = c - 'a' + 65;
        }
        // The keypad digits have codes apart from the main row: "KP_0" gives 96 and "KP_9" gives
        // 105.
        for (int k = 0; k <= 9; ++k) {
            t["KP_" + std::to_string(k)] = 96 + k;
        }
        // "F1" gives 112 and "F24" gives 135.
        for (int f = 1; f <= 24; ++f) {
            t["F" + std::to_string(f)] = 111 + f;
        }
        return t;
    }();
    return table;
}

// Shapes without a case of their own, such as ImGui's text-input cursor, fall back to VTK's
// default cursor.
int CursorFor(ImGuiMouseCursor cursor) {
    switch (cursor) {
        case ImGuiMouseCursor_Arrow:
            return VTK_CURSOR_ARROW;
        case ImGuiMouseCursor_ResizeAll:
            return VTK_CURSOR_SIZEALL;
        case ImGuiMouseCursor_ResizeNS:
            return VTK_CURSOR_SIZENS;
        case ImGuiMouseCursor_ResizeEW:
            return VTK_CURSOR_SIZEWE;
        case ImGuiMouseCursor_ResizeNESW:
            return VTK_CURSOR_SIZENE;
        case ImGuiMouseCursor_ResizeNWSE:
            return VTK_CURSOR_SIZENW;
        case ImGuiMouseCursor_Hand:
            return VTK_CURSOR_HAND;
        default:
            return VTK_CURSOR_DEFAULT;
    }
}

// Looks the key symbol up first, since keys such as the arrows have no character to go by. A
// missing or unlisted symbol falls through to the character code.
int KeyCodeOf(vtkRenderWindowInteractor* interactor) {
    const char* sym = interactor->GetKeySym();
    if (sym != nullptr) {
        auto it = KeyTable().find(sym);
        if (it != KeyTable().end()) {
            return it->second;
        }
    }
    // The cast to unsigned keeps characters above 127 from turning negative, so the result of this
    // branch stays within 0 to 255.
    return static_cast<unsigned char>(interactor->GetKeyCode());
}

}  // namespace

vtkStandardNewMacro(vtkDearImGuiInjector);

vtkDearImGuiInjector::vtkDearImGuiInjector() {
    // Checks that the ImGui headers compiled in here agree with the linked library on version and
    // structure sizes.
    IMGUI_CHECKVERSION();
    // GetIO works on the current context, so the new one has to be current while its settings are
    // made. A context that was current before is then put back.
    ImGuiContext* const current = ImGui::GetCurrentContext();
    ImGuiContext* const own = ImGui::CreateContext();
    // The overlay keeps no window layout between runs: no "imgui.ini" in the
    // working folder.
    ImGui::SetCurrentContext(own);
    ImGui::GetIO().IniFilename = nullptr;
    if (current != nullptr) {
        ImGui::SetCurrentContext(current);
    }
}

vtkDearImGuiInjector::~vtkDearImGuiInjector() {
    if (ImGui::GetCurrentContext() != nullptr) {
        // A host widget's interactor never fires its exit event: the renderer
        // set up on the first frame goes here, in the window's GL context.
        ShutDownRenderer();
        // This has to come after ShutDownRenderer, which reads the backend's data through the
        // context's IO.
        ImGui::DestroyContext();
    }
    // The style can outlive this object, and the interceptor's client data is a bare pointer to
    // it. Without the removal a later event would call into freed memory.
    if (CurrentIStyle) {
        CurrentIStyle->RemoveObserver(EventInterceptor);
    }
}

// Connects the overlay to an interactor that already has its render window; with either one null
// nothing is hooked up. No GL work happens here, as the backend waits for the first usable frame
// in BeginOverlayFrame.
void vtkDearImGuiInjector::Inject(vtkRenderWindowInteractor* interactor) {
    if (FinishedSetup) {
        vtkErrorMacro(<< "Inject must be called only once!");
    }
    Interactor = interactor;
    if (interactor == nullptr || interactor->GetRenderWindow() == nullptr) {
        return;
    }
    // InterceptEvent is static, so it reaches this object only through the client data. Both must
    // be set before InstallEventCallback puts the command on a style.
    EventInterceptor->SetClientData(this);
    EventInterceptor->SetCallback(&vtkDearImGuiInjector::InterceptEvent);
    vtkRenderWindow* window = interactor->GetRenderWindow();
    // An interactor whose StartEvent is observed fires that event in Start instead of running its
    // own loop, so PumpEvents takes the loop's place.
    interactor->AddObserver(vtkCommand::StartEvent, this, &vtkDearImGuiInjector::PumpEvents, 0.0f);
    // Within one render StartEvent comes before RenderEvent. That order gives ImGui its NewFrame,
    // the draw calls and then its Render.
    window->AddObserver(vtkCommand::StartEvent, this, &vtkDearImGuiInjector::BeginOverlayFrame, 0.0f);
    window->AddObserver(vtkCommand::RenderEvent, this, &vtkDearImGuiInjector::RenderOverlay, 0.0f);
    interactor->AddObserver(vtkCommand::ExitEvent, this, &vtkDearImGuiInjector::TearDown, 0.0f);
    // A host widget (Qt) never starts the interactor's own loop, so the
    // interceptor goes on the style now rather than in PumpEvents only.
    InstallEventCallback(interactor);
}

// Moves the interceptor to the interactor's present style, taking it off the earlier one first so
// that one event is not handled twice. If the interactor has no vtkInteractorStyle, the call
// returns before touching the earlier style.
void vtkDearImGuiInjector::InstallEventCallback(vtkRenderWindowInteractor* interactor) {
    auto* style = vtkInteractorStyle::SafeDownCast(interactor->GetInteractorStyle());
    if (style == nullptr) {
        return;
    }
    if (CurrentIStyle) {
        CurrentIStyle->RemoveObserver(EventInterceptor);
    }
    CurrentIStyle = nullptr;
    // A style switch only forwards to the style it has chosen, so the interceptor goes on that
    // inner style, whose handlers InterceptEvent calls. With no inner style chosen, CurrentIStyle
    // stays null and nothing is intercepted.
    if (auto* styleSwitch = vtkInteractorStyleSwitch::SafeDownCast(style)) {
        style = styleSwitch->GetCurrentStyle();
        if (style == nullptr) {
            return;
        }
    }
    CurrentIStyle = style;
    // A VTK style that has an observer for an event invokes the observer in place of its own
    // handler. An event listed here therefore needs a branch in InterceptEvent that passes it on,
    // or the style no longer reacts to it.
    for (unsigned long event : {vtkCommand::EnterEvent,
                                vtkCommand::LeaveEvent,
                                vtkCommand::MouseMoveEvent,
                                vtkCommand::LeftButtonPressEvent,
                                vtkCommand::LeftButtonReleaseEvent,
                                vtkCommand::LeftButtonDoubleClickEvent,
                                vtkCommand::MiddleButtonPressEvent,
                                vtkCommand::MiddleButtonReleaseEvent,
                                vtkCommand::MiddleButtonDoubleClickEvent,
                                vtkCommand::RightButtonPressEvent,
                                vtkCommand::RightButtonReleaseEvent,
                                vtkCommand::RightButtonDoubleClickEvent,
                                vtkCommand::MouseWheelForwardEvent,
                                vtkCommand::MouseWheelBackwardEvent,
                                vtkCommand::MouseWheelLeftEvent,
                                vtkCommand::MouseWheelRightEvent,
                                vtkCommand::ExposeEvent,
                                vtkCommand::ConfigureEvent,
                                vtkCommand::TimerEvent,
                                vtkCommand::KeyPressEvent,
                                vtkCommand::KeyReleaseEvent,
                                vtkCommand::CharEvent}) {
        // Priority 1 puts the interceptor ahead of observers added with the default priority of 0.
        style->AddObserver(event, EventInterceptor, 1.0f);
    }
}

// Runs the event loop for programs that call the interactor's Start: handle the waiting events,
// then render, until the interactor is done. Rendering on each pass keeps the overlay moving even
// when no input arrives.
void vtkDearImGuiInjector::PumpEvents(vtkObject*, unsigned long, void*) {
    Interactor->Enable();
    Interactor->Initialize();
    while (!Interactor->GetDone()) {
        // Repeated on each pass because an event handled in the last one may have changed the
        // interactor's style or the switch's choice.
        InstallEventCallback(Interactor);
        Interactor->ProcessEvents();
        if (CurrentIStyle) {
            CurrentIStyle->RemoveObserver(EventInterceptor);
        }
        // An exit event inside ProcessEvents runs TearDown, which marks the interactor done and
        // shuts the GL backend down. The second test keeps this loop from rendering another frame
        // after that.
        if (!Interactor->GetDone()) {
            Interactor->GetRenderWindow()->Render();
        }
    }
}

// Runs at the start of a window render and opens the ImGui frame that RenderOverlay closes. Input
// gathered by InterceptEvent since the last frame takes effect here.
void vtkDearImGuiInjector::BeginOverlayFrame(vtkObject* caller, unsigned long, void*) {
    auto* window = vtkRenderWindow::SafeDownCast(caller);
    // StartEvent also fires for the window's very first render, when it still counts as never
    // rendered. That render gets no overlay: setup is put off, and RenderOverlay returns because
    // FinishedSetup is still false.
    if (ImGui::GetCurrentContext() == nullptr || window == nullptr || window->GetNeverRendered()) {
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    if (!FinishedSetup) {
        io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
        const std::pair<ImGuiKey, int> keys[] = {
            {ImGuiKey_Tab, 9},          {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39},
            {ImGuiKey_UpArrow, 38},     {ImGuiKey_DownArrow, 40}, {ImGuiKey_PageUp, 33},
            {ImGuiKey_PageDown, 34},    {ImGuiKey_Home, 36},      {ImGuiKey_End, 35},
            {ImGuiKey_Insert, 45},      {ImGuiKey_Delete, 46},    {ImGuiKey_Backspace, 8},
            {ImGuiKey_Space, 32},       {ImGuiKey_Enter, 13},     {ImGuiKey_Escape, 27},
            {ImGuiKey_KeyPadEnter, 13}, {ImGuiKey_A, 65},         {ImGuiKey_C, 67},
            {ImGuiKey_V, 86},           {ImGuiKey_X, 88},         {ImGuiKey_Y, 89},
            {ImGuiKey_Z, 90},
        };
        // KeyMap tells ImGui which KeysDown index stands for each named key. Enter and KeyPadEnter
        // share 13, so ImGui sees both go down together.
        for (const auto& key : keys) {
            io.KeyMap[key.first] = key.second;
        }
        io.BackendPlatformName = window->GetClassName();
        io.ImeWindowHandle = window->GetGenericWindowId();
        // If the backend fails to start, the flag stays false and the next frame tries the whole
        // block again.
        FinishedSetup = ImGui_ImplOpenGL3_Init();
        // Observers get the flag's address, and it is tested only after they have run, so one that
        // clears it also stops this frame.
        InvokeEvent(ImGuiSetupEvent, &FinishedSetup);
        if (!FinishedSetup) {
            return;
        }
    }
    // With a scale of 1, ImGui's units are the pixels of GetSize, the same ones the interactor's
    // event positions are turned into below.
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    const int* size = window->GetSize();
    io.DisplaySize = ImVec2(static_cast<float>(size[0]), static_cast<float>(size[1]));
    using namespace std::chrono;
    const double now =
        static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) /
        1000.0;
    // ImGui needs a step above zero. The first frame has no earlier time, and two frames within
    // one millisecond have equal times, so both use 1/60 s; frames 16 ms apart give 0.016.
    io.DeltaTime = LastFrameTime > 0.0 && LastFrameTime < now ? static_cast<float>(now - LastFrameTime)
                                                              : static_cast<float>(1.0 / 60.0);
    LastFrameTime = now;
    // ImGui numbers the buttons left 0, right 1, middle 2. The flags hold their value between
    // events, so a button kept down stays down over many frames.
    io.MouseDown[0] = MouseButtonLeftDown;
    io.MouseDown[1] = MouseButtonRightDown;
    io.MouseDown[2] = MouseButtonMiddleDown;
    // While the pointer is outside the window, MousePos is left alone and keeps its last value.
    if (MouseInside && Interactor) {
        const int* at = Interactor->GetLastEventPosition();
        // VTK counts rows from the bottom and ImGui from the top: in a window 300 high, row 10
        // becomes y = 290.
        io.MousePos = ImVec2(static_cast<float>(at[0]), io.DisplaySize.y - static_cast<float>(at[1]));
    }
    // NewFrame resets ImGui's cursor to the arrow, so this reads the shape the last frame asked
    // for and has to stay ahead of that call.
    if ((io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) == 0) {
        const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
        // The system cursor is hidden when ImGui wants none and also when ImGui draws its own,
        // which would otherwise show two.
        if (cursor == ImGuiMouseCursor_None || io.MouseDrawCursor) {
            window->HideCursor();
        } else {
            window->SetCurrentCursor(CursorFor(cursor));
            window->ShowCursor();
        }
    }
    // The backend goes first: on its first call it creates the GL objects and the font texture,
    // and ImGui::NewFrame needs a built font atlas.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // Observers make their ImGui calls here, where a frame is open; windows drawn in this event
    // are part of what RenderOverlay puts on screen.
    InvokeEvent(ImGuiDrawEvent);
}

// Ends the frame opened by BeginOverlayFrame and draws it over the scene. FinishedSetup is tested
// because ImGui::Render must not run without a NewFrame before it.
void vtkDearImGuiInjector::RenderOverlay(vtkObject* caller, unsigned long, void*) {
    auto* window = vtkOpenGLRenderWindow::SafeDownCast(caller);
    if (window == nullptr || ImGui::GetCurrentContext() == nullptr || !FinishedSetup) {
        return;
    }
    ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    if (fonts == nullptr || !fonts->IsBuilt()) {
        return;
    }
    ImGui::Render();
    // The overlay is drawn into the framebuffer VTK renders the scene into, so it becomes part of
    // the same picture.
    window->GetRenderFramebuffer()->Bind();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    window->GetRenderFramebuffer()->UnBind();
    // The glyphs live in the GL texture now: the atlas's pixel copies (tens of
    // megabytes with the Chinese glyphs) serve nothing more.
    if (fonts->TexID != nullptr && (fonts->TexPixelsAlpha8 != nullptr || fonts->TexPixelsRGBA32 != nullptr)) {
        // This frees only the pixels held in main memory. Glyph sizes and texture coordinates
        // stay, and text layout goes on using them.
        fonts->ClearTexData();
    }
}

// Answers the interactor's exit event. Marking the interactor done ends the loop in PumpEvents,
// and observers hear of the teardown only after the GL backend is gone.
void vtkDearImGuiInjector::TearDown(vtkObject*, unsigned long, void*) {
    if (Interactor) {
        Interactor->SetDone(true);
    }
    ShutDownRenderer();
    InvokeEvent(ImGuiTearDownEvent);
}

// Reached from both TearDown and the destructor. FinishedSetup is tested first, so an injector
// that never drew a frame returns without asking for ImGui's IO.
void vtkDearImGuiInjector::ShutDownRenderer() {
    // The backend clears its data on shut-down; a second call would fail.
    if (!FinishedSetup || ImGui::GetIO().BackendRendererUserData == nullptr) {
        return;
    }
    // The backend deletes GL objects, which only works while the context they were made in is
    // current.
    if (Interactor && Interactor->GetRenderWindow()) {
        Interactor->GetRenderWindow()->MakeCurrent();
    }
    ImGui_ImplOpenGL3_Shutdown();
}

// Stands in for the style's own event handling: it updates the injector's flags and ImGui's IO,
// then calls the matching style handler itself. It runs between frames, so ImGui acts on the new
// state at the next BeginOverlayFrame.
void vtkDearImGuiInjector::InterceptEvent(vtkObject* caller, unsigned long event, void* clientData, void*) {
    auto* self = static_cast<vtkDearImGuiInjector*>(clientData);
    auto* style = vtkInteractorStyle::SafeDownCast(caller);
    if (self == nullptr || style == nullptr || ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    // ImGui's wish to have the mouse or keyboard holds an event back from the style only when the
    // matching Grab flag is false. ImGui's own state is updated either way.
    const bool passMouse = !io.WantCaptureMouse || self->GrabMouse;
    const bool passKeys = !io.WantCaptureKeyboard || self->GrabKeyboard;
    vtkRenderWindowInteractor* interactor = style->GetInteractor();
    // Mouse events: what each does to ImGui's state, and the style's handler.
    using Handler = void (vtkInteractorStyle::*)();
    // One row describes one event, with member pointers naming the flag and the handler. The table
    // is built on each call because its wheel entries point into the current context's IO.
    struct MouseEvent {
        unsigned long event;
        bool vtkDearImGuiInjector::*button;  // press or release flag, or none
        int doubleClick;                     // ImGui button set on a double click, or -1
        float* wheel;                        // ImGui wheel to set, or none
        float wheelValue;
        Handler handler;
    } const mouse[] = {
        {vtkCommand::MouseMoveEvent, nullptr, -1, nullptr, 0, &vtkInteractorStyle::OnMouseMove},
        {vtkCommand::LeftButtonPressEvent, &vtkDearImGuiInjector::MouseButtonLeftDown, -1, nullptr, 0,
         &vtkInteractorStyle::OnLeftButtonDown},
        {vtkCommand::LeftButtonReleaseEvent, &vtkDearImGuiInjector::MouseButtonLeftDown, -1, nullptr, 0,
         &vtkInteractorStyle::OnLeftButtonUp},
        {vtkCommand::MiddleButtonPressEvent, &vtkDearImGuiInjector::MouseButtonMiddleDown, -1, nullptr, 0,
         &vtkInteractorStyle::OnMiddleButtonDown},
        {vtkCommand::MiddleButtonReleaseEvent, &vtkDearImGuiInjector::MouseButtonMiddleDown, -1, nullptr, 0,
         &vtkInteractorStyle::OnMiddleButtonUp},
        {vtkCommand::RightButtonPressEvent, &vtkDearImGuiInjector::MouseButtonRightDown, -1, nullptr, 0,
         &vtkInteractorStyle::OnRightButtonDown},
        {vtkCommand::RightButtonReleaseEvent, &vtkDearImGuiInjector::MouseButtonRightDown, -1, nullptr, 0,
         &vtkInteractorStyle::OnRightButtonUp},
        {vtkCommand::LeftButtonDoubleClickEvent, nullptr, 0, nullptr, 0,
         &vtkInteractorStyle::OnLeftButtonDoubleClick},
        {vtkCommand::RightButtonDoubleClickEvent, nullptr, 1, nullptr, 0,
         &vtkInteractorStyle::OnRightButtonDoubleClick},
        {vtkCommand::MiddleButtonDoubleClickEvent, nullptr, 2, nullptr, 0,
         &vtkInteractorStyle::OnMiddleButtonDoubleClick},
        {vtkCommand::MouseWheelForwardEvent, nullptr, -1, &io.MouseWheel, 1,
         &vtkInteractorStyle::OnMouseWheelForward},
        {vtkCommand::MouseWheelBackwardEvent, nullptr, -1, &io.MouseWheel, -1,
         &vtkInteractorStyle::OnMouseWheelBackward},
        {vtkCommand::MouseWheelLeftEvent, nullptr, -1, &io.MouseWheelH, 1,
         &vtkInteractorStyle::OnMouseWheelLeft},
        {vtkCommand::MouseWheelRightEvent, nullptr, -1, &io.MouseWheelH, -1,
         &vtkInteractorStyle::OnMouseWheelRight},
    };
    for (const MouseEvent& m : mouse) {
        if (m.event != event) {
            continue;
        }
        if (m.button != nullptr) {
            // Press and release rows name the same flag, so the event decides its value:
            // LeftButtonPressEvent stores true and LeftButtonReleaseEvent stores false.
            self->*m.button = event == vtkCommand::LeftButtonPressEvent ||
                              event == vtkCommand::MiddleButtonPressEvent ||
                              event == vtkCommand::RightButtonPressEvent;
        }
        if (m.doubleClick >= 0) {
            io.MouseDown[m.doubleClick] = true;
        }
        if (m.wheel != nullptr) {
            *m.wheel = m.wheelValue;
        }
        if (passMouse) {
            (style->*m.handler)();
        }
        // A mouse event is finished here; the switch below sees only events without a row in the
        // table.
        return;
    }
    switch (event) {
        case vtkCommand::EnterEvent:
            self->MouseInside = true;
            break;
        case vtkCommand::LeaveEvent:
            self->MouseInside = false;
            break;
        // Expose, configure and timer events have nothing to do with ImGui's capture, so they go
        // to the style unconditionally.
        case vtkCommand::ExposeEvent:
            style->OnExpose();
            break;
        case vtkCommand::ConfigureEvent:
            style->OnConfigure();
            break;
        case vtkCommand::TimerEvent:
            style->OnTimer();
            break;
        case vtkCommand::KeyPressEvent:
        case vtkCommand::KeyReleaseEvent: {
            const bool down = event == vtkCommand::KeyPressEvent;
            const int code = KeyCodeOf(interactor);
            io.KeyCtrl = interactor->GetControlKey() != 0;
            io.KeyShift = interactor->GetShiftKey() != 0;
            io.KeyAlt = interactor->GetAltKey() != 0;
            // KeysDown has 512 entries, and the test keeps the index inside them.
            if (code >= 0 && code < 512) {
                io.KeysDown[code] = down;
            }
            // No system key state here: the super key is what the
            // interactor's own key events say about either Windows key.
            io.KeySuper = io.KeysDown[91] || io.KeysDown[92];
            // On a release the modifiers are cleared whatever the interactor reports. This must
            // follow the assignments above, which would otherwise set them again.
            if (!down) {
                io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
            }
            if (passKeys) {
                // The style has two handlers for one key movement, and both are called for a press
                // as for a release.
                if (down) {
                    style->OnKeyPress();
                    style->OnKeyDown();
                } else {
                    style->OnKeyRelease();
                    style->OnKeyUp();
                }
            }
            break;
        }
        case vtkCommand::CharEvent: {
            // The key's text, so "+" arrives as '+' and letters keep their case.
            const unsigned char text = static_cast<unsigned char>(interactor->GetKeyCode());
            // Keys that give no text, such as the arrows, report 0 and add nothing to ImGui's
            // input.
            if (text != 0) {
                io.AddInputCharacter(text);
            }
            if (passKeys) {
                style->OnChar();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace Quorvane::visual
