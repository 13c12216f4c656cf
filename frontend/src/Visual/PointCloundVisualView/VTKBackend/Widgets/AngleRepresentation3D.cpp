/*
 * Turns three handle positions into ray, arc and label geometry and draws it. Both render passes
 * go through RenderPass, which first calls BuildRepresentation; the build reads the handles, feeds
 * the sources and stores Angle in radians, while the label shows degrees. BuildTime is stamped
 * only at the end of a full build, so a build cut short by a short arm or a missing renderer is
 * tried again on the next call. HandleVisibility has no effect on the drawing here; the widget
 * reads it to switch the point handles.
 */
#include "AngleRepresentation3D.h"

#include <vtkActor.h>
#include <vtkArcSource.h>
#include <vtkFollower.h>
#include <vtkHandleRepresentation.h>
#include <vtkLineSource.h>
#include <vtkMath.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkVectorText.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quorvane::visual {

vtkStandardNewMacro(AngleRepresentation3D);

AngleRepresentation3D::AngleRepresentation3D() {
    // Arc through the normal-and-angle form: defined for every pair of arms.
    ArcSource->UseNormalAndAngleOn();
    // Thirty segments give 31 points, so the arc has an exact middle point to carry the label.
    ArcSource->SetResolution(30);
}

void AngleRepresentation3D::PrintSelf(ostream& os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
    os << indent << "Label Visibility: " << (LabelVisibility ? "On" : "Off") << "\n";
    os << indent << "Handle Visibility: " << (HandleVisibility ? "On" : "Off") << "\n";
}

const char* AngleRepresentation3D::GetLabelText() const {
    return TextInput->GetText();
}

void AngleRepresentation3D::BuildRepresentation() {
    if (Point1Representation == nullptr || CenterRepresentation == nullptr ||
        Point2Representation == nullptr || ArcSource == nullptr) {
        return;
    }
    // A rebuild needs a change newer than the last full build: in this object, in one of the three
    // handles, or in the render window.
    const vtkMTimeType built = BuildTime.GetMTime();
    const bool windowChanged = Renderer != nullptr && Renderer->GetVTKWindow() != nullptr &&
                               Renderer->GetVTKWindow()->GetMTime() > built;
    if (GetMTime() <= built && Point1Representation->GetMTime() <= built &&
        CenterRepresentation->GetMTime() <= built && Point2Representation->GetMTime() <= built &&
        !windowChanged) {
        return;
    }
    // Calls the grandparent's build and so bypasses that of vtkAngleRepresentation3D, whose
    // geometry work is done below instead.
    vtkAngleRepresentation::BuildRepresentation();
    double p1[3], c[3], p2[3];
    Point1Representation->GetWorldPosition(p1);
    CenterRepresentation->GetWorldPosition(c);
    Point2Representation->GetWorldPosition(p2);
    // The rays are set before the arm length check, so they follow the handles even when the arc
    // and label stay as they were.
    Line1Source->SetPoint1(p1);
    Line1Source->SetPoint2(c);
    Line2Source->SetPoint1(c);
    Line2Source->SetPoint2(p2);

    double u1[3] = {p1[0] - c[0], p1[1] - c[1], p1[2] - c[2]};
    double u2[3] = {p2[0] - c[0], p2[1] - c[1], p2[2] - c[2]};
    // Normalize returns the length before scaling and leaves a zero vector at zero. The negated
    // comparisons below also reject a NaN length.
    const double l1 = vtkMath::Normalize(u1);
    const double l2 = vtkMath::Normalize(u2);
    // A point on the vertex gives no direction: keep the last angle, arc and
    // label rather than NaN.
    if (!(l1 > kMinimumArm) || !(l2 > kMinimumArm)) {
        return;
    }
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos would
    // return NaN.
    Angle = std::acos(std::clamp(vtkMath::Dot(u1, u2), -1.0, 1.0));
    if (Renderer == nullptr) {
        ArcVisibility = 0;
        return;
    }
    // The shorter arm sets both sizes: arms of 1 and 1.118 give an arc radius of 0.5 and a label
    // scale of 0.1.
    const double m = std::min(l1, l2);
    ArcRadius = m * 0.5;
    double normal[3];
    vtkMath::Cross(u1, u2, normal);
    // The cross product of unit vectors has the sine of the angle as its length, so it vanishes at
    // both 0 and 180 degrees.
    if (vtkMath::Normalize(normal) < 1e-12) {
        // Straight or null angle: any plane holding the arms will do.
        double other[3] = {0, 0, 0};
        // Picks an axis that is not parallel to the first arm. For u1 = (1, 0, 0) it takes Y, and
        // the normal becomes (0, 0, 1).
        other[std::fabs(u1[0]) < 0.9 ? 0 : 1] = 1.0;
        vtkMath::Cross(u1, other, normal);
        vtkMath::Normalize(normal);
    }
    ArcSource->SetCenter(c);
    // The length of the polar vector is the arc's radius. As the normal is u1 x u2, a positive
    // sweep runs from the first arm to the second.
    ArcSource->SetPolarVector(u1[0] * ArcRadius, u1[1] * ArcRadius, u1[2] * ArcRadius);
    ArcSource->SetNormal(normal);
    ArcSource->SetAngle(vtkMath::DegreesFromRadians(Angle));
    // Keep the two ends in the classic form too, for readers of the source.
    ArcSource->SetPoint1(c[0] + ArcRadius * u1[0], c[1] + ArcRadius * u1[1], c[2] + ArcRadius * u1[2]);
    ArcSource->SetPoint2(c[0] + ArcRadius * u2[0], c[1] + ArcRadius * u2[1], c[2] + ArcRadius * u2[2]);

    if (Ray1Visibility && Ray2Visibility) {
        ArcSource->Update();
        vtkPolyData* arc = ArcSource->GetOutput();
        const vtkIdType points = arc->GetNumberOfPoints();
        if (points > 0) {
            arc->GetPoint(points / 2, TextPosition);
        }
        char text[512];
        // LabelFormat receives one double, so it must hold a single floating-point conversion.
        // Longer results are cut to fit the buffer.
        std::snprintf(text, sizeof text, LabelFormat ? LabelFormat : "%g",
                      vtkMath::DegreesFromRadians(Angle));
        TextInput->SetText(text);
        TextActor->SetCamera(Renderer->GetActiveCamera());
        TextActor->SetPosition(TextPosition);
        // The automatic scale applies only until a caller fixes one; after that the label keeps
        // its size when the arms change.
        if (!ScaleInitialized) {
            TextActor->SetScale(m / 10.0, m / 10.0, m / 10.0);
        }
    }
    BuildTime.Modified();
}

// Shared by both passes: builds if needed, then sums what the visible actors report as drawn. The
// label also needs both rays, since the build refreshes its text and position only when both are
// visible.
int AngleRepresentation3D::RenderPass(vtkViewport* viewport, bool opaque) {
    BuildRepresentation();
    int count = 0;
    auto render = [&](vtkActor* actor) {
        count += opaque ? actor->RenderOpaqueGeometry(viewport)
                        : actor->RenderTranslucentPolygonalGeometry(viewport);
    };
    if (Ray1Visibility) {
        render(Ray1);
    }
    if (Ray2Visibility) {
        render(Ray2);
    }
    if (ArcVisibility) {
        render(Arc);
    }
    if (Ray1Visibility && Ray2Visibility && LabelVisibility) {
        render(TextActor);
    }
    return count;
}

int AngleRepresentation3D::RenderOpaqueGeometry(vtkViewport* viewport) {
    return RenderPass(viewport, true);
}

int AngleRepresentation3D::RenderTranslucentPolygonalGeometry(vtkViewport* viewport) {
    return RenderPass(viewport, false);
}

}  // namespace Quorvane::visual
