/*
 * Declares the class through which clouds, meshes, shapes and widgets are put into the view and
 * later found again by id. An object is added first and then updated, moved or removed under the
 * same id; the bool results tell whether the id and the input allowed it. Where a method takes a
 * viewport, the shown renderer functions read 0 as all renderers and other values as a position in
 * the renderer collection. The registries are held by shared pointers, which the getters hand out,
 * so their holders see and can alter the same maps.
 */
#pragma once

// The 3-D view's scene manager: renderers, render window and the registries
// of clouds, meshes, shapes and widgets, each keyed by a text identifier.

#include "Visual/PointCloundVisualView/PointCloudHandlers.h"

#include <pcl/ModelCoefficients.h>
#include <pcl/Vertices.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <vtkSmartPointer.h>
#include <Eigen/Geometry>

#include <array>
#include <cstdint>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Only pointers to these classes appear below, so their VTK headers are not pulled in. Code that
// uses the objects behind the pointers includes those headers itself.
class vtk3DWidget;
class vtkAbstractWidget;
class vtkActor;
class vtkCommand;
class vtkDataSet;
class vtkIdTypeArray;
class vtkInteractorObserver;
class vtkLODActor;
class vtkLookupTable;
class vtkMatrix4x4;
class vtkPolyData;
class vtkProp;
class vtkRenderWindow;
class vtkRenderer;
class vtkRendererCollection;
class vtkCellArray;
class vtkUnstructuredGrid;

namespace Quorvane::visual {

// The registry entry for one id, used for clouds and meshes alike; which of the two it is shows
// only in the data set behind the actor's mapper.
struct CloudActor {
    virtual ~CloudActor() = default;
    vtkSmartPointer<vtkLODActor> actor;
    std::vector<std::shared_ptr<PointCloudGeometryHandler<pcl::PointXYZRGB>>> geometry_handlers;
    std::vector<std::shared_ptr<PointCloudColorHandlerRGBField>> color_handlers;
    int color_handler_index = 0;
    int geometry_handler_index = 0;
    // For a cloud this is the very object set as the actor's user matrix, so editing it in place
    // also moves the cloud. A mesh gets the matrix here first and on its actor only with
    // updatePointCloudPose.
    vtkSmartPointer<vtkMatrix4x4> viewpoint_transformation;
    // An empty array for a cloud and null for a mesh, so test it before use.
    vtkSmartPointer<vtkIdTypeArray> cells;
};

class PclVtkVisualizer {
public:
    using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;
    using CloudActorMap = std::unordered_map<std::string, CloudActor>;
    using WidgetMap = std::unordered_map<std::string, vtkSmartPointer<vtkAbstractWidget>>;
    using ThreeDWidgetMap = std::unordered_map<std::string, vtkSmartPointer<vtk3DWidget>>;
    using ShapeMap = std::unordered_map<std::string, vtkSmartPointer<vtkProp>>;

    // Takes a single renderer, which becomes position 0 in the collection, and adds it to the
    // window. Null arguments are reported, not thrown.
    PclVtkVisualizer(vtkSmartPointer<vtkRenderer> renderer, vtkSmartPointer<vtkRenderWindow> window);
    virtual ~PclVtkVisualizer();
    // The registries are shared pointers, so a member-wise copy would work on the same maps and
    // actors as its source.
    PclVtkVisualizer(const PclVtkVisualizer&) = delete;
    PclVtkVisualizer& operator=(const PclVtkVisualizer&) = delete;

    vtkRenderer* getFirstRenderer() const;
    vtkRendererCollection* getRendererCollection() const;
    void resetCamera();
    void addActorToRenderer(vtkProp* prop, int viewport = 0);
    bool removeActorFromRenderer(vtkLODActor* actor, int viewport = 0);
    // With viewport 0 the result is true whether or not the prop was present. With another value
    // it is true only if that renderer exists and held the prop.
    bool removeActorFromRenderer(vtkProp* prop, int viewport = 0);

    bool contains(const std::string& id) const;
    std::vector<std::string> GetAllIds() const;

    // False for an id in use, a null cloud or a handler that is not capable. A colour handler that
    // yields a different number of colours than there are points is no failure: the cloud is then
    // drawn without them.
    bool addPointCloud(const Cloud::ConstPtr& cloud, const PointCloudColorHandlerRGBField& colour,
                       const std::string& id, int viewport = 0);
    // The last step of addPointCloud, open to callers that have their own geometry handler. They
    // must check the id with contains first. Of origin only the first three components are used.
    bool fromHandlersToScreen(const PointCloudGeometryHandlerXYZ& geometry,
                              const PointCloudColorHandlerRGBField& colour, const std::string& id,
                              int viewport, const Eigen::Vector4f& origin,
                              const Eigen::Quaternion<float>& orientation);
    // Polygon indices count positions in the cloud, including points that are left out of the mesh
    // as non-finite. A polygon that refers to such a point is dropped with a warning.
    bool addPolygonMesh(const Cloud::ConstPtr& cloud, const std::vector<pcl::Vertices>& polygons,
                        const std::string& id, int viewport = 0);
    // The RGB form: the cloud's own colours.
    bool addPointCloud(const Cloud::ConstPtr& cloud, const std::string& id, int viewport = 0);
    // Sets an absolute pose: passing the same shift of 1 twice leaves the object at 1, not at 2.
    // Works for meshes too, because they are kept in the same map.
    bool updatePointCloudPose(const std::string& id, const Eigen::Affine3f& pose);
    // The points and colours of the cloud under id replaced by these, its
    // actor and mapper kept (a live view's next frame); false, unchanged,
    // without such a cloud drawn as points or with handlers that cannot serve.
    bool updatePointCloud(const Cloud::ConstPtr& cloud, const PointCloudColorHandlerRGBField& colour,
                          const std::string& id);

    bool removePointCloud(const std::string& id, int viewport = 0);
    // Falls back to clouds and meshes when no shape has the id, so an id of the wrong kind can
    // take a cloud out of the view.
    bool removeShape(const std::string& id, int viewport = 0);
    // Leaves clouds and meshes alone. With a viewport other than 0, shapes which that renderer
    // does not hold stay registered.
    void removeAllShapes(int viewport = 0);
    bool RemoveWidget(const std::string& id);
    // Limited to box and spare widgets. To detach the others as well, call RemoveAllAngleWidgets
    // too.
    void RemoveAllWidgets();
    void RemoveAllAngleWidgets();
    // Disables and forgets the widgets that are neither boxes nor angles.
    void ClearWidgetMap();

    // Rendering properties by code.
    bool setPointCloudRenderingProperties(int property, double value, const std::string& id);
    bool setShapeRenderingProperties(int property, double value, const std::string& id);
    bool setShapeRenderingProperties(int property, double red, double green, double blue,
                                     const std::string& id);
    static bool getColormapLUT(int type, vtkSmartPointer<vtkLookupTable>& table);

    // Shapes and box widgets.
    bool addCircle(const pcl::ModelCoefficients& coefficients, double z, const std::string& id,
                   int viewport = 0);
    bool addCube(const Eigen::Vector3f& translation, const Eigen::Quaternionf& rotation, double width,
                 double height, double depth, const std::string& id, int viewport = 0);
    bool addSphere(const pcl::ModelCoefficients& coefficients, const std::string& id, int viewport = 0);
    bool AddPointMarker(const Eigen::Vector3f& position, float red, float green, float blue, bool showAxes,
                        float pointSize, const std::string& id);
    bool AddCubeWidget(const Eigen::Vector3f& centre, double angle, double scaleX, double scaleY,
                       double scaleZ, double red, double green, double blue,
                       vtkSmartPointer<vtkCommand> endInteraction, const std::string& name,
                       const std::string& id);
    bool UpdateCubeWidget(const Eigen::Vector3f& centre, double angle, double scaleX, double scaleY,
                          double scaleZ, double red, double green, double blue, const std::string& id);
    bool GetCubeWidgetState(const std::string& id) const;

    // Annotations of the tools' primitives (scene coordinates). Shapes are
    // not pickable: a hover pick reads cloud points only.
    bool AddAngle(const std::array<float, 3>& vertex, const std::array<float, 3>& point1,
                  const std::array<float, 3>& point2, double red, double green, double blue, bool showLabel,
                  bool showMarkers, const std::string& id);
    bool addArrow(const std::array<float, 3>& point1, const std::array<float, 3>& point2, double red,
                  double green, double blue, bool arrowAt1, bool arrowAt2, std::uint8_t arrowType,
                  double lineWidth, bool showLength, const std::string& id, int viewport = 0);
    // One polygon cell through the points in order; none for an empty cloud.
    static vtkSmartPointer<vtkUnstructuredGrid> createPolygon(
        const pcl::PointCloud<pcl::PointXYZ>::ConstPtr& cloud);
    bool AddPolygonActor(const pcl::PointCloud<pcl::PointXYZ>::ConstPtr& cloud, double red, double green,
                         double blue, const std::string& id, int viewport = 0);
    // An empty id takes the text; renderer i keeps it under the id and i asterisks.
    bool addText3D(const std::string& text, const std::array<float, 3>& position, double scale, double red,
                   double green, double blue, const std::string& id, int viewport = 0);

    // These getters expose the live registries. Erasing an entry through them takes no actor out
    // of a renderer and detaches no widget; the remove methods do both steps.
    const std::shared_ptr<CloudActorMap>& getCloudActorMap() const { return cloud_actors_; }
    const std::shared_ptr<ShapeMap>& getShapeActorMap() const { return shape_actors_; }
    const std::shared_ptr<WidgetMap>& getBoxWidgetMap() const { return box_widgets_; }
    const std::shared_ptr<WidgetMap>& getAngleWidgetMap() const { return angle_widgets_; }
    const std::shared_ptr<WidgetMap>& getSpareWidgetMap() const { return spare_widgets_; }
    const std::shared_ptr<ThreeDWidgetMap>& get3DWidgetMap() const { return widgets_3d_; }

    // A null actor is created and returned through the reference; one passed in is kept and gets a
    // new mapper, so the caller's pointer remains valid. The two overloads differ in the reduced
    // point count, which only vtkLODActor has.
    static void createActorFromDataSet(vtkDataSet* data, vtkSmartPointer<vtkLODActor>& actor,
                                       bool useScalars);
    static void createActorFromDataSet(vtkDataSet* data, vtkSmartPointer<vtkActor>& actor, bool useScalars);
    static void convertToVtkMatrix(const Eigen::Vector4f& origin, const Eigen::Quaternion<float>& orientation,
                                   vtkMatrix4x4* matrix);

private:
    void convertPointCloudToPolyData(const PointCloudGeometryHandlerXYZ& geometry,
                                     vtkSmartPointer<vtkPolyData>& polydata);
    void AddShapeActor(vtkProp* actor, const std::string& id, int viewport);

    vtkSmartPointer<vtkInteractorObserver> reserved_;
    // The order of this collection gives viewport numbers their meaning, so inserting a renderer
    // before others would redirect the calls that address them by number.
    vtkSmartPointer<vtkRendererCollection> renderers_;
    vtkSmartPointer<vtkRenderWindow> window_;
    // Holds meshes as well as clouds. updatePointCloud tells them apart by the cells in the
    // polydata, not by a flag.
    std::shared_ptr<CloudActorMap> cloud_actors_;
    // Emptied together with angle_widgets_, though RemoveWidget can also take out a single entry.
    std::shared_ptr<ThreeDWidgetMap> widgets_3d_;
    std::shared_ptr<WidgetMap> angle_widgets_;
    std::shared_ptr<WidgetMap> spare_widgets_;
    std::shared_ptr<WidgetMap> box_widgets_;
    std::shared_ptr<ShapeMap> shape_actors_;
};

}  // namespace Quorvane::visual
