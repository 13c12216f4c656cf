#include "AngleWidget.h"

#include "AngleRepresentation3D.h"

#include <vtkHandleWidget.h>
#include <vtkObjectFactory.h>

namespace Quorvane::visual {

vtkStandardNewMacro(AngleWidget);

void AngleWidget::CreateDefaultRepresentation() {
    if (WidgetRep == nullptr) {
        WidgetRep = AngleRepresentation3D::New();
    }
    vtkAngleWidget::CreateDefaultRepresentation();
}

void AngleWidget::SetEnabled(int enabling) {
    Superclass::SetEnabled(enabling);
    auto* representation = AngleRepresentation3D::SafeDownCast(WidgetRep);
    // Re-enabling an enabled annotation also honours HandleVisibility.
    if (enabling != 0 && Enabled != 0 && representation != nullptr && WidgetState != Start &&
        !representation->GetHandleVisibility()) {
        Point1Widget->SetEnabled(0);
        CenterWidget->SetEnabled(0);
        Point2Widget->SetEnabled(0);
    }
}

}  // namespace Quorvane::visual
