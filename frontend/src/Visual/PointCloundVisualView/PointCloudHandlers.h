/*
 * Each handler settles in its constructor whether the cloud can be converted, reports that through
 * isCapable(), and converts when its get method is called. The cloud is held by shared pointer, so
 * it stays alive as long as the handler, and it is read again on each conversion.
 */
#pragma once

// Geometry and colour handlers: turn a cloud's coordinates into vtkPoints and
// its packed colours into per-point scalars for the scene manager.

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <vtkSmartPointer.h>

#include <string>
#include <vector>

class vtkDataArray;
class vtkPoints;

namespace Quorvane::visual {

template <typename PointT>
class PointCloudGeometryHandler {
public:
    using CloudConstPtr = typename pcl::PointCloud<PointT>::ConstPtr;

    // Leaves capable_ false, so a derived constructor must look up its fields and set the flag.
    explicit PointCloudGeometryHandler(const CloudConstPtr& cloud) : cloud_(cloud) {}
    virtual ~PointCloudGeometryHandler() = default;
    virtual std::string getName() const = 0;
    virtual std::string getFieldName() const = 0;
    // Takes the smart pointer by reference so that an implementation can create the vtkPoints when
    // the caller passes null.
    virtual void getGeometry(vtkSmartPointer<vtkPoints>& points) const = 0;
    bool isCapable() const { return capable_; }

protected:
    CloudConstPtr cloud_;
    bool capable_ = false;
    // -1 marks a field that was not found.
    int field_x_idx_ = -1;
    int field_y_idx_ = -1;
    int field_z_idx_ = -1;
    std::vector<pcl::PCLPointField> fields_;
};

class PointCloudGeometryHandlerXYZ : public PointCloudGeometryHandler<pcl::PointXYZRGB> {
public:
    explicit PointCloudGeometryHandlerXYZ(const CloudConstPtr& cloud);
    std::string getName() const override { return "PointCloudGeometryHandlerXYZ"; }
    std::string getFieldName() const override { return "xyz"; }
    void getGeometry(vtkSmartPointer<vtkPoints>& points) const override;
};

class PointCloudColorHandlerRGBField {
public:
    using CloudConstPtr = pcl::PointCloud<pcl::PointXYZRGB>::ConstPtr;

    explicit PointCloudColorHandlerRGBField(const CloudConstPtr& cloud);
    bool isCapable() const { return capable_; }
    std::string getName() const { return "PointCloudColorHandlerRGBField"; }
    std::string getFieldName() const { return "rgb"; }
    // Three unsigned bytes per finite point, or null when not capable.
    vtkSmartPointer<vtkDataArray> getColor() const;

private:
    CloudConstPtr cloud_;
    bool capable_ = false;
    // When set, getColor() tests the coordinates and drops non-finite points.
    bool has_x_ = false;
};

}  // namespace Quorvane::visual
