/*
 * Keeps the renderers and the id registries in step: a new cloud, mesh or shape goes to the
 * renderers as an actor and into a map under its id, and removal takes the actor out before the
 * entry is erased. Clouds pass through the geometry and colour handlers into polydata made of
 * vertices only, meshes become polygon cells, and both share one map. Later frames refill a
 * cloud's polydata in place, so the id must have been added before. Widgets live in maps of their
 * own and are detached from the interactor before they are dropped.
 */
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VisualizerConsole.h"

#include <vtk3DWidget.h>
#include <vtkAbstractWidget.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkDataSetMapper.h>
#include <vtkIdTypeArray.h>
#include <vtkLODActor.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolygon.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>

#include <algorithm>
#include <cmath>

namespace Quorvane::visual {
namespace {

// Equal elements are skipped, so a matrix that already holds the values keeps its modification
// time.
void SetIfDifferent(vtkMatrix4x4* m, int r, int c, double v) {
    if (m->GetElement(r, c) != v) {
        m->SetElement(r, c, v);
    }
}

// Shared by both actor types. Without useScalars the mapper keeps VTK's defaults, which have
// scalar visibility on, so the colours of a mesh are still drawn.
template <typename Actor>
void FillActor(vtkDataSet* data, Actor* actor, bool useScalars) {
    vtkNew<vtkDataSetMapper> mapper;
    mapper->SetInputData(data);
    vtkDataArray* scalars = data->GetPointData()->GetScalars();
    if (useScalars && scalars != nullptr) {
        double range[2];
        scalars->GetRange(range, 0);
        mapper->SetScalarRange(range);
        mapper->SetScalarModeToUsePointData();
        auto* poly = vtkPolyData::SafeDownCast(data);
        // Interpolation is on only for polydata with cells other than vertices. A cloud of 5
        // points has 5 cells and 5 verts, so it stays off; a mesh has cells but no verts.
        mapper->SetInterpolateScalarsBeforeMapping(poly != nullptr &&
                                                   poly->GetNumberOfCells() != poly->GetNumberOfVerts());
        mapper->ScalarVisibilityOn();
    }
    actor->GetProperty()->SetInterpolationToFlat();
    // The actor takes its own reference here, so the mapper outlives the local vtkNew.
    actor->SetMapper(mapper);
}

bool Finite(const pcl::PointXYZRGB& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// SetInteractor(nullptr) disables an enabled widget and ends its observation of the interactor.
// Clearing the map alone would leave a widget that is referenced elsewhere still reacting to
// events.
void DetachAll(PclVtkVisualizer::WidgetMap& widgets) {
    for (auto& entry : widgets) {
        entry.second->SetInteractor(nullptr);
    }
    widgets.clear();
}

}  // namespace

// Neither null argument throws: a null renderer leaves the collection empty, a null window leaves
// the renderers without a window, and both are only reported. The window argument is moved from,
// so the body has to test window_.
PclVtkVisualizer::PclVtkVisualizer(vtkSmartPointer<vtkRenderer> renderer,
                                   vtkSmartPointer<vtkRenderWindow> window)
    : renderers_(vtkSmartPointer<vtkRendererCollection>::New()),
      window_(std::move(window)),
      cloud_actors_(std::make_shared<CloudActorMap>()),
      widgets_3d_(std::make_shared<ThreeDWidgetMap>()),
      angle_widgets_(std::make_shared<WidgetMap>()),
      spare_widgets_(std::make_shared<WidgetMap>()),
      box_widgets_(std::make_shared<WidgetMap>()),
      shape_actors_(std::make_shared<ShapeMap>()) {
    if (!renderer) {
        PrintError("Passed pointer to renderer is null\n");
    } else {
        renderers_->AddItem(renderer);
    }
    if (!window_) {
        PrintError("Pointer to render window is null\n");
        return;
    }
    // The collection has a single built-in cursor, which InitTraversal rewinds. Code called from
    // inside such a loop must not start another traversal of renderers_, or the outer loop loses
    // its place.
    renderers_->InitTraversal();
    while (vtkRenderer* r = renderers_->GetNextItem()) {
        window_->AddRenderer(r);
    }
}

PclVtkVisualizer::~PclVtkVisualizer() = default;

vtkRendererCollection* PclVtkVisualizer::getRendererCollection() const {
    return renderers_;
}

vtkRenderer* PclVtkVisualizer::getFirstRenderer() const {
    return renderers_->GetFirstRenderer();
}

void PclVtkVisualizer::resetCamera() {
    renderers_->InitTraversal();
    while (vtkRenderer* r = renderers_->GetNextItem()) {
        r->ResetCamera();
    }
}

// Viewport 0 means every renderer; any other value is matched against the position in the
// collection, counted from 0. With two renderers, 1 reaches the second alone, 0 reaches both, and
// 2 adds the prop to neither without a report.
void PclVtkVisualizer::addActorToRenderer(vtkProp* prop, int viewport) {
    renderers_->InitTraversal();
    int index = 0;
    while (vtkRenderer* r = renderers_->GetNextItem()) {
        if (viewport == 0 || viewport == index) {
            r->AddActor(prop);
        }
        ++index;
    }
}

bool PclVtkVisualizer::removeActorFromRenderer(vtkLODActor* actor, int viewport) {
    // The cast selects the vtkProp overload; without it this method would call itself.
    return removeActorFromRenderer(static_cast<vtkProp*>(actor), viewport);
}

bool PclVtkVisualizer::removeActorFromRenderer(vtkProp* prop, int viewport) {
    renderers_->InitTraversal();
    int index = 0;
    while (vtkRenderer* r = renderers_->GetNextItem()) {
        if (viewport == 0) {
            r->RemoveActor(prop);
        } else if (index == viewport) {
            // RemoveActor gives no result, so presence is tested first to let the caller know
            // whether this renderer held the prop.
            if (r->GetViewProps()->IsItemPresent(prop) == 0) {
                return false;
            }
            r->RemoveActor(prop);
            return true;
        }
        ++index;
    }
    // Reached after all renderers for viewport 0, which counts as success even if none held the
    // prop, or when no renderer has the requested index, which is a failure.
    return viewport == 0;
}

// Clouds, meshes, shapes and widgets share one space of names: an id found in any of the six maps
// is taken for addPointCloud and addPolygonMesh.
bool PclVtkVisualizer::contains(const std::string& id) const {
    return cloud_actors_->count(id) != 0 || shape_actors_->count(id) != 0 || widgets_3d_->count(id) != 0 ||
           angle_widgets_->count(id) != 0 || box_widgets_->count(id) != 0 || spare_widgets_->count(id) != 0;
}

// Lists widget ids from three maps only. Clouds, shapes and angle widgets are not included, and
// the order within a map is unspecified because the maps are unordered.
std::vector<std::string> PclVtkVisualizer::GetAllIds() const {
    std::vector<std::string> ids;
    for (const auto& e : *widgets_3d_) {
        ids.push_back(e.first);
    }
    for (const auto& e : *box_widgets_) {
        ids.push_back(e.first);
    }
    for (const auto& e : *spare_widgets_) {
        ids.push_back(e.first);
    }
    return ids;
}

bool PclVtkVisualizer::addPointCloud(const Cloud::ConstPtr& cloud,
                                     const PointCloudColorHandlerRGBField& colour, const std::string& id,
                                     int viewport) {
    if (contains(id)) {
        PrintWarning("[addPointCloud] The id <%s> already exists! Please choose a different id and retry.\n",
                     id.c_str());
        return false;
    }
    if (!cloud) {
        return false;
    }
    PointCloudGeometryHandlerXYZ geometry(cloud);
    // The cloud's sensor pose travels along and becomes the actor's matrix, so the points
    // themselves are not transformed.
    return fromHandlersToScreen(geometry, colour, id, viewport, cloud->sensor_origin_,
                                cloud->sensor_orientation_);
}

// Expects an unused id, which addPointCloud checks beforehand. Nothing here looks it up: an id in
// use would have its entry overwritten while the earlier actor stayed in the renderers. Both
// handlers are tested before anything is built, so a false result leaves scene and registry
// unchanged.
bool PclVtkVisualizer::fromHandlersToScreen(const PointCloudGeometryHandlerXYZ& geometry,
                                            const PointCloudColorHandlerRGBField& colour,
                                            const std::string& id, int viewport,
                                            const Eigen::Vector4f& origin,
                                            const Eigen::Quaternion<float>& orientation) {
    if (!geometry.isCapable()) {
        PrintWarning(
            "[fromHandlersToScreen] PointCloud <%s> requested with an invalid geometry handler (%s)!\n",
            id.c_str(), geometry.getName().c_str());
        return false;
    }
    if (!colour.isCapable()) {
        PrintWarning("[fromHandlersToScreen] PointCloud <%s> requested with an invalid color handler (%s)!\n",
                     id.c_str(), colour.getName().c_str());
        return false;
    }
    vtkSmartPointer<vtkPolyData> polydata;
    convertPointCloudToPolyData(geometry, polydata);
    vtkSmartPointer<vtkDataArray> scalars = colour.getColor();
    double range[2] = {0, 0};
    // Colours only count when there is one per shown point; a dense cloud
    // holding non-finite points would otherwise get a short colour array.
    const bool coloured = scalars != nullptr && scalars->GetNumberOfTuples() == polydata->GetNumberOfPoints();
    if (coloured) {
        polydata->GetPointData()->SetScalars(scalars);
        scalars->GetRange(range, 0);
    }
    vtkSmartPointer<vtkLODActor> actor;
    // Scalars have to be attached before this call, because FillActor reads them from the data set
    // to configure the mapper. Without them the cloud is drawn in the actor's own colour.
    createActorFromDataSet(polydata, actor, true);
    if (coloured) {
        actor->GetMapper()->SetScalarRange(range);
    }
    addActorToRenderer(actor, viewport);
    CloudActor& entry = (*cloud_actors_)[id];
    entry.actor = actor;
    entry.cells = vtkSmartPointer<vtkIdTypeArray>::New();
    auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
    convertToVtkMatrix(origin, orientation, matrix);
    entry.viewpoint_transformation = matrix;
    // Entry and actor now hold the same matrix object, and the polydata stays in cloud
    // coordinates. A pose change therefore needs a new matrix and no pass over the points.
    actor->SetUserMatrix(matrix);
    actor->Modified();
    return true;
}

// Serves first use and refill. A null polydata is created here; an existing one is filled in
// place, so a mapper that already reads it sees the new points.
void PclVtkVisualizer::convertPointCloudToPolyData(const PointCloudGeometryHandlerXYZ& geometry,
                                                   vtkSmartPointer<vtkPolyData>& polydata) {
    if (!polydata) {
        polydata = vtkSmartPointer<vtkPolyData>::New();
        polydata->SetVerts(vtkSmartPointer<vtkCellArray>::New());
    }
    vtkSmartPointer<vtkPoints> points;
    geometry.getGeometry(points);
    polydata->SetPoints(points);
    const vtkIdType n = points->GetNumberOfPoints();
    // The vertex cells depend on the number of points alone. When a new frame has as many points
    // as the last one, the existing cells still fit and are kept.
    vtkSmartPointer<vtkCellArray> verts = polydata->GetVerts();
    if (!verts) {
        verts = vtkSmartPointer<vtkCellArray>::New();
    }
    // One vertex cell per point, point k in cell k; written as whole arrays,
    // which a cloud of millions of points needs.
    if (verts->GetNumberOfCells() != n) {
        vtkNew<vtkIdTypeArray> offsets;
        offsets->SetNumberOfValues(n + 1);
        vtkNew<vtkIdTypeArray> connectivity;
        connectivity->SetNumberOfValues(n);
        // Cell k spans the connectivity from offset k up to offset k + 1, hence one offset more
        // than there are points. Three points give offsets 0 1 2 3 and connectivity 0 1 2.
        for (vtkIdType k = 0; k < n; ++k) {
            offsets->SetValue(k, k);
            connectivity->SetValue(k, k);
        }
        offsets->SetValue(n, n);
        verts = vtkSmartPointer<vtkCellArray>::New();
        verts->SetData(offsets, connectivity);
    }
    polydata->SetPoints(points);
    polydata->SetVerts(verts);
}

// Copies the usable points with their colours, translates the polygon indices to the copied
// points, then builds one polygon cell or a polydata of many. Nothing is registered until the data
// set is complete, so each false result leaves the scene as it was.
bool PclVtkVisualizer::addPolygonMesh(const Cloud::ConstPtr& cloud,
                                      const std::vector<pcl::Vertices>& polygons, const std::string& id,
                                      int viewport) {
    if (polygons.empty() || !cloud || cloud->empty()) {
        return false;
    }
    if (contains(id)) {
        PrintWarning("[addPolygonMesh] The id <%s> already exists! Please choose a different id and retry.\n",
                     id.c_str());
        return false;
    }
    vtkNew<vtkUnsignedCharArray> colours;
    colours->SetNumberOfComponents(3);
    colours->SetName("Colors");
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    // Maps a cloud index to its point in the mesh; -1 for a skipped point.
    std::vector<vtkIdType> lookup(cloud->size(), -1);
    for (std::size_t i = 0; i < cloud->size(); ++i) {
        const auto& p = (*cloud)[i];
        // A non-finite point is skipped only if the cloud admits to having some (is_dense false).
        // In a dense cloud it is kept but adds no colour, which makes the colour count too short
        // and leaves the whole mesh uncoloured.
        if (!Finite(p)) {
            if (!cloud->is_dense) {
                continue;
            }
        } else {
            const unsigned char rgb[3] = {p.r, p.g, p.b};
            colours->InsertNextTypedTuple(rgb);
        }
        // Skipped points shift the later ones down. If point 1 of 4 is skipped, lookup holds 0,
        // -1, 1, 2, and a polygon 0 2 3 becomes 0 1 2.
        lookup[i] = points->InsertNextPoint(p.x, p.y, p.z);
    }
    const vtkIdType count = points->GetNumberOfPoints();
    // Fails on an index outside the cloud, on a skipped point and on a polygon without vertices.
    // After a failure ids may be partly filled and must not be used.
    auto resolve = [&](const pcl::Vertices& polygon, std::vector<vtkIdType>& ids) {
        ids.clear();
        for (const auto index : polygon.vertices) {
            if (index < 0 || static_cast<std::size_t>(index) >= lookup.size() || lookup[index] < 0 ||
                lookup[index] >= count) {
                return false;
            }
            ids.push_back(lookup[index]);
        }
        return !ids.empty();
    };
    vtkSmartPointer<vtkDataSet> data;
    std::vector<vtkIdType> ids;
    // A lone polygon that does not resolve fails the whole call, since nothing would be left to
    // draw.
    if (polygons.size() < 2) {
        if (!resolve(polygons.front(), ids)) {
            PrintWarning("[addPolygonMesh] Mesh <%s> has a polygon with an index out of range; dropped\n",
                         id.c_str());
            return false;
        }
        // A lone polygon is built from its indices but the last; a triangle
        // keeps all three, else it would draw nothing.
        const std::size_t used = ids.size() > 3 ? ids.size() - 1 : ids.size();
        vtkNew<vtkPolygon> polygon;
        polygon->GetPointIds()->SetNumberOfIds(static_cast<vtkIdType>(used));
        for (std::size_t k = 0; k < used; ++k) {
            polygon->GetPointIds()->SetId(static_cast<vtkIdType>(k), ids[k]);
        }
        auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
        grid->Allocate(1, 1);
        grid->InsertNextCell(polygon->GetCellType(), polygon->GetPointIds());
        grid->SetPoints(points);
        data = grid;
    } else {
        // Here a bad polygon costs only itself. The mesh is added with the remaining ones, and the
        // result is true however many were dropped.
        vtkNew<vtkCellArray> cells;
        for (const auto& polygon : polygons) {
            if (!resolve(polygon, ids)) {
                PrintWarning("[addPolygonMesh] Mesh <%s> has a polygon with an index out of range; dropped\n",
                             id.c_str());
                continue;
            }
            cells->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
        }
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        poly->SetPoints(points);
        poly->SetPolys(cells);
        data = poly;
    }
    // Colours are matched to points by position, so they are attached only when there is exactly
    // one per point.
    if (colours->GetNumberOfTuples() == count) {
        data->GetPointData()->SetScalars(colours);
    }
    vtkSmartPointer<vtkLODActor> actor;
    createActorFromDataSet(data, actor, false);
    addActorToRenderer(actor, viewport);
    auto* property = actor->GetProperty();
    property->SetRepresentationToSurface();
    property->BackfaceCullingOff();
    property->SetInterpolationToFlat();
    property->EdgeVisibilityOff();
    property->ShadingOff();
    CloudActor& entry = (*cloud_actors_)[id];
    entry.actor = actor;
    auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
    convertToVtkMatrix(cloud->sensor_origin_, cloud->sensor_orientation_, matrix);
    // Stored in the entry but not set on the actor: a mesh is drawn in the cloud's own coordinates
    // until updatePointCloudPose gives it a matrix.
    entry.viewpoint_transformation = matrix;
    return true;
}

// All checks come before the first write, so false means that the shown cloud is untouched.
bool PclVtkVisualizer::updatePointCloud(const Cloud::ConstPtr& cloud,
                                        const PointCloudColorHandlerRGBField& colour, const std::string& id) {
    auto it = cloud_actors_->find(id);
    if (!cloud || it == cloud_actors_->end() || !it->second.actor ||
        it->second.actor->GetMapper() == nullptr) {
        return false;
    }
    vtkMapper* mapper = it->second.actor->GetMapper();
    // This is the polydata given to the mapper when the cloud was added. A mesh made from a single
    // polygon is an unstructured grid, so the cast yields null and the update is refused.
    vtkSmartPointer<vtkPolyData> polydata = vtkPolyData::SafeDownCast(mapper->GetInputDataObject(0, 0));
    // A mesh has polygons; only a cloud of vertices is refilled.
    if (!polydata || polydata->GetNumberOfPolys() != 0 || polydata->GetNumberOfStrips() != 0 ||
        polydata->GetNumberOfLines() != 0) {
        return false;
    }
    PointCloudGeometryHandlerXYZ geometry(cloud);
    if (!geometry.isCapable() || !colour.isCapable()) {
        return false;
    }
    // polydata is not null here, so the call refills the object the mapper already holds instead
    // of creating another.
    convertPointCloudToPolyData(geometry, polydata);
    vtkSmartPointer<vtkDataArray> scalars = colour.getColor();
    const bool coloured = scalars != nullptr && scalars->GetNumberOfTuples() == polydata->GetNumberOfPoints();
    if (coloured) {
        polydata->GetPointData()->SetScalars(scalars);
        double range[2] = {0, 0};
        scalars->GetRange(range, 0);
        mapper->SetScalarRange(range);
        mapper->SetScalarModeToUsePointData();
        mapper->ScalarVisibilityOn();
    } else {
        // Drops the previous frame's colours, whose number need not match the new points.
        polydata->GetPointData()->SetScalars(nullptr);
    }
    polydata->Modified();
    // The share follows the new frame's size: 25 points give 2, and 5 points give 0, which is
    // raised to 1.
    it->second.actor->SetNumberOfCloudPoints(std::max<vtkIdType>(1, polydata->GetNumberOfPoints() / 10));
    auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
    convertToVtkMatrix(cloud->sensor_origin_, cloud->sensor_orientation_, matrix);
    it->second.viewpoint_transformation = matrix;
    it->second.actor->SetUserMatrix(matrix);
    it->second.actor->Modified();
    return true;
}

bool PclVtkVisualizer::updatePointCloudPose(const std::string& id, const Eigen::Affine3f& pose) {
    auto it = cloud_actors_->find(id);
    if (it == cloud_actors_->end()) {
        return false;
    }
    // A new matrix starts as the identity, so only elements that differ from it are written. The
    // pose replaces the earlier one and is not combined with it.
    auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            SetIfDifferent(matrix, r, c, pose.matrix()(r, c));
        }
    }
    it->second.viewpoint_transformation = matrix;
    it->second.actor->SetUserMatrix(matrix);
    it->second.actor->Modified();
    return true;
}

// The entry goes only after the actor has left its renderer. If the requested viewport does not
// hold the actor, the id stays registered and the call can be repeated with another viewport.
bool PclVtkVisualizer::removePointCloud(const std::string& id, int viewport) {
    auto it = cloud_actors_->find(id);
    if (it == cloud_actors_->end() || !removeActorFromRenderer(it->second.actor.Get(), viewport)) {
        return false;
    }
    cloud_actors_->erase(it);
    return true;
}

// Shapes are searched first; an id not found there is passed on to the clouds, so this can also
// remove a cloud or a mesh. When a shape is found but its removal fails, the clouds are not tried.
bool PclVtkVisualizer::removeShape(const std::string& id, int viewport) {
    auto shape = shape_actors_->find(id);
    if (shape != shape_actors_->end()) {
        if (!removeActorFromRenderer(shape->second.Get(), viewport)) {
            return false;
        }
        shape_actors_->erase(shape);
        return true;
    }
    return removePointCloud(id, viewport);
}

void PclVtkVisualizer::removeAllShapes(int viewport) {
    // The ids are copied first because removeShape erases from shape_actors_, which would
    // invalidate the iterator of a loop over the map itself.
    std::vector<std::string> ids;
    for (const auto& e : *shape_actors_) {
        ids.push_back(e.first);
    }
    for (const auto& id : ids) {
        removeShape(id, viewport);
    }
}

// Searches the 3-D, box and spare widgets in that order and stops at the first match. Angle
// widgets are not searched, so their ids give false.
bool PclVtkVisualizer::RemoveWidget(const std::string& id) {
    auto w3 = widgets_3d_->find(id);
    if (w3 != widgets_3d_->end()) {
        w3->second->SetInteractor(nullptr);
        widgets_3d_->erase(w3);
        return true;
    }
    for (auto* map : {box_widgets_.get(), spare_widgets_.get()}) {
        auto it = map->find(id);
        if (it != map->end()) {
            it->second->SetInteractor(nullptr);
            map->erase(it);
            return true;
        }
    }
    return false;
}

// Covers box and spare widgets; the 3-D and angle widgets are cleared by RemoveAllAngleWidgets.
void PclVtkVisualizer::RemoveAllWidgets() {
    DetachAll(*box_widgets_);
    DetachAll(*spare_widgets_);
}

// Clears the 3-D widgets as well as the angle widgets. The first loop is written out because its
// map holds vtk3DWidget, which DetachAll does not accept.
void PclVtkVisualizer::RemoveAllAngleWidgets() {
    for (auto& entry : *widgets_3d_) {
        entry.second->SetInteractor(nullptr);
    }
    widgets_3d_->clear();
    DetachAll(*angle_widgets_);
}

void PclVtkVisualizer::createActorFromDataSet(vtkDataSet* data, vtkSmartPointer<vtkLODActor>& actor,
                                              bool useScalars) {
    if (!actor) {
        actor = vtkSmartPointer<vtkLODActor>::New();
    }
    // vtkLODActor can fall back to a reduced point cloud when rendering has to be fast. A tenth of
    // the points is used, at least one: 1,000,000 points give 100,000.
    actor->SetNumberOfCloudPoints(std::max<vtkIdType>(1, data->GetNumberOfPoints() / 10));
    FillActor(data, actor.Get(), useScalars);
}

void PclVtkVisualizer::createActorFromDataSet(vtkDataSet* data, vtkSmartPointer<vtkActor>& actor,
                                              bool useScalars) {
    if (!actor) {
        actor = vtkSmartPointer<vtkActor>::New();
    }
    FillActor(data, actor.Get(), useScalars);
    actor->GetProperty()->SetInterpolationToFlat();
}

// Fills the rotation, the translation and the corner element. The first three elements of the
// bottom row are not written, so the matrix passed in must already hold zeros there, as a new
// vtkMatrix4x4 does. The quaternion has to be normalised for toRotationMatrix to give a rotation.
// An identity orientation with origin (1, 2, 3) changes only the last column of a new matrix.
void PclVtkVisualizer::convertToVtkMatrix(const Eigen::Vector4f& origin,
                                          const Eigen::Quaternion<float>& orientation, vtkMatrix4x4* matrix) {
    const Eigen::Matrix3f rotation = orientation.toRotationMatrix();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            SetIfDifferent(matrix, r, c, rotation(r, c));
        }
        SetIfDifferent(matrix, r, 3, origin[r]);
    }
    SetIfDifferent(matrix, 3, 3, 1.0);
}

// Does not check whether the id is in use; a second shape under the same id would take over the
// map entry. The map holds its own reference, so the caller may let go of its pointer afterwards.
void PclVtkVisualizer::AddShapeActor(vtkProp* actor, const std::string& id, int viewport) {
    // Shapes annotate: a hover pick reads cloud points only.
    actor->PickableOff();
    addActorToRenderer(actor, viewport);
    (*shape_actors_)[id] = actor;
}

}  // namespace Quorvane::visual
