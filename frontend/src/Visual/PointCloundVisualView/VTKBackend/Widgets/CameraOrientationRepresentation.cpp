/*
 * Sets the look of the gizmo's labels and shafts, gates its container and turns a finished click
 * into a view direction. Picking leaves its result in PickedAxis and PickedDir; HighlightHandle
 * reads them to colour the labels, and EndWidgetInteraction reads them to choose Back and Up,
 * remembering the pick for the next click. ContainerAllowed is the shared gate: it decides whether
 * the container may be drawn and whether a drag yields any rotation.
 */
#include "CameraOrientationRepresentation.h"

#include <vtkActor.h>
#include <vtkDoubleArray.h>
#include <vtkEllipticalButtonSource.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>
#include <vtkTextRenderer.h>
#include <vtkTexture.h>
#include <vtkWindow.h>

#include <algorithm>

namespace Quorvane::visual {

vtkStandardNewMacro(CameraOrientationRepresentation);

namespace {

// Per axis: shaft and plus-label background, minus-label background.
constexpr double kPlusColours[3][3] = {{0.870, 0.254, 0.188}, {0.952, 0.752, 0.090}, {0.654, 0.823, 0.549}};
constexpr double kMinusColours[3][3] = {{0.655, 0.157, 0.106}, {0.898, 0.698, 0.047}, {0.490, 0.737, 0.333}};

// Back and Up per handle (axis * 2 + direction).
constexpr double kBack[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
// Back is the direction the camera looks in, so handle 0, the plus end of axis 0, has (-1, 0, 0).
// Up is Z except for handles 4 and 5, which look along Z themselves; an up vector parallel to the
// view would leave the camera's roll undefined.
constexpr double kUp[6][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

}  // namespace

CameraOrientationRepresentation::CameraOrientationRepresentation() {
    static const char* const labels[3][2] = {{"X", "-X"}, {"Z", "-Z"}, {"Y", "-Y"}};
    for (int axis = 0; axis < 3; ++axis) {
        AxesColors->SetTuple3(axis, kPlusColours[axis][0], kPlusColours[axis][1], kPlusColours[axis][2]);
        for (int direction = 0; direction < 2; ++direction) {
            AxisLabelsText[axis][direction] = labels[axis][direction];
            vtkTextProperty* text = AxisVectorTextProperties[axis][direction];
            const double* background = direction == 0 ? kPlusColours[axis] : kMinusColours[axis];
            text->SetBackgroundColor(background[0], background[1], background[2]);
            text->SetBackgroundOpacity(1.0);
            text->SetFontFamilyToArial();
            text->SetFontSize(128);
            text->BoldOn();
            text->SetJustificationToCentered();
            text->SetVerticalJustificationToCentered();
        }
    }
    // SetTuple3 writes values without raising the array's modification time, so the change has to
    // be announced by hand or a pipeline that has already run would keep the old colours.
    AxesColors->Modified();
    Skeleton->Modified();
}

// Copies three values from each array, so the caller's arrays need not outlive the call. No camera
// is moved here.
void CameraOrientationRepresentation::SetBackAndUp(const double back[3], const double up[3]) {
    std::copy(back, back + 3, Back);
    std::copy(up, up + 3, Up);
    Modified();
}

void CameraOrientationRepresentation::SetContainerVisibility(bool visible) {
    if (ContainerAllowed == visible) {
        return;
    }
    ContainerAllowed = visible;
    // Allowing the container does not make it appear by itself: with the pointer outside the gizmo
    // the base is given false, and the container waits for the next hover. Disallowing it hides it
    // at once, whatever the state.
    Superclass::SetContainerVisibility(visible &&
                                       GetInteractionStateAsEnum() != InteractionStateType::Outside);
    Modified();
}

void CameraOrientationRepresentation::ShowContainer() {
    Container->SetVisibility(ContainerAllowed);
    Modified();
}

void CameraOrientationRepresentation::HideContainer() {
    Container->VisibilityOff();
    Modified();
}

bool CameraOrientationRepresentation::IsContainerShown() const {
    return Container->GetVisibility() != 0;
}

// Hovering can switch the container actor on between two renders, so the gate is applied again
// before the base draws.
int CameraOrientationRepresentation::RenderOpaqueGeometry(vtkViewport* viewport) {
    if (!ContainerAllowed) {
        Container->VisibilityOff();
    }
    return Superclass::RenderOpaqueGeometry(viewport);
}

int CameraOrientationRepresentation::RenderTranslucentPolygonalGeometry(vtkViewport* viewport) {
    if (!ContainerAllowed) {
        Container->VisibilityOff();
    }
    return Superclass::RenderTranslucentPolygonalGeometry(viewport);
}

// Gated like the drawing passes, so that the answer is not based on a container that may not be
// shown.
vtkTypeBool CameraOrientationRepresentation::HasTranslucentPolygonalGeometry() {
    if (!ContainerAllowed) {
        Container->VisibilityOff();
    }
    return Superclass::HasTranslucentPolygonalGeometry();
}

void CameraOrientationRepresentation::HighlightHandle() {
    if (Renderer == nullptr) {
        return;
    }
    vtkWindow* window = Renderer->GetVTKWindow();
    const int dpi = window != nullptr ? window->GetDPI() : 100;
    vtkTextRenderer* rasteriser = vtkTextRenderer::GetInstance();
    if (rasteriser == nullptr) {
        return;
    }
    // Without padding to a power of two the image is as large as the rendered text, and its
    // dimensions can serve directly as texture dimensions below.
    rasteriser->SetScaleToPowerOfTwo(false);
    for (int axis = 0; axis < 3; ++axis) {
        for (int direction = 0; direction < 2; ++direction) {
            const bool selected = axis == PickedAxis && direction == PickedDir;
            vtkTextProperty* text = AxisVectorTextProperties[axis][direction];
            const double grey = selected ? 1.0 : 0.0;
            // These setters raise the property's modification time only when a value really
            // changes. That keeps the time usable as part of the cache key below, which must
            // therefore be read after them.
            text->SetColor(grey, grey, grey);
            // Minus labels show only while their handle is the picked one.
            text->SetOpacity(direction == 0 || selected ? 1.0 : 0.0);
            const LabelLook look{AxisLabelsText[axis][direction], text->GetMTime(), dpi};
            // The text is compared by address, not by content. A fresh entry holds a null text, so
            // each label is rasterised at least once.
            if (look == Rasterised[axis][direction]) {
                continue;
            }
            rasteriser->RenderString(text, AxisLabelsText[axis][direction], LabelImages[axis][direction],
                                     nullptr, dpi);
            Rasterised[axis][direction] = look;
            // The handle shows its label only with the texture bound and its
            // texture coordinates spanning the label image's pixels.
            const int* size = LabelImages[axis][direction]->GetDimensions();
            HandleSources[axis][direction]->SetTextureDimensions(size[0], size[1]);
            Handles[axis][direction]->SetTexture(LabelTextures[axis][direction]);
        }
    }
}

void CameraOrientationRepresentation::Rotate(double newEventPos[2]) {
    if (!ContainerAllowed) {
        // Orthographic view: no free rotation, and no stale turn from the
        // last perspective drag applied on every move.
        Azimuth = 0.0;
        Elevation = 0.0;
        return;
    }
    Superclass::Rotate(newEventPos);
}

// Runs when the button is released. A first click on the X handle finds no earlier pick, stores
// (0, 0) and sets Back to (-1, 0, 0). A second click there matches the stored pick, switches the
// direction to 1 and sets Back to (1, 0, 0). A third no longer matches, since (0, 1) was stored,
// and uses direction 0 again.
void CameraOrientationRepresentation::EndWidgetInteraction(double newEventPos[2]) {
    const InteractionStateType state = GetInteractionStateAsEnum();
    if (state == InteractionStateType::Rotating) {
        // A drag ends where it is: no snap to an axis, and the next click
        // counts as a first click.
        PickedAxis = LastPickedAx = PickedDir = LastPickedDir = -1;
        return;
    }
    if (state == InteractionStateType::Hovering && PickedAxis == LastPickedAx && PickedDir == LastPickedDir) {
        // The same handle again: show the view from the other side.
        PickedDir = LastPickedDir == 0 ? 1 : 0;
    }
    // With no handle picked the axis is -1; the test keeps it from indexing the tables, and Back
    // and Up stay as they were.
    if (PickedAxis >= 0 && PickedAxis < 3 && PickedDir >= 0 && PickedDir < 2) {
        const int handle = PickedAxis * 2 + PickedDir;
        std::copy(kBack[handle], kBack[handle] + 3, Back);
        std::copy(kUp[handle], kUp[handle] + 3, Up);
    }
    // Stored after the flip, so the next click is compared with the view actually chosen, not with
    // the handle that was hit.
    LastPickedAx = PickedAxis;
    LastPickedDir = PickedDir;
    LastEventPosition[0] = newEventPos[0];
    LastEventPosition[1] = newEventPos[1];
    LastEventPosition[2] = 0.0;
}

}  // namespace Quorvane::visual
