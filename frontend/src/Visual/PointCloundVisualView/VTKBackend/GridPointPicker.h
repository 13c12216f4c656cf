#pragma once

// The hover picker of the 3-D view: VTK's point picker, except that a prop
// carrying a cloud grid is searched through the grid cells near the pick ray
// instead of through every point. The candidates are the point picker's (the
// points within the tolerance of the ray, by their largest coordinate
// difference, between the clipping planes); of them it takes the one nearest
// the ray, then nearest the eye. A prop without a grid is picked as before.

#include "Visual/PointCloundVisualView/VTKBackend/CloudGrid.h"

#include <vtkPointPicker.h>

#include <memory>

class vtkProp;

namespace Quorvane::visual {

class GridPointPicker : public vtkPointPicker {
public:
    static GridPointPicker* New();
    vtkTypeMacro(GridPointPicker, vtkPointPicker);

    // The prop's points are (also) the grid's: picks on it go through the
    // grid. A null grid takes it away. The grid lives as long as the prop.
    static void AttachGrid(vtkProp* prop, std::shared_ptr<const CloudGrid> grid);
    static std::shared_ptr<const CloudGrid> GridOf(vtkProp* prop);

    // Grid cells whose points the last pick tested (for the tests).
    std::size_t GetVisitedCells() const { return visited_cells_; }
    // Tests every cell of the grid instead of those near the ray: the
    // reference the tests compare the search with.
    void SetEveryCell(bool every) { every_cell_ = every; }

    // The grid search alone on a ray p1 -> p2 in the prop's coordinates:
    // index of the point picked (-1 none), its t and position.
    struct Hit {
        std::int32_t point = -1;
        double t = 0;
        double position[3] = {0, 0, 0};
    };
    static Hit PickGrid(const CloudGrid& grid, const double p1[3], const double p2[3], double tol,
                        bool everyCell = false, std::size_t* visited = nullptr);

protected:
    GridPointPicker() = default;
    ~GridPointPicker() override = default;

    void Initialize() override;
    double IntersectWithLine(const double p1[3], const double p2[3], double tol, vtkAssemblyPath* path,
                             vtkProp3D* prop, vtkAbstractMapper3D* mapper) override;

private:
    std::size_t visited_cells_ = 0;
    bool every_cell_ = false;

public:
    GridPointPicker(const GridPointPicker&) = delete;
    void operator=(const GridPointPicker&) = delete;
};

}  // namespace Quorvane::visual
