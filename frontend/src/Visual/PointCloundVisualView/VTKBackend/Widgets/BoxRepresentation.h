#pragma once

// The interactive box of a cube primitive: face handles move one face, the
// centre handle (or the box with the middle button, Ctrl or Shift) moves the
// whole box; a camera-facing name label sits at the box's first corner as
// last placed by SetTransform. A face dragged onto or through its opposite
// stops at a minimum extent, so the transform read back never degenerates.

#include <vtkBoxRepresentation.h>
#include <vtkNew.h>

#include <string>

class vtkFollower;
class vtkPolyDataMapper;
class vtkVectorText;

namespace Quorvane::visual {

class BoxRepresentation : public vtkBoxRepresentation {
public:
    static BoxRepresentation* New();
    vtkTypeMacro(BoxRepresentation, vtkBoxRepresentation);

    // Smallest extent a face drag leaves between two opposite faces, as a
    // fraction of the initial diagonal.
    static constexpr double kMinimumExtentFraction = 1e-3;

    // The name shown by the label; takes effect at the next build.
    std::string LabelText;

    void SetTransform(vtkTransform* t) override;
    void WidgetInteraction(double e[2]) override;
    void BuildRepresentation() override;
    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;
    vtkTypeBool HasTranslucentPolygonalGeometry() override;
    void ReleaseGraphicsResources(vtkWindow* window) override;

    const double* GetLabelPosition() const { return LabelPosition; }
    vtkFollower* GetLabelActor();
    double GetCornerDistance(int a, int b);
    // One of the 15 points: corners 0-7, face centres 8-13, centre 14.
    void GetBoxPoint(int index, double point[3]);

protected:
    BoxRepresentation();
    ~BoxRepresentation() override;

private:
    void KeepMinimumExtent(const double saved[15][3], int state);

    vtkFollower* LabelActor = nullptr;
    vtkPolyDataMapper* LabelMapper = nullptr;
    vtkVectorText* LabelSource = nullptr;
    double LabelPosition[3] = {0, 0, 0};

public:
    BoxRepresentation(const BoxRepresentation&) = delete;
    void operator=(const BoxRepresentation&) = delete;
};

}  // namespace Quorvane::visual
