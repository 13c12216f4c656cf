// Shapes and box widgets of the scene manager.
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxWidget2.h"
#include "Visual/PointCloundVisualView/VisualizerConsole.h"

#include <vtkActor.h>
#include <vtkCommand.h>
#include <vtkCubeSource.h>
#include <vtkCursor2D.h>
#include <vtkDiskSource.h>
#include <vtkLODActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <cmath>

namespace Quorvane::visual {
namespace {

// Creates circles, cubes, spheres and point markers as actors, and manages box widgets that can be
// dragged. The three solid shapes build their geometry around the origin, bake a transform into
// the points, wrap the result with createActorFromDataSet and hand it to AddShapeActor. These
// adders refuse an id found in shape_actors_, while box widgets are checked with contains() and
// kept in box_widgets_. Creating and updating a box share one placement helper, so equal arguments
// give an equal pose.
vtkSmartPointer<vtkDataSet> Transformed(vtkAlgorithm* source, vtkTransform* transform) {
    vtkNew<vtkTransformPolyDataFilter> filter;
    filter->SetTransform(transform);
    filter->SetInputConnection(source->GetOutputPort());
    // Computes the points now; the returned smart pointer keeps the data alive after the filter is
    // destroyed.
    filter->Update();
    return filter->GetOutput();
}

// Turns a quaternion into the degrees and axis that RotateWXYZ takes. The angle comes from the
// size of w and so stays within 0 to 180; a negative w flips the axis instead, as q and -q are the
// same rotation. With z and w both 0.7071 the result is 90 degrees about (0, 0, 1), and with both
// at -0.7071 it is the same. Length does not matter, since only ratios are used.
void AxisAngle(const Eigen::Quaternionf& q, double& degrees, double axis[3]) {
    const double s = std::sqrt(double(q.x()) * q.x() + double(q.y()) * q.y() + double(q.z()) * q.z());
    // Without a vector part there is no axis and the divisions below would be by zero, so a zero
    // turn about X stands for no rotation.
    if (s == 0.0) {
        degrees = 0.0;
        axis[0] = 1.0;
        axis[1] = axis[2] = 0.0;
        return;
    }
    degrees = 2.0 * std::atan2(s, std::fabs(q.w())) * 57.29578;
    const double d = q.w() >= 0 ? s : -s;
    axis[0] = q.x() / d;
    axis[1] = q.y() / d;
    axis[2] = q.z() / d;
}

// Sets pose and colours for both AddCubeWidget and UpdateCubeWidget. vtkTransform applies its
// steps to points in reverse order of the calls: the box is scaled along its own axes, turned
// about Y and then moved to the centre. Another order would skew the box or swing it around the
// origin.
void PlaceBox(BoxRepresentation* representation, const Eigen::Vector3f& centre, double angle, double sx,
              double sy, double sz, double red, double green, double blue) {
    vtkNew<vtkTransform> transform;
    transform->Translate(centre.x(), centre.y(), centre.z());
    // The angle is in degrees and negated, so a positive one turns against VTK's right-handed
    // sense: 90 takes the +X direction to +Z.
    transform->RotateWXYZ(-angle, 0, 1, 0);
    transform->Scale(sx, sy, sz);
    representation->SetTransform(transform);
    representation->GetFaceProperty()->SetColor(red, green, blue);
    representation->GetOutlineProperty()->SetColor(red, green, blue);
}

}  // namespace

// Draws the circle as a flat ring. The three coefficients are centre x, centre y and radius, and
// the ring reaches 0.1 to either side of the radius: 5 gives 4.9 to 5.1.
bool PclVtkVisualizer::addCircle(const pcl::ModelCoefficients& coefficients, double z, const std::string& id,
                                 int viewport) {
    if (shape_actors_->count(id) != 0) {
        PrintWarning(
            "[addCircle] A shape with id <%s> already exists! Please choose a different id and retry.\n",
            id.c_str());
        return false;
    }
    if (coefficients.values.size() != 3) {
        PrintWarning("[addCircle] Coefficients size does not match expected size (expected 3).\n");
        return false;
    }
    const auto& c = coefficients.values;
    vtkNew<vtkDiskSource> disk;
    disk->SetInnerRadius(c[2] - 0.1);
    disk->SetOuterRadius(c[2] + 0.1);
    disk->SetCircumferentialResolution(100);
    vtkNew<vtkTransform> transform;
    transform->Identity();
    // Points are translated first and turned second, the reverse of the call order. The ring
    // starts in the XY plane and ends up facing along Y, with its centre (x, y, z) landing at (x,
    // z, -y): (1, 2, 3) becomes (1, 3, -2).
    transform->RotateX(-90);
    transform->Translate(c[0], c[1], z);
    auto data = Transformed(disk, transform);
    vtkSmartPointer<vtkLODActor> actor;
    createActorFromDataSet(data, actor, true);
    actor->GetProperty()->SetRepresentationToSurface();
    actor->GetProperty()->SetInterpolationToFlat();
    AddShapeActor(actor, id, viewport);
    return true;
}

// Adds a solid box whose width, height and depth are its edge lengths along X, Y and Z before the
// rotation.
bool PclVtkVisualizer::addCube(const Eigen::Vector3f& translation, const Eigen::Quaternionf& rotation,
                               double width, double height, double depth, const std::string& id,
                               int viewport) {
    if (shape_actors_->count(id) != 0) {
        PrintWarning(
            "[addCube] A shape with id <%s> already exists! Please choose a different id and retry.\n",
            id.c_str());
        return false;
    }
    vtkNew<vtkCubeSource> cube;
    cube->SetXLength(width);
    cube->SetYLength(height);
    cube->SetZLength(depth);
    vtkNew<vtkTransform> transform;
    transform->Identity();
    transform->Translate(translation.x(), translation.y(), translation.z());
    double degrees = 0;
    double axis[3];
    AxisAngle(rotation, degrees, axis);
    // Called after Translate, so it acts on the points first: the cube turns about its own centre
    // and is then moved. The other order would swing it around the origin.
    transform->RotateWXYZ(degrees, axis);
    auto data = Transformed(cube, transform);
    vtkSmartPointer<vtkLODActor> actor;
    createActorFromDataSet(data, actor, true);
    actor->GetProperty()->SetRepresentationToSurface();
    AddShapeActor(actor, id, viewport);
    return true;
}

// The four coefficients are the centre x, y, z and the radius; any other count is refused with a
// warning.
bool PclVtkVisualizer::addSphere(const pcl::ModelCoefficients& coefficients, const std::string& id,
                                 int viewport) {
    if (shape_actors_->count(id) != 0) {
        PrintWarning(
            "[addSphere] A shape with id <%s> already exists! Please choose a different id and retry.\n",
            id.c_str());
        return false;
    }
    if (coefficients.values.size() != 4) {
        PrintWarning("[addSphere] Coefficients size does not match expected size (expected 4).\n");
        return false;
    }
    const auto& c = coefficients.values;
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(c[3]);
    // Ten steps each way give a coarse mesh, and with the lat-long tessellation off its faces are
    // triangles.
    sphere->SetThetaResolution(10);
    sphere->SetPhiResolution(10);
    sphere->LatLongTessellationOff();
    vtkNew<vtkTransform> transform;
    transform->Identity();
    transform->Translate(c[0], c[1], c[2]);
    auto data = Transformed(sphere, transform);
    vtkSmartPointer<vtkLODActor> actor;
    createActorFromDataSet(data, actor, true);
    actor->GetProperty()->SetRepresentationToSurface();
    AddShapeActor(actor, id, viewport);
    return true;
}

// Marks a position with a point and, when asked, axes that reach 4 units to each side in X and Y:
// at x = 10 they run from 6 to 14. The size of the point is in screen pixels, so it does not grow
// on zooming in.
bool PclVtkVisualizer::AddPointMarker(const Eigen::Vector3f& position, float red, float green, float blue,
                                      bool showAxes, float pointSize, const std::string& id) {
    if (shape_actors_->count(id) != 0) {
        PrintWarning(
            "[AddPointMarker] A point marker with id <%s> already exists! Please choose a different id and "
            "retry.\n",
            id.c_str());
        return false;
    }
    vtkNew<vtkCursor2D> cursor;
    // The cursor source puts its point at z = 0 whatever the bounds say, so
    // it is drawn in that plane and the actor lifts point and axes together.
    cursor->SetModelBounds(position.x() - 4, position.x() + 4, position.y() - 4, position.y() + 4, 0, 0);
    cursor->OutlineOff();
    cursor->SetAxes(showAxes ? 1 : 0);
    cursor->PointOn();
    cursor->SetFocalPoint(position.x(), position.y(), 0);
    cursor->Update();
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(cursor->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->GetProperty()->SetColor(red, green, blue);
    actor->GetProperty()->SetPointSize(pointSize);
    actor->SetMapper(mapper);
    // Only z goes here, because the cursor geometry already holds x and y and would otherwise be
    // shifted by them twice.
    actor->SetPosition(0, 0, position.z());
    AddShapeActor(actor, id, 0);
    return true;
}

// Creates a box that the user can move, scale and drag by its faces but not rotate; the angle is
// set from code only. Without an interactor the widget is still stored and the call returns true,
// but the box stays disabled.
bool PclVtkVisualizer::AddCubeWidget(const Eigen::Vector3f& centre, double angle, double scaleX,
                                     double scaleY, double scaleZ, double red, double green, double blue,
                                     vtkSmartPointer<vtkCommand> endInteraction, const std::string& name,
                                     const std::string& id) {
    if (contains(id)) {
        PrintWarning(
            "[AddCubeWidget] A cube widget with id <%s> already exists! Please choose a different id and "
            "retry.\n",
            id.c_str());
        return false;
    }
    auto widget = vtkSmartPointer<BoxWidget2>::New();
    widget->SetCurrentRenderer(getFirstRenderer());
    widget->SetInteractor(window_ ? window_->GetInteractor() : nullptr);
    vtkNew<BoxRepresentation> representation;
    representation->SetOutlineFaceWires(0);
    representation->SetHandleSize(2.0);
    double bounds[6] = {-1, 1, -1, 1, -1, 1};
    // Sets the starting box, centred on the origin, before PlaceBox applies its transform to it.
    representation->PlaceWidget(bounds);
    representation->LabelText = name;
    PlaceBox(representation, centre, angle, scaleX, scaleY, scaleZ, red, green, blue);
    widget->SetRepresentation(representation);
    representation->SetOutlineCursorWires(1);
    widget->SetMoveFacesEnabled(1);
    widget->SetTranslationEnabled(1);
    widget->SetRotationEnabled(0);
    widget->SetScalingEnabled(1);
    widget->KeyPressActivationOff();
    // The callback is optional; when given, it runs each time the user finishes an interaction
    // with the box.
    if (endInteraction) {
        widget->AddObserver(vtkCommand::EndInteractionEvent, endInteraction, 0.0f);
    }
    if (widget->GetInteractor() != nullptr) {
        widget->SetEnabled(1);
    }
    (*box_widgets_)[id] = widget;
    return true;
}

// Moves, resizes and recolours an existing box in place, so its widget, label and callback stay as
// they are. An unknown id returns false and creates nothing.
bool PclVtkVisualizer::UpdateCubeWidget(const Eigen::Vector3f& centre, double angle, double scaleX,
                                        double scaleY, double scaleZ, double red, double green, double blue,
                                        const std::string& id) {
    auto it = box_widgets_->find(id);
    if (it == box_widgets_->end()) {
        return false;
    }
    auto* representation = BoxRepresentation::SafeDownCast(it->second->GetRepresentation());
    if (representation == nullptr) {
        return false;
    }
    PlaceBox(representation, centre, angle, scaleX, scaleY, scaleZ, red, green, blue);
    // Rebuilds the geometry from the new transform. No render is requested here, so that is left
    // to the caller.
    representation->BuildRepresentation();
    return true;
}

// Reports whether the box's interaction state is anything other than 0. False therefore also
// covers an unknown id and a widget or representation of another type.
bool PclVtkVisualizer::GetCubeWidgetState(const std::string& id) const {
    auto it = box_widgets_->find(id);
    if (it == box_widgets_->end()) {
        return false;
    }
    auto* widget = BoxWidget2::SafeDownCast(it->second);
    if (widget == nullptr) {
        return false;
    }
    widget->CreateDefaultRepresentation();
    auto* representation = BoxRepresentation::SafeDownCast(widget->GetRepresentation());
    return representation != nullptr && representation->GetInteractionState() != 0;
}

}  // namespace Quorvane::visual
