/*
 * Turns mouse moves and wheel steps into camera motion and hover reports. SetInteractor installs
 * the picker that HoverPick later asks for the point under the cursor. A move drives the camera
 * while a drag state is active and otherwise leads to HoverPick, whose hit or miss goes out
 * through NotifyPick.
 */
#include "InteractorStyleTrackballCamera.h"

#include "Visual/PointCloundVisualView/VTKBackend/GridPointPicker.h"
#include "shell/UISignalsAndSlots.h"

#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPointPicker.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

namespace Quorvane::visual {

vtkStandardNewMacro(InteractorStyleTrackballCamera);
vtkStandardNewMacro(InteractorStyleTrackballOrthogonalCamera);
vtkStandardNewMacro(InteractorStyleTrackballPerspectiveCamera);

namespace {

// Both state checks come before Instance(), so the hub is not touched before start-up or after its
// end.
void NotifyPick(bool result, double x, double y, double z) {
    // Tests and tools may run the view without the program's hub.
    if (!ui::UISignalsAndSlots::IsStartedUp() || ui::UISignalsAndSlots::IsDestroyed()) {
        return;
    }
    emit ui::UISignalsAndSlots::Instance().PointCloudPickNotify(result, x, y, z);
}

}  // namespace

void InteractorStyleTrackballCamera::PrintSelf(ostream& os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
    os << indent << "MotionFactor: " << MotionFactor << "\n";
}

void InteractorStyleTrackballCamera::SetInteractor(vtkRenderWindowInteractor* interactor) {
    Superclass::SetInteractor(interactor);
    // A null interactor means the style is being detached; the base class has handled that, and
    // there is nothing to put a picker on.
    if (interactor == nullptr) {
        return;
    }
    vtkNew<GridPointPicker> picker;
    picker->UseCellsOn();
    picker->SetTolerance(kPickTolerance);
    interactor->SetPicker(picker);
}

void InteractorStyleTrackballCamera::OnMouseMove() {
    const int x = Interactor->GetEventPosition()[0];
    const int y = Interactor->GetEventPosition()[1];
    switch (State) {
        case VTKIS_ROTATE:
            // Chooses the renderer under the cursor, whose camera the motion then changes;
            // observers get the event after the change.
            FindPokedRenderer(x, y);
            Rotate();
            InvokeEvent(vtkCommand::InteractionEvent, nullptr);
            break;
        case VTKIS_PAN:
            FindPokedRenderer(x, y);
            Pan();
            InvokeEvent(vtkCommand::InteractionEvent, nullptr);
            break;
        case VTKIS_SPIN:
            FindPokedRenderer(x, y);
            Spin();
            InvokeEvent(vtkCommand::InteractionEvent, nullptr);
            break;
        case VTKIS_DOLLY:
            FindPokedRenderer(x, y);
            Dolly();
            InvokeEvent(vtkCommand::InteractionEvent, nullptr);
            break;
        case VTKIS_ENV_ROTATE:
            FindPokedRenderer(x, y);
            EnvironmentRotate();
            InvokeEvent(vtkCommand::InteractionEvent, nullptr);
            break;
        default:
            break;
    }
    // A state that the switch does not handle neither moves the camera nor picks.
    if (State == VTKIS_NONE) {
        HoverPick();
    }
}

void InteractorStyleTrackballCamera::OnMouseWheelForward() {
    Superclass::OnMouseWheelForward();
    // The base class runs a short dolly of its own and ends it, so State is none again here unless
    // a drag was already going on.
    if (State == VTKIS_NONE && Interactor != nullptr) {
        HoverPick();
    }
}

void InteractorStyleTrackballCamera::OnMouseWheelBackward() {
    Superclass::OnMouseWheelBackward();
    if (State == VTKIS_NONE && Interactor != nullptr) {
        HoverPick();
    }
}

void InteractorStyleTrackballCamera::HoverPick() {
    // Any picker derived from vtkPointPicker passes, GridPointPicker included.
    auto* picker = vtkPointPicker::SafeDownCast(Interactor->GetPicker());
    if (picker == nullptr) {
        return;  // another part replaced the picker: no hover read-out
    }
    vtkRenderWindow* window = Interactor->GetRenderWindow();
    // Only the first renderer is picked in; without a window or a renderer the result is reported
    // as a miss.
    vtkRenderer* first = window ? window->GetRenderers()->GetFirstRenderer() : nullptr;
    const int* position = Interactor->GetEventPosition();
    if (first != nullptr && picker->Pick(position[0], position[1], 0.0, first) != 0) {
        double world[3];
        // A pick at scene position (1, 2, 3) is reported as (1, 3, 2).
        picker->GetPickPosition(world);
        // The scene shows sensor coordinates with y and z exchanged.
        NotifyPick(true, world[0], world[2], world[1]);
        return;
    }
    // A miss is sent as well, so receivers learn that the cursor has left the points; its zeros
    // are no position.
    NotifyPick(false, 0.0, 0.0, 0.0);
}

}  // namespace Quorvane::visual
