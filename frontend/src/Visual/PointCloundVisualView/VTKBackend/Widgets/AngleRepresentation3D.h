#pragma once

// The 3-D look of an angle annotation: two rays meeting at the vertex, an
// arc between them at half the shorter arm and a camera-facing label with
// the angle in degrees. Degenerate arms (shorter than a small epsilon) keep
// the last angle instead of producing NaN; straight and null angles get an
// arc in a plane that holds the arms.

#include <vtkAngleRepresentation3D.h>

namespace Quorvane::visual {

class AngleRepresentation3D : public vtkAngleRepresentation3D {
public:
    static AngleRepresentation3D* New();
    vtkTypeMacro(AngleRepresentation3D, vtkAngleRepresentation3D);
    void PrintSelf(ostream& os, vtkIndent indent) override;

    vtkSetMacro(LabelVisibility, vtkTypeBool);
    vtkGetMacro(LabelVisibility, vtkTypeBool);
    vtkBooleanMacro(LabelVisibility, vtkTypeBool);
    vtkSetMacro(HandleVisibility, vtkTypeBool);
    vtkGetMacro(HandleVisibility, vtkTypeBool);
    vtkBooleanMacro(HandleVisibility, vtkTypeBool);

    // Arms shorter than this count as degenerate.
    static constexpr double kMinimumArm = 1e-9;

    void BuildRepresentation() override;
    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;

    // The label text as last built.
    const char* GetLabelText() const;
    double GetArcRadius() const { return ArcRadius; }

protected:
    AngleRepresentation3D();
    ~AngleRepresentation3D() override = default;

private:
    int RenderPass(vtkViewport* viewport, bool opaque);

    vtkTypeBool LabelVisibility = 1;
    vtkTypeBool HandleVisibility = 1;
    double ArcRadius = 0.0;

public:
    AngleRepresentation3D(const AngleRepresentation3D&) = delete;
    void operator=(const AngleRepresentation3D&) = delete;
};

}  // namespace Quorvane::visual
