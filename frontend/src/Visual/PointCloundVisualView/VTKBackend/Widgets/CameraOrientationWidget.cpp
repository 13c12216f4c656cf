#include "CameraOrientationWidget.h"

#include "CameraOrientationRepresentation.h"

#include <vtkObjectFactory.h>

namespace Quorvane::visual {

vtkStandardNewMacro(CameraOrientationWidget);

void CameraOrientationWidget::CreateDefaultRepresentation() {
    if (WidgetRep == nullptr) {
        WidgetRep = CameraOrientationRepresentation::New();
    }
}

void CameraOrientationWidget::SetEnabled(int enabling) {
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
