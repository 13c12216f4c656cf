#include "Visual/PointCloundVisualView/VTKBackend/GridPointPicker.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace Quorvane::visual {
namespace {

// A height grid as the 3-D view shows it: scene X along the columns, the
// height on Y, scene Z along the rows; about a sixth of the cells (and whole
// edge rows now and then) without value.
struct GridCloud {
    std::shared_ptr<std::vector<float>> xyz = std::make_shared<std::vector<float>>();
    std::shared_ptr<CloudGrid> grid = std::make_shared<CloudGrid>();

    void AddBlock(std::mt19937& random, std::uint32_t columns, std::uint32_t rows, double x0, double dx,
                  double z0, double dz) {
        CloudGridBlock& b = grid->blocks.emplace_back();
        b.columns = columns;
        b.rows = rows;
        b.x0 = x0;
        b.dx = dx;
        b.z0 = z0;
        b.dz = dz;
        b.points.assign(std::size_t(columns) * rows, -1);
        std::uniform_real_distribution<double> height(-3.0, 3.0);
        std::uniform_int_distribution<int> empty(0, 5);
        const bool emptyFirstRow = empty(random) == 0;
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (std::uint32_t c = 0; c < columns; ++c) {
                if (empty(random) == 0 || (emptyFirstRow && r == 0)) {
                    continue;
                }
                b.points[std::size_t(r) * columns + c] = static_cast<std::int32_t>(xyz->size() / 3);
                xyz->push_back(static_cast<float>(x0 + c * dx));
                xyz->push_back(static_cast<float>(height(random) + 0.02 * c));
                xyz->push_back(static_cast<float>(z0 + r * dz));
            }
        }
    }
    void Seal() {
        grid->owner = xyz;
        grid->first = reinterpret_cast<const unsigned char*>(xyz->data());
        grid->stride = 3 * sizeof(float);
        grid->count = xyz->size() / 3;
    }
    // The cloud as the visualizer makes it: the points, one vertex cell each.
    vtkSmartPointer<vtkActor> Actor() const {
        vtkNew<vtkPoints> points;
        points->SetDataTypeToFloat();
        const vtkIdType n = static_cast<vtkIdType>(xyz->size() / 3);
        points->SetNumberOfPoints(n);
        for (vtkIdType i = 0; i < n; ++i) {
            points->SetPoint(i, (*xyz)[3 * i], (*xyz)[3 * i + 1], (*xyz)[3 * i + 2]);
        }
        vtkNew<vtkCellArray> verts;
        for (vtkIdType i = 0; i < n; ++i) {
            verts->InsertNextCell(1, &i);
        }
        vtkNew<vtkPolyData> data;
        data->SetPoints(points);
        data->SetVerts(verts);
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(data);
        auto actor = vtkSmartPointer<vtkActor>::New();
        actor->SetMapper(mapper);
        return actor;
    }
};

struct PickResult {
    int picked = 0;
    vtkIdType id = -1;
    double position[3] = {0, 0, 0};
};

template <class Picker>
PickResult PickWith(Picker* picker, vtkRenderer* renderer, double x, double y) {
    picker->UseCellsOn();
    picker->SetTolerance(0.009);
    PickResult result;
    result.picked = picker->Pick(x, y, 0.0, renderer);
    result.id = picker->GetPointId();
    picker->GetPickPosition(result.position);
    return result;
}

// The same scene picked by VTK's point picker (every point), by the grid
// search and by the same rule over every cell: at random pixels, at the
// pixels of random points and at the view's edges and corners, for random
// grids with empty cells seen from random directions, at zooms from the
// whole cloud to a few cells on screen. The grid search hits exactly where
// the point picker hits and takes the point nearest the ray of all cells.
TEST(GridPointPicker, PicksTheSamePointAsThePerPointPicker) {
    std::mt19937 random(20261229);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int hits = 0;
    int picks = 0;
    int same = 0;
    std::size_t visitedMost = 0;
    for (int scene = 0; scene < 24; ++scene) {
        GridCloud cloud;
        const auto columns = static_cast<std::uint32_t>(20 + unit(random) * 100);
        const auto rows = static_cast<std::uint32_t>(20 + unit(random) * 100);
        const double dx = (scene % 5 == 4 ? -1.0 : 1.0) * (0.05 + unit(random));
        const double dz = 0.05 + unit(random);
        cloud.AddBlock(random, columns, rows, -10 * unit(random), dx, -10 * unit(random), dz);
        if (scene % 3 == 0) {
            // A second cloud of the frame beside the first.
            cloud.AddBlock(random, 30, 40, columns * std::fabs(dx) + 5.0, 0.4, 2.0, 0.3);
        }
        cloud.Seal();
        ASSERT_TRUE(cloud.grid->Usable());

        vtkNew<vtkRenderWindow> window;
        window->SetOffScreenRendering(1);
        window->SetSize(400 + scene * 10, 300);
        vtkNew<vtkRenderer> renderer;
        window->AddRenderer(renderer);
        auto actor = cloud.Actor();
        renderer->AddActor(actor);
        vtkCamera* camera = renderer->GetActiveCamera();
        camera->SetParallelProjection(scene % 2);
        const double azimuth = unit(random) * 6.283;
        const double elevation = scene % 4 == 0 ? 1.5707 : unit(random) * 1.5;  // from above, or oblique
        camera->SetFocalPoint(0, 0, 0);
        camera->SetPosition(std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                            std::cos(elevation) * std::sin(azimuth));
        if (scene % 4 == 0) {
            camera->SetViewUp(0, 0, -1);
        } else {
            camera->SetViewUp(0, 1, 0);
        }
        renderer->ResetCamera();
        camera->Zoom(1.0 + unit(random) * (scene % 6 == 5 ? 30.0 : 3.0));
        renderer->ResetCameraClippingRange();

        std::vector<std::pair<double, double>> at;
        const int* size = window->GetSize();
        for (int i = 0; i < 40; ++i) {
            at.emplace_back(unit(random) * size[0], unit(random) * size[1]);
        }
        for (const double ex : {0.0, size[0] - 1.0}) {
            for (const double ey : {0.0, size[1] - 1.0}) {
                at.emplace_back(ex, ey);
            }
            at.emplace_back(ex, size[1] * unit(random));
        }
        for (int i = 0; i < 30; ++i) {
            const std::size_t point = static_cast<std::size_t>(unit(random) * (cloud.grid->count - 1));
            const float* p = cloud.grid->Point(static_cast<std::int32_t>(point));
            renderer->SetWorldPoint(p[0], p[1], p[2], 1.0);
            renderer->WorldToDisplay();
            const double* d = renderer->GetDisplayPoint();
            at.emplace_back(d[0] + unit(random) * 4 - 2, d[1] + unit(random) * 4 - 2);
        }

        vtkNew<vtkPointPicker> perPoint;
        vtkNew<GridPointPicker> byGrid;
        for (const auto& [x, y] : at) {
            GridPointPicker::AttachGrid(actor, nullptr);
            const PickResult expected = PickWith(perPoint.Get(), renderer.Get(), x, y);
            GridPointPicker::AttachGrid(actor, cloud.grid);
            const PickResult got = PickWith(byGrid.Get(), renderer.Get(), x, y);
            const std::size_t visited = byGrid->GetVisitedCells();
            ++picks;
            ASSERT_EQ(got.picked, expected.picked) << "scene " << scene << " at " << x << ", " << y;
            ASSERT_EQ(got.id >= 0, expected.id >= 0) << "scene " << scene << " at " << x << ", " << y;
            byGrid->SetEveryCell(true);
            const PickResult everyCell = PickWith(byGrid.Get(), renderer.Get(), x, y);
            byGrid->SetEveryCell(false);
            ASSERT_EQ(got.id, everyCell.id) << "scene " << scene << " at " << x << ", " << y;
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(got.position[k], everyCell.position[k]) << "scene " << scene;
            }
            same += got.id >= 0 && got.id == expected.id ? 1 : 0;
            hits += expected.picked;
            visitedMost = std::max(visitedMost, visited);
            // The search tested only the cells near the ray.
            EXPECT_LT(visited, cloud.grid->count) << "scene " << scene;
        }
    }
    // Enough of both kinds to mean something; where the per-point picker's
    // eye-side preference does not decide, both take the same point.
    EXPECT_GT(same, hits / 2);
    EXPECT_GT(hits, picks / 4);
    EXPECT_LT(hits, picks);
    EXPECT_GT(visitedMost, 0U);
}

TEST(GridPointPicker, APropWithoutGridIsPickedAsBefore) {
    std::mt19937 random(7);
    GridCloud cloud;
    cloud.AddBlock(random, 10, 10, 0, 1, 0, 1);
    cloud.Seal();
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(300, 300);
    vtkNew<vtkRenderer> renderer;
    window->AddRenderer(renderer);
    auto actor = cloud.Actor();
    renderer->AddActor(actor);
    renderer->GetActiveCamera()->SetPosition(0, 1, 0);
    renderer->GetActiveCamera()->SetViewUp(0, 0, -1);
    renderer->ResetCamera();
    vtkNew<GridPointPicker> picker;
    const float* first = cloud.grid->Point(0);
    renderer->SetWorldPoint(first[0], first[1], first[2], 1.0);
    renderer->WorldToDisplay();
    const double x = renderer->GetDisplayPoint()[0];
    const double y = renderer->GetDisplayPoint()[1];
    const PickResult centre = PickWith(picker.Get(), renderer.Get(), x, y);
    EXPECT_EQ(centre.picked, 1);
    EXPECT_EQ(centre.id, 0);
    EXPECT_EQ(picker->GetVisitedCells(), 0U);
    EXPECT_EQ(GridPointPicker::GridOf(actor), nullptr);

    // A grid without spacing is not used.
    auto flat = std::make_shared<CloudGrid>(*cloud.grid);
    flat->blocks[0].dx = 0;
    EXPECT_FALSE(flat->Usable());
    GridPointPicker::AttachGrid(actor, flat);
    EXPECT_EQ(PickWith(picker.Get(), renderer.Get(), x, y).id, centre.id);
    EXPECT_EQ(GridPointPicker::GridOf(actor), flat);
}

}  // namespace
}  // namespace Quorvane::visual
