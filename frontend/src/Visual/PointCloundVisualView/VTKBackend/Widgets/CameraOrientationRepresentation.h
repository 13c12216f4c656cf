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
    // The container shown as far as it may show, or hidden; both mark the look changed.
    virtual void ShowContainer();
    virtual void HideContainer();
    bool IsContainerShown() const;

    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;
    vtkTypeBool HasTranslucentPolygonalGeometry() override;

    int GetLastPickedAxis() const { return LastPickedAx; }
    int GetLastPickedDir() const { return LastPickedDir; }
    const char* GetLabel(int axis, int direction) const { return AxisLabelsText[axis][direction]; }
    vtkImageData* GetLabelImage(int axis, int direction) { return LabelImages[axis][direction]; }

protected:
    CameraOrientationRepresentation();
    ~CameraOrientationRepresentation() override = default;

    void Rotate(double newEventPos[2]) override;
    // Rasterises a label again only when its look changed (text, colour,
    // opacity, font, resolution): the same pixels without six text
    // rasterisations in every opaque pass.
    void HighlightHandle() override;

private:
    struct LabelLook {
        const char* text = nullptr;
        vtkMTimeType property = 0;
        int dpi = 0;
        bool operator==(const LabelLook& other) const {
            return text == other.text && property == other.property && dpi == other.dpi;
        }
    };
    LabelLook Rasterised[3][2];

    bool ContainerAllowed = true;

public:
    CameraOrientationRepresentation(const CameraOrientationRepresentation&) = delete;
    void operator=(const CameraOrientationRepresentation&) = delete;
};

}  // namespace Quorvane::visual
