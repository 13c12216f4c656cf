/*
 * Rebinds mouse presses of VTK's box widget so that the right button does nothing and a refused
 * press leaves no trace. The constructor registers static callbacks, which receive the widget as
 * an argument and call the base class action first. They then compare WidgetState with Active to
 * tell whether a drag began, and reset the representation if it did not.
 */
#include "BoxWidget2.h"

#include "BoxRepresentation.h"

#include <vtkCommand.h>
#include <vtkEvent.h>
#include <vtkObjectFactory.h>
#include <vtkWidgetCallbackMapper.h>
#include <vtkWidgetEvent.h>

namespace Quorvane::visual {

vtkStandardNewMacro(BoxWidget2);

BoxWidget2::BoxWidget2() {
    // Callbacks are stored per widget event, so these registrations replace those made by the base
    // constructor.
    CallbackMapper->SetCallbackMethod(vtkCommand::LeftButtonPressEvent, vtkEvent::NoModifier, 0, 0, nullptr,
                                      vtkWidgetEvent::Select, this, BoxWidget2::GuardedSelectAction);
    // The replacement for Translate also serves Ctrl or Shift with the left button, which the base
    // class maps to the same widget event.
    CallbackMapper->SetCallbackMethod(vtkCommand::MiddleButtonPressEvent, vtkEvent::AnyModifier, 0, 0,
                                      nullptr, vtkWidgetEvent::Translate, this,
                                      BoxWidget2::GuardedTranslateAction);
    // The right button belongs to the camera.
    CallbackMapper->SetCallbackMethod(vtkCommand::RightButtonPressEvent, vtkEvent::AnyModifier, 0, 0, nullptr,
                                      vtkWidgetEvent::Scale, this, BoxWidget2::IgnoreAction);
    // The release is bound to the empty action as well, so neither half of a right click reaches
    // the base class's scaling code.
    CallbackMapper->SetCallbackMethod(vtkCommand::RightButtonReleaseEvent, vtkEvent::AnyModifier, 0, 0,
                                      nullptr, vtkWidgetEvent::EndScale, this, BoxWidget2::IgnoreAction);
}

void BoxWidget2::CreateDefaultRepresentation() {
    // A representation supplied by the caller is kept.
    if (WidgetRep == nullptr) {
        WidgetRep = BoxRepresentation::New();
    }
}

// A press that starts no drag must not leave a picking state behind: the
// scene manager reads a state other than Outside as "the user is dragging".
void BoxWidget2::GuardedSelectAction(vtkAbstractWidget* widget) {
    auto* self = static_cast<BoxWidget2*>(widget);
    SelectAction(widget);
    // The base action sets Active only when it accepts the press. In that case the interaction
    // state must stay, because it tells the following moves what to drag.
    if (self->WidgetState != Active && self->WidgetRep != nullptr) {
        static_cast<vtkBoxRepresentation*>(self->WidgetRep)
            ->SetInteractionState(vtkBoxRepresentation::Outside);
    }
}

void BoxWidget2::GuardedTranslateAction(vtkAbstractWidget* widget) {
    auto* self = static_cast<BoxWidget2*>(widget);
    // The base action may set a translating state, so the check has to come after it.
    TranslateAction(widget);
    if (self->WidgetState != Active && self->WidgetRep != nullptr) {
        static_cast<vtkBoxRepresentation*>(self->WidgetRep)
            ->SetInteractionState(vtkBoxRepresentation::Outside);
    }
}

}  // namespace Quorvane::visual
