/*
 * Extends VTK's box with a name label and a lower limit on how thin a face drag can make it. A
 * drag step runs through WidgetInteraction, which lets the base class move the points and then has
 * KeepMinimumExtent correct them against a snapshot taken beforehand. The label is a separate
 * follower actor, so each rendering method must handle it next to the base class's own props. Its
 * position changes only in SetTransform, while its text and camera are refreshed in
 * BuildRepresentation.
 */
#include "BoxRepresentation.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkFollower.h>
#include <vtkMath.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkVectorText.h>

#include <algorithm>

namespace Quorvane::visual {

vtkStandardNewMacro(BoxRepresentation);

namespace {

// Per face state (1..6): the four moving corners and a corner of the opposite face.
struct FaceCorners {
    int moving[4];
    int opposite;
};
// Rows follow the states MoveF0 to MoveF5. The first moving corner pairs with kAcross to give a
// box edge: in row 3 these are corners 2 and 1, whereas corner 0 lies diagonally from 2 and would
// tilt the measured direction.
constexpr FaceCorners kFaces[6] = {
    {{0, 3, 4, 7}, 1}, {{1, 2, 5, 6}, 0}, {{0, 1, 4, 5}, 3},
    {{2, 3, 6, 7}, 0}, {{0, 1, 2, 3}, 4}, {{4, 5, 6, 7}, 0},
};
// The corner that shares an edge across the box with moving[0].
constexpr int kAcross[6] = {1, 0, 3, 1, 4, 0};

}  // namespace

// Builds the label chain from text source to mapper to follower. Each object is held by a raw
// pointer, whose reference the destructor releases.
BoxRepresentation::BoxRepresentation() {
    LabelSource = vtkVectorText::New();
    LabelSource->SetText("");
    LabelMapper = vtkPolyDataMapper::New();
    LabelMapper->SetInputConnection(LabelSource->GetOutputPort());
    LabelActor = vtkFollower::New();
    LabelActor->SetMapper(LabelMapper);
    LabelActor->GetProperty()->SetColor(1, 1, 0);
    LabelActor->SetScale(2, 2, 2);
    // Keeps the label from being picked in place of what lies behind it.
    LabelActor->PickableOff();
}

BoxRepresentation::~BoxRepresentation() {
    LabelActor->Delete();
    LabelMapper->Delete();
    LabelSource->Delete();
}

vtkFollower* BoxRepresentation::GetLabelActor() {
    return LabelActor;
}

void BoxRepresentation::GetBoxPoint(int index, double point[3]) {
    Points->GetPoint(index, point);
}

double BoxRepresentation::GetCornerDistance(int a, int b) {
    double pa[3], pb[3];
    Points->GetPoint(a, pa);
    Points->GetPoint(b, pb);
    return std::sqrt(vtkMath::Distance2BetweenPoints(pa, pb));
}

void BoxRepresentation::SetTransform(vtkTransform* t) {
    if (t == nullptr) {
        vtkErrorMacro(<< "vtkTransform t must be non-nullptr");
        return;
    }
    Superclass::SetTransform(t);
    // The minimum corner of the initial bounds, moved by the transform. With bounds from -0.5 to
    // 0.5 and a shift of 2 along X, the label lands at (1.5, -0.5, -0.5).
    const double corner[3] = {InitialBounds[0], InitialBounds[2], InitialBounds[4]};
    t->TransformPoint(corner, LabelPosition);
    Modified();
}

void BoxRepresentation::WidgetInteraction(double e[2]) {
    // The snapshot has to precede the base call, which overwrites the points in place.
    double saved[15][3];
    for (int i = 0; i < 15; ++i) {
        Points->GetPoint(i, saved[i]);
    }
    const int state = InteractionState;
    Superclass::WidgetInteraction(e);
    if (state >= MoveF0 && state <= MoveF5) {
        KeepMinimumExtent(saved, state);
    }
}

// Measures the extent along the dragged face's own direction, so it also works on a rotated box.
// For example, with an initial diagonal of 10 the minimum is 0.01; an extent of 2 and a step of -3
// would give -1, so the face is moved by -1.99 instead.
void BoxRepresentation::KeepMinimumExtent(const double saved[15][3], int state) {
    const FaceCorners& face = kFaces[state - MoveF0];
    const int across = kAcross[state - MoveF0];
    // Outward direction of the moved face before the drag.
    double outward[3];
    vtkMath::Subtract(saved[face.moving[0]], saved[across], outward);
    const double before = vtkMath::Normalize(outward);
    // A box already flat in this direction has no outward direction to work with, so the step is
    // left as it is.
    if (before <= 0.0) {
        return;
    }
    double now[3];
    Points->GetPoint(face.moving[0], now);
    double shift[3];
    vtkMath::Subtract(now, saved[face.moving[0]], shift);
    const double moved = vtkMath::Dot(shift, outward);  // along the face direction
    // The floor on the diagonal keeps the minimum above zero even when the initial length is zero.
    const double minimum = std::max(InitialLength, 1e-12) * kMinimumExtentFraction;
    if (before + moved >= minimum) {
        return;
    }
    // Stop the face at the minimum extent instead of on or past its opposite.
    const double allowed = minimum - before;
    for (int corner : face.moving) {
        double p[3];
        for (int k = 0; k < 3; ++k) {
            // Starts from the saved corners and shifts all four by the same vector, so the face
            // keeps its shape and orientation.
            p[k] = saved[corner][k] + outward[k] * allowed;
        }
        Points->SetPoint(corner, p);
    }
    // The face centres and the box centre derive from the corners, so they must be recomputed
    // after the corners change.
    PositionHandles();
}

void BoxRepresentation::BuildRepresentation() {
    Superclass::BuildRepresentation();
    LabelSource->SetText(LabelText.c_str());
    if (Renderer != nullptr) {
        // The follower turns towards this camera; it is set on each build because the renderer's
        // active camera can be replaced.
        LabelActor->SetCamera(Renderer->GetActiveCamera());
    }
    LabelActor->SetPosition(LabelPosition);
}

int BoxRepresentation::RenderOpaqueGeometry(vtkViewport* viewport) {
    int count = Superclass::RenderOpaqueGeometry(viewport);
    LabelActor->SetPropertyKeys(GetPropertyKeys());
    count += LabelActor->RenderOpaqueGeometry(viewport);
    return count;
}

int BoxRepresentation::RenderTranslucentPolygonalGeometry(vtkViewport* viewport) {
    int count = Superclass::RenderTranslucentPolygonalGeometry(viewport);
    count += LabelActor->RenderTranslucentPolygonalGeometry(viewport);
    return count;
}

vtkTypeBool BoxRepresentation::HasTranslucentPolygonalGeometry() {
    // The label counts too: if only it were translucent and this returned false, the translucent
    // pass could be skipped for it.
    return Superclass::HasTranslucentPolygonalGeometry() || LabelActor->HasTranslucentPolygonalGeometry();
}

void BoxRepresentation::ReleaseGraphicsResources(vtkWindow* window) {
    Superclass::ReleaseGraphicsResources(window);
    LabelActor->ReleaseGraphicsResources(window);
}

}  // namespace Quorvane::visual
