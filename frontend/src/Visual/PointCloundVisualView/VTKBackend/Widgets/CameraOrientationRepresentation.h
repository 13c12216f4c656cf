#pragma once

// Look and picking of the 3-D view's corner gizmo: three coloured shafts and
// six labelled handles. The scene shows sensor height on Y and the scan
// direction on Z, so the Y handles read "Z" and the Z handles "Y". A click
// on a handle sets Back and Up to the view along that axis; a drag turns the
// camera only while the container may show (perspective view).

#include <vtkCameraOrientationRepresentation.h>

namespace Quorvane::visual {

class CameraOrientationRepresentation : public vtkCameraOrientationRepresentation {
public:
    static CameraOrientationRepresentation* New();
    vtkTypeMacro(CameraOrientationRepresentation, vtkCameraOrientationRepresentation);

    void EndWidgetInteraction(double newEventPos[2]) override;
    // Lets the widget set the view of ResetOrientation.
    void SetBackAndUp(const double back[3], const double up[3]);
    // Whether the container may show on hover and a drag may turn the
    // camera (perspective view only). Held here: the base's flag is the
    // container actor's own visibility, which hovering switches on.
    void SetContainerVisibility(bool visible);
    bool GetContainerVisibility() const { return ContainerAllowed; }
    void ContainerVisibilityOn() override { SetContainerVisibility(true); }
    void ContainerVisibilityOff() override { SetContainerVisibility(false); }

    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;
    vtkTypeBool HasTranslucentPolygonalGeometry() override;

    int GetLastPickedAxis() const { return LastPickedAx; }
    int GetLastPickedDir() const { return LastPickedDir; }
    const char* GetLabel(int axis, int direction) const { return AxisLabelsText[axis][direction]; }

protected:
    CameraOrientationRepresentation();
    ~CameraOrientationRepresentation() override = default;

    void Rotate(double newEventPos[2]) override;

private:
    bool ContainerAllowed = true;

public:
    CameraOrientationRepresentation(const CameraOrientationRepresentation&) = delete;
    void operator=(const CameraOrientationRepresentation&) = delete;
};

}  // namespace Quorvane::visual
