#pragma once

// Angle annotation widget: three point handles (point 1, vertex, point 2)
// over an AngleRepresentation3D. The 3-D view creates its annotations
// already placed, with events off; handles show only while the
// representation's HandleVisibility is on.

#include <vtkAngleWidget.h>

namespace Quorvane::visual {

class AngleWidget : public vtkAngleWidget {
public:
    static AngleWidget* New();
    vtkTypeMacro(AngleWidget, vtkAngleWidget);

    void CreateDefaultRepresentation() override;
    void SetEnabled(int enabling) override;

protected:
    AngleWidget() = default;
    ~AngleWidget() override = default;

private:
    int HandlesShown() const;

public:
    AngleWidget(const AngleWidget&) = delete;
    void operator=(const AngleWidget&) = delete;
};

}  // namespace Quorvane::visual
