#pragma once

// Puts a Dear ImGui overlay on a VTK render window: feeds ImGui the window
// size, frame time, mouse and keys from the interactor's events, begins an
// ImGui frame before VTK renders and draws ImGui's output after it.

#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkObject.h>
#include <vtkSmartPointer.h>

class vtkCallbackCommand;
class vtkInteractorStyle;
class vtkRenderWindowInteractor;

namespace Quorvane::visual {

class vtkDearImGuiInjector : public vtkObject {
public:
    static vtkDearImGuiInjector* New();
    vtkTypeMacro(vtkDearImGuiInjector, vtkObject);

    enum : unsigned long {
        ImGuiDrawEvent = vtkCommand::UserEvent + 1,
        ImGuiSetupEvent = vtkCommand::UserEvent + 2,
        ImGuiTearDownEvent = vtkCommand::UserEvent + 3,
    };

    void Inject(vtkRenderWindowInteractor* interactor);
    void InstallEventCallback(vtkRenderWindowInteractor* interactor);

    void PumpEvents(vtkObject* caller, unsigned long event, void* callData);
    void BeginOverlayFrame(vtkObject* caller, unsigned long event, void* callData);
    void RenderOverlay(vtkObject* caller, unsigned long event, void* callData);
    void TearDown(vtkObject* caller, unsigned long event, void* callData);
    static void InterceptEvent(vtkObject* caller, unsigned long event, void* clientData, void* callData);

    bool GetSetupFinished() const { return FinishedSetup; }
    vtkDearImGuiInjector(const vtkDearImGuiInjector&) = delete;
    void operator=(const vtkDearImGuiInjector&) = delete;

protected:
    vtkDearImGuiInjector();
    ~vtkDearImGuiInjector() override;

private:
    void ShutDownRenderer();

    vtkSmartPointer<vtkRenderWindowInteractor> Interactor;
    vtkNew<vtkCallbackCommand> EventInterceptor;
    vtkSmartPointer<vtkInteractorStyle> CurrentIStyle;
    double LastFrameTime = 0.0;
    bool MouseButtonLeftDown = false;
    bool MouseButtonRightDown = false;
    bool MouseButtonMiddleDown = false;
    bool FinishedSetup = false;
    bool MouseInside = true;
    bool GrabMouse = true;
    bool GrabKeyboard = true;
};

}  // namespace Quorvane::visual
