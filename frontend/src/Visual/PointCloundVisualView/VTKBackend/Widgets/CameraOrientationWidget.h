#pragma once

// The 3-D view's corner gizmo: a fixed 120 x 120 pixel viewport 10 pixels
// from the upper right corner that shows the parent camera's orientation; a
// click on a handle turns the parent camera to look along that axis (with an
// animation), a drag rotates it while the container may show.

#include <vtkCameraInterpolator.h>  // the base holds one by vtkNew
#include <vtkCameraOrientationWidget.h>

namespace Quorvane::visual {

class CameraOrientationWidget : public vtkCameraOrientationWidget {
public:
    static CameraOrientationWidget* New();
    vtkTypeMacro(CameraOrientationWidget, vtkCameraOrientationWidget);

    // Creates a CameraOrientationRepresentation when none is set.
    void CreateDefaultRepresentation() override;

    // Also squares the gizmo's viewport at once: the window may have been
    // sized before the gizmo was attached, and it squares itself only on a
    // resize.
    void SetEnabled(int enabling) override;

    // The view from +Y towards -Y with +Z up (the "Z" handle's view), without
    // animation or render.
    void ResetOrientation();

    // Moves the parent camera to f - d * back (d its distance to the focal
    // point f) with the given view-up; the interpolator keeps the start and
    // end as key frames 0 and AnimatorTotalFrames - 1.
    void OrientParentCamera(double back[3], double up[3]) { Superclass::OrientParentCamera(back, up); }

    // Renders made by mouse moves that passed over the view (for the tests).
    int GetHoverRenders() const { return hover_renders_; }

protected:
    // Binds mouse moves to HoverMoveAction instead of the base's action.
    CameraOrientationWidget();
    ~CameraOrientationWidget() override = default;

    // A move while no drag runs renders only when what the gizmo shows (its
    // state, the container, the highlighted handle) changed: the render is
    // of the whole window, which a large cloud makes slow.
    static void HoverMoveAction(vtkAbstractWidget* widget);

private:
    int hover_renders_ = 0;

public:
    CameraOrientationWidget(const CameraOrientationWidget&) = delete;
    void operator=(const CameraOrientationWidget&) = delete;
};

}  // namespace Quorvane::visual
