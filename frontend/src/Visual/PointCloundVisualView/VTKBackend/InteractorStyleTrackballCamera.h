#pragma once

// Trackball camera style of the 3-D view: drag to rotate (left), pan
// (middle, shift+left), spin (ctrl+left), dolly (right, shift+ctrl+left) or
// turn the environment (shift+right), wheel to zoom. While no drag is in
// progress every mouse move picks the point under the cursor and reports it
// on the signal hub in sensor coordinates, and so does every wheel step once
// the camera has moved (the point under a still cursor changes with the
// zoom); character keys do nothing.

#include <vtkInteractorStyleTrackballCamera.h>

namespace Quorvane::visual {

class InteractorStyleTrackballCamera : public vtkInteractorStyleTrackballCamera {
public:
    static InteractorStyleTrackballCamera* New();
    vtkTypeMacro(InteractorStyleTrackballCamera, vtkInteractorStyleTrackballCamera);
    void PrintSelf(ostream& os, vtkIndent indent) override;

    // Attaching also installs a point picker (cell-based search, tolerance
    // 0.009 of the window diagonal) on the interactor.
    void SetInteractor(vtkRenderWindowInteractor* interactor) override;

    void OnChar() override {}
    void OnMouseMove() override;
    void OnMouseWheelForward() override;
    void OnMouseWheelBackward() override;

    // Tolerance of the hover picker, as a fraction of the window's diagonal.
    static constexpr double kPickTolerance = 0.009;

protected:
    InteractorStyleTrackballCamera() = default;
    ~InteractorStyleTrackballCamera() override = default;

private:
    void HoverPick();

public:
    InteractorStyleTrackballCamera(const InteractorStyleTrackballCamera&) = delete;
    void operator=(const InteractorStyleTrackballCamera&) = delete;
};

// Installed for parallel projection: the left button pans instead of rotating.
class InteractorStyleTrackballOrthogonalCamera : public InteractorStyleTrackballCamera {
public:
    static InteractorStyleTrackballOrthogonalCamera* New();
    vtkTypeMacro(InteractorStyleTrackballOrthogonalCamera, InteractorStyleTrackballCamera);

    void OnLeftButtonDown() override { OnMiddleButtonDown(); }
    void OnLeftButtonUp() override { OnMiddleButtonUp(); }

protected:
    InteractorStyleTrackballOrthogonalCamera() = default;
};

// Installed for perspective projection: the trackball style unchanged.
class InteractorStyleTrackballPerspectiveCamera : public InteractorStyleTrackballCamera {
public:
    static InteractorStyleTrackballPerspectiveCamera* New();
    vtkTypeMacro(InteractorStyleTrackballPerspectiveCamera, InteractorStyleTrackballCamera);

protected:
    InteractorStyleTrackballPerspectiveCamera() = default;
};

}  // namespace Quorvane::visual
