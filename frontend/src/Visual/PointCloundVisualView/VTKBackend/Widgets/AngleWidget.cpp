/*
 * Switches an angle annotation on and off together with its three point handles. SetEnabled does
 * nearly all the work: it finds a renderer, makes sure a representation exists, wires each handle
 * widget to its point, then adds the representation to the renderer, and it undoes this on
 * disable. WidgetState decides whether rays, arc and handles appear at all, and HandlesShown then
 * decides about the handles alone. Enabling an already enabled widget only refreshes these
 * visibilities.
 */
#include "AngleWidget.h"

#include "AngleRepresentation3D.h"

#include <vtkCallbackCommand.h>
#include <vtkHandleRepresentation.h>
#include <vtkHandleWidget.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkWidgetEventTranslator.h>

namespace Quorvane::visual {

vtkStandardNewMacro(AngleWidget);

// Fills WidgetRep before calling the base class, which would otherwise create its own default
// type; the base call then prepares the handle representations.
void AngleWidget::CreateDefaultRepresentation() {
    if (WidgetRep == nullptr) {
        WidgetRep = AngleRepresentation3D::New();
    }
    vtkAngleWidget::CreateDefaultRepresentation();
}

int AngleWidget::HandlesShown() const {
    auto* ours = AngleRepresentation3D::SafeDownCast(WidgetRep);
    // Representations of another class have no handle switch: handles shown.
    return ours == nullptr || ours->GetHandleVisibility() ? 1 : 0;
}

void AngleWidget::SetEnabled(int enabling) {
    vtkHandleWidget* handles[3] = {Point1Widget, CenterWidget, Point2Widget};
    auto* angle = reinterpret_cast<vtkAngleRepresentation*>(WidgetRep);
    if (enabling != 0) {
        if (angle != nullptr) {
            // In the Start state no points are placed yet, so nothing is shown.
            const int shown = WidgetState == Start ? 0 : 1;
            angle->SetRay1Visibility(shown);
            angle->SetRay2Visibility(shown);
            angle->SetArcVisibility(shown);
        }
        if (WidgetState != Start) {
            for (vtkHandleWidget* handle : handles) {
                if (Interactor != nullptr) {
                    // A handle widget cannot be enabled without an interactor, so this comes
                    // first.
                    handle->SetInteractor(Interactor);
                }
                // Re-enabling an enabled annotation also honours HandleVisibility.
                handle->SetEnabled(HandlesShown());
            }
        }
        // An enabled widget stops here, with no second EnableEvent and no render from this method.
        if (Enabled != 0) {
            return;
        }
        if (Interactor == nullptr) {
            vtkErrorMacro(<< "The interactor must be set prior to enabling the widget");
            return;
        }
        if (CurrentRenderer == nullptr) {
            // Without a preset renderer, the one under the last event position is taken. If there
            // is none, the widget stays disabled and a later call can try again.
            const int* position = Interactor->GetEventPosition();
            SetCurrentRenderer(Interactor->FindPokedRenderer(position[0], position[1]));
            if (CurrentRenderer == nullptr) {
                return;
            }
        }
        Enabled = 1;
        CreateDefaultRepresentation();
        // Read again because the representation may have been created only in the line above.
        angle = reinterpret_cast<vtkAngleRepresentation*>(WidgetRep);
        WidgetRep->SetRenderer(CurrentRenderer);
        if (Parent == nullptr) {
            // With a parent, events arrive through it rather than straight from the interactor;
            // the disable branch removes the observer from the same place.
            EventTranslator->AddEventsToInteractor(Interactor, EventCallbackCommand, Priority);
        } else {
            EventTranslator->AddEventsToParent(Parent, EventCallbackCommand, Priority);
        }
        vtkHandleRepresentation* parts[3] = {angle->GetPoint1Representation(),
                                             angle->GetCenterRepresentation(),
                                             angle->GetPoint2Representation()};
        for (int i = 0; i < 3; ++i) {
            handles[i]->SetRepresentation(parts[i]);
            handles[i]->SetInteractor(Interactor);
            handles[i]->CreateDefaultRepresentation();
            if (handles[i]->GetRepresentation() != nullptr) {
                handles[i]->GetRepresentation()->SetRenderer(CurrentRenderer);
            }
        }
        // Repeated for a representation that did not exist at the first pass.
        const int shown = WidgetState == Start ? 0 : 1;
        angle->SetRay1Visibility(shown);
        angle->SetRay2Visibility(shown);
        angle->SetArcVisibility(shown);
        if (WidgetState != Start) {
            // Handles are switched only after they have a representation and a renderer. A hidden
            // handle gets SetEnabled(0), which takes it out before the render at the end.
            const int handlesShown = HandlesShown();
            for (vtkHandleWidget* handle : handles) {
                handle->SetEnabled(handlesShown);
            }
        }
        WidgetRep->BuildRepresentation();
        CurrentRenderer->AddViewProp(WidgetRep);
        // Sent once everything is in the renderer, but before the final render.
        InvokeEvent(vtkCommand::EnableEvent, nullptr);
    } else {
        if (Enabled == 0) {
            return;
        }
        Enabled = 0;
        if (Parent == nullptr) {
            Interactor->RemoveObserver(EventCallbackCommand);
        } else {
            Parent->RemoveObserver(EventCallbackCommand);
        }
        if (CurrentRenderer != nullptr) {
            // Needs CurrentRenderer, which is therefore cleared last.
            CurrentRenderer->RemoveViewProp(WidgetRep);
        }
        if (angle != nullptr) {
            angle->Ray1VisibilityOff();
            angle->Ray2VisibilityOff();
            angle->ArcVisibilityOff();
        }
        for (vtkHandleWidget* handle : handles) {
            handle->SetEnabled(0);
        }
        InvokeEvent(vtkCommand::DisableEvent, nullptr);
        // Clearing the renderer makes the next enable look one up again, unless the caller sets
        // it.
        SetCurrentRenderer(nullptr);
    }
    // Both branches end here. With a parent, no render is requested from this method.
    if (Interactor != nullptr && Parent == nullptr) {
        Interactor->Render();
    }
}

}  // namespace Quorvane::visual
