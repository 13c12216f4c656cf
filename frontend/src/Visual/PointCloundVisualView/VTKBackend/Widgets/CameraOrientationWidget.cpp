/*
 * Connects mouse moves and enabling to the gizmo's representation and limits how often a hover
 * redraws the window. A move during a drag goes to the base class; any other move is picked by the
 * representation, whose new state is compared with the old one to decide on a render.
 * ResetOrientation sets the representation's vectors and the parent camera together, so that the
 * two agree.
 */
#include "CameraOrientationWidget.h"

#include "CameraOrientationRepresentation.h"

#include <vtkCommand.h>
#include <vtkEvent.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkWidgetCallbackMapper.h>
#include <vtkWidgetEvent.h>

namespace Quorvane::visual {

vtkStandardNewMacro(CameraOrientationWidget);

CameraOrientationWidget::CameraOrientationWidget() {
    CallbackMapper->SetCallbackMethod(vtkCommand::MouseMoveEvent, vtkEvent::NoModifier, 0, 0, nullptr,
                                      vtkWidgetEvent::Rotate, this, CameraOrientationWidget::HoverMoveAction);
}

void CameraOrientationWidget::HoverMoveAction(vtkAbstractWidget* widget) {
    auto* self = static_cast<CameraOrientationWidget*>(widget);
    auto* representation = vtkCameraOrientationRepresentation::SafeDownCast(self->WidgetRep);
    if (representation == nullptr) {
        return;
    }
    if (self->WidgetState == WidgetStateType::Active || self->Interactor == nullptr) {
        Superclass::MoveAction(widget);
        return;
    }
    // Taken before ComputeInteractionState, which overwrites the state and the picked handle in
    // place.
    const int stateBefore = representation->GetInteractionState();
    const int axisBefore = representation->GetPickedAxis();
    const int dirBefore = representation->GetPickedDir();
    const WidgetStateType widgetBefore = self->WidgetState;
    const int* position = self->Interactor->GetEventPosition();
    representation->ComputeInteractionState(position[0], position[1], 1);
    const auto state = representation->GetInteractionStateAsEnum();
    if (state == vtkCameraOrientationRepresentation::InteractionStateType::Outside) {
        self->WidgetState = WidgetStateType::Inactive;
    } else if (state == vtkCameraOrientationRepresentation::InteractionStateType::Hovering) {
        self->WidgetState = WidgetStateType::Hot;
    }
    // Applied before the comparison, which reads the representation's state afresh, so a change
    // made by this call also leads to a render.
    representation->ApplyInteractionState(state);
    if (representation->GetInteractionState() != stateBefore ||
        representation->GetPickedAxis() != axisBefore || representation->GetPickedDir() != dirBefore ||
        self->WidgetState != widgetBefore) {
        ++self->hover_renders_;
        self->Render();
    }
}

void CameraOrientationWidget::CreateDefaultRepresentation() {
    if (WidgetRep == nullptr) {
        // New returns an object with one reference, which WidgetRep takes over; adding another
        // here would leak it.
        WidgetRep = CameraOrientationRepresentation::New();
    }
}

void CameraOrientationWidget::SetEnabled(int enabling) {
    // The base attaches the gizmo first; only then is there a viewport to square.
    Superclass::SetEnabled(enabling);
    if (enabling != 0) {
        SquareResize();
    }
}

void CameraOrientationWidget::ResetOrientation() {
    auto* representation = CameraOrientationRepresentation::SafeDownCast(WidgetRep);
    if (representation == nullptr) {
        return;
    }
    double back[3] = {0.0, -1.0, 0.0};
    double up[3] = {0.0, 0.0, 1.0};
    representation->SetBackAndUp(back, up);
    OrientParentCamera(back, up);
}

}  // namespace Quorvane::visual
