/*
 * Reads the position and scale of a box widget when its observed event fires and passes them to
 * the manipulator with the stored entity id. The values stay in the scene's axis order; they are
 * turned into the tool's order later.
 */
#include "Visual/CubInteractiveCallback.h"

#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxWidget2.h"
#include "Visual/PrimitiveManipulator.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkTransform.h>

#include <array>

namespace Quorvane::visual {

vtkStandardNewMacro(CubInteractiveCallback);

void CubInteractiveCallback::Execute(vtkObject* caller, unsigned long /*eventId*/, void* /*callData*/) {
    // SafeDownCast gives null for a caller of another type, which then ends in the early return.
    auto* widget = BoxWidget2::SafeDownCast(caller);
    auto* representation =
        widget != nullptr ? BoxRepresentation::SafeDownCast(widget->GetRepresentation()) : nullptr;
    // The state is tested before Instance() is used, because a widget event can arrive outside the
    // manipulator's lifetime.
    if (representation == nullptr || !PrimitiveManipulator::IsStartedUp() ||
        PrimitiveManipulator::IsDestroyed()) {
        return;
    }
    vtkNew<vtkTransform> transform;
    representation->GetTransform(transform);
    std::array<double, 3> translation{};
    std::array<double, 3> scale{};
    transform->GetPosition(translation.data());
    transform->GetScale(scale.data());
    PrimitiveManipulator::Instance().TakeBoxDrag(entity_, translation, scale);
}

}  // namespace Quorvane::visual
