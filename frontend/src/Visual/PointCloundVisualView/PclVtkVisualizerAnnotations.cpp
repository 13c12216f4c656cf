// Annotation shapes of the scene manager: angles, arrows, polygons and 3-D texts.
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/AngleRepresentation3D.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/AngleWidget.h"
#include "Visual/PointCloundVisualView/VisualizerConsole.h"

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkAppendPolyData.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkDataSetMapper.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkFollower.h>
#include <vtkLeaderActor2D.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolygon.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkTextProperty.h>
#include <vtkUnstructuredGrid.h>
#include <vtkVectorText.h>

namespace Quorvane::visual {

// Adds annotations to the scene: an angle widget, a leader arrow, wireframe polygons and text that
// faces the camera, plus a cloud overload that picks the RGB colour handler. Angles, arrows and
// text refuse an id that is already taken, while a polygon under a known shape id is merged into
// the existing actor. Arrows and new polygons reach the renderers through AddShapeActor; text
// builds one follower per target renderer and registers each one itself. Angle widgets are kept in
// angle_widgets_, apart from the actors in shape_actors_.
bool PclVtkVisualizer::AddAngle(const std::array<float, 3>& vertex, const std::array<float, 3>& point1,
                                const std::array<float, 3>& point2, double red, double green, double blue,
                                bool showLabel, bool showMarkers, const std::string& id) {
    if (contains(id)) {
        PrintWarning("[AddAngle] The id <%s> already exists! Please choose a different id and retry.\n",
                     id.c_str());
        return false;
    }
    // The widget is bound to the window's interactor, so without one nothing is created and the id
    // stays free.
    if (window_ == nullptr || window_->GetInteractor() == nullptr) {
        return false;
    }
    auto representation = vtkSmartPointer<AngleRepresentation3D>::New();
    auto widget = vtkSmartPointer<AngleWidget>::New();
    widget->SetInteractor(window_->GetInteractor());
    widget->SetRepresentation(representation);
    // All three points are supplied below, so the widget starts in the manipulate state instead of
    // waiting for clicks to place them.
    widget->SetWidgetStateToManipulate();
    // Otherwise a key press in the render window could switch the widget on or off.
    widget->KeyPressActivationOff();
    // The position setters take double arrays, so the floats are widened first. The vertex becomes
    // the centre, where the two rays meet.
    const double p1[3] = {point1[0], point1[1], point1[2]};
    const double p2[3] = {point2[0], point2[1], point2[2]};
    const double c[3] = {vertex[0], vertex[1], vertex[2]};
    representation->SetPoint1WorldPosition(const_cast<double*>(p1));
    representation->SetPoint2WorldPosition(const_cast<double*>(p2));
    representation->SetCenterWorldPosition(const_cast<double*>(c));
    representation->SetLabelFormat("%0.3f");
    representation->GetRay1()->GetProperty()->SetColor(red, green, blue);
    representation->GetRay2()->GetProperty()->SetColor(red, green, blue);
    representation->GetArc()->GetProperty()->SetColor(red, green, blue);
    representation->Ray1VisibilityOn();
    representation->Ray2VisibilityOn();
    representation->ArcVisibilityOn();
    representation->SetLabelVisibility(showLabel);
    representation->SetHandleVisibility(showMarkers);
    // An annotation: it cannot be dragged.
    widget->ProcessEventsOff();
    // Enabled last, when points, colours and visibility are already set.
    widget->On();
    (*angle_widgets_)[id] = widget;
    return true;
}

bool PclVtkVisualizer::addArrow(const std::array<float, 3>& point1, const std::array<float, 3>& point2,
                                double red, double green, double blue, bool arrowAt1, bool arrowAt2,
                                std::uint8_t arrowType, double lineWidth, bool showLength,
                                const std::string& id, int viewport) {
    if (contains(id)) {
        PrintWarning("[addArrow] The id <%s> already exists! Please choose a different id and retry.\n",
                     id.c_str());
        return false;
    }
    auto leader = vtkSmartPointer<vtkLeaderActor2D>::New();
    // A leader's ends are in normalized viewport coordinates by default. World coordinates tie
    // both ends to scene points, so the arrow follows them when the camera moves.
    leader->GetPositionCoordinate()->SetCoordinateSystemToWorld();
    leader->GetPositionCoordinate()->SetValue(point1[0], point1[1], point1[2]);
    leader->GetPosition2Coordinate()->SetCoordinateSystemToWorld();
    leader->GetPosition2Coordinate()->SetValue(point2[0], point2[1], point2[2]);
    leader->SetLabelFormat("%.3f");
    leader->GetLabelTextProperty()->SetColor(red, green, blue);
    // Codes 0, 1 and 2 pick the head style; any other code keeps the leader's default.
    switch (arrowType) {
        case 0:
            leader->SetArrowStyleToFilled();
            break;
        case 1:
            leader->SetArrowStyleToOpen();
            break;
        case 2:
            leader->SetArrowStyleToHollow();
            break;
        default:
            break;
    }
    // Point 1 is the position coordinate and point 2 the position2 coordinate set above. With both
    // flags false the leader is a plain line.
    if (arrowAt1 && arrowAt2) {
        leader->SetArrowPlacementToBoth();
    } else if (arrowAt1) {
        leader->SetArrowPlacementToPoint1();
    } else if (arrowAt2) {
        leader->SetArrowPlacementToPoint2();
    } else {
        leader->SetArrowPlacementToNone();
    }
    // With the automatic label on, VTK prints the distance between the two ends in the format set
    // above: (0, 0, 0) to (3, 4, 0) reads 5.000.
    leader->SetAutoLabel(showLength ? 1 : 0);
    leader->GetProperty()->SetLineWidth(static_cast<float>(lineWidth));
    leader->GetProperty()->SetColor(red, green, blue);
    // Drawn in the foreground so that 3-D geometry does not cover the arrow.
    leader->GetProperty()->SetDisplayLocationToForeground();
    leader->PickableOff();
    AddShapeActor(leader, id, viewport);
    return true;
}

// Builds a grid with a single polygon cell whose corners are the cloud's points in their given
// order; four points give the ids 0, 1, 2, 3. The cell closes itself, so the first point need not
// be repeated. A null or empty cloud gives null, which AddPolygonActor turns into false.
vtkSmartPointer<vtkUnstructuredGrid> PclVtkVisualizer::createPolygon(
    const pcl::PointCloud<pcl::PointXYZ>::ConstPtr& cloud) {
    if (!cloud || cloud->points.empty()) {
        return nullptr;
    }
    vtkNew<vtkPoints> points;
    vtkNew<vtkPolygon> polygon;
    // Both containers are sized up front because SetPoint and SetId write by index and do not grow
    // them.
    points->SetNumberOfPoints(static_cast<vtkIdType>(cloud->points.size()));
    polygon->GetPointIds()->SetNumberOfIds(static_cast<vtkIdType>(cloud->points.size()));
    for (std::size_t i = 0; i < cloud->points.size(); ++i) {
        const auto& p = cloud->points[i];
        points->SetPoint(static_cast<vtkIdType>(i), double(p.x), double(p.y), double(p.z));
        polygon->GetPointIds()->SetId(static_cast<vtkIdType>(i), static_cast<vtkIdType>(i));
    }
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->Allocate(1, 1);
    grid->SetPoints(points);
    grid->InsertNextCell(polygon->GetCellType(), polygon->GetPointIds());
    return grid;
}

// A new id gets its own wireframe actor. A known id has its actor replaced by one holding the old
// geometry and the new polygon, so repeated calls build up one shape, and the colour passed last
// applies to all of it.
bool PclVtkVisualizer::AddPolygonActor(const pcl::PointCloud<pcl::PointXYZ>::ConstPtr& cloud, double red,
                                       double green, double blue, const std::string& id, int viewport) {
    vtkSmartPointer<vtkUnstructuredGrid> grid = createPolygon(cloud);
    if (!grid) {
        return false;
    }
    auto existing = shape_actors_->find(id);
    if (existing != shape_actors_->end()) {
        // The id may belong to something that is not a vtkActor, such as a 2-D actor; the call
        // then fails and leaves that entry alone.
        auto* old = vtkActor::SafeDownCast(existing->second);
        if (old == nullptr || old->GetMapper() == nullptr) {
            return false;
        }
        // A second polygon under the same id joins the first in one actor.
        vtkNew<vtkAppendPolyData> all;
        all->AddInputData(vtkPolyData::SafeDownCast(old->GetMapper()->GetInput()));
        // vtkAppendPolyData takes only poly data, so the grid is first reduced to its surface,
        // which for one flat cell is the polygon itself.
        vtkNew<vtkDataSetSurfaceFilter> surface;
        surface->SetInputData(grid);
        surface->Update();
        all->AddInputData(surface->GetOutput());
        // Run now, because GetOutput() below hands over the data object and not a pipeline
        // connection that would update on demand.
        all->Update();
        vtkSmartPointer<vtkActor> actor;
        createActorFromDataSet(all->GetOutput(), actor, true);
        actor->GetProperty()->SetRepresentationToWireframe();
        actor->GetProperty()->SetColor(red, green, blue);
        // Visible scalars would take precedence over the single colour set above.
        actor->GetMapper()->ScalarVisibilityOff();
        actor->PickableOff();
        // The old actor leaves first, or both would be drawn. The map entry is overwritten last,
        // since old is a raw pointer and that entry may hold the reference keeping it alive.
        removeActorFromRenderer(old, viewport);
        addActorToRenderer(actor, viewport);
        existing->second = actor;
        return true;
    }
    vtkNew<vtkDataSetSurfaceFilter> surface;
    surface->SetInputData(grid);
    surface->Update();
    vtkSmartPointer<vtkActor> actor;
    createActorFromDataSet(surface->GetOutput(), actor, false);
    actor->GetProperty()->SetRepresentationToWireframe();
    actor->GetProperty()->SetColor(red, green, blue);
    actor->GetMapper()->ScalarVisibilityOff();
    actor->PickableOff();
    AddShapeActor(actor, id, viewport);
    return true;
}

// Puts vector text into one viewport, or into every renderer when viewport is 0. Each copy is
// registered under the id plus one asterisk per renderer index, so "label" in three renderers
// becomes "label", "label*" and "label**". An empty id falls back to the text itself.
bool PclVtkVisualizer::addText3D(const std::string& text, const std::array<float, 3>& position, double scale,
                                 double red, double green, double blue, const std::string& id, int viewport) {
    const std::string textId = id.empty() ? text : id;
    const int renderers = renderers_->GetNumberOfItems();
    // A negative viewport is refused without a log line, one past the last renderer with one.
    // Three renderers allow 0 to 2.
    if (viewport < 0) {
        return false;
    }
    if (viewport >= renderers) {
        PrintError("[addText3D] The viewport [%d] doesn't exist (id <%s>)! \n", viewport, textId.c_str());
        return false;
    }
    // Every target name is checked before anything is built, so a clash in a later viewport cannot
    // leave the text in only some of them. A specific viewport needs just the first check.
    for (int i = viewport; i < renderers; ++i) {
        const std::string taken = textId + std::string(static_cast<std::size_t>(i), '*');
        if (contains(taken)) {
            PrintError(
                "[addText3D] The id <%s> already exists in viewport [%d]! \nPlease choose a different id and "
                "retry.\n",
                textId.c_str(), i);
            return false;
        }
        if (viewport > 0) {
            break;
        }
    }
    vtkNew<vtkVectorText> source;
    source->SetText(text.c_str());
    source->Update();
    // One mapper serves all the copies; only the followers differ between renderers.
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(source->GetOutputPort());
    // Rewinds the collection's cursor, without which GetNextItem() would go on from wherever an
    // earlier walk stopped. The counter i keeps the renderer's index in step with the walk.
    renderers_->InitTraversal();
    int i = 0;
    while (vtkRenderer* renderer = renderers_->GetNextItem()) {
        if (viewport == 0 || i == viewport) {
            auto follower = vtkSmartPointer<vtkFollower>::New();
            follower->SetMapper(mapper);
            follower->SetPosition(position[0], position[1], position[2]);
            follower->SetScale(scale);
            follower->GetProperty()->SetColor(red, green, blue);
            // A follower turns towards the camera it is given, so each copy needs the one of its
            // own renderer.
            follower->SetCamera(renderer->GetActiveCamera());
            follower->PickableOff();
            renderer->AddActor(follower);
            renderer->Render();
            (*shape_actors_)[textId + std::string(static_cast<std::size_t>(i), '*')] = follower;
        }
        ++i;
    }
    return true;
}

// Takes the colours from the cloud's own RGB field. A null cloud is turned away before the handler
// is built from it.
bool PclVtkVisualizer::addPointCloud(const Cloud::ConstPtr& cloud, const std::string& id, int viewport) {
    if (!cloud) {
        return false;
    }
    return addPointCloud(cloud, PointCloudColorHandlerRGBField(cloud), id, viewport);
}

// Disables each widget before dropping it, so none stays active if something else still holds a
// reference.
void PclVtkVisualizer::ClearWidgetMap() {
    for (auto& entry : *spare_widgets_) {
        entry.second->SetEnabled(0);
    }
    spare_widgets_->clear();
}

}  // namespace Quorvane::visual
