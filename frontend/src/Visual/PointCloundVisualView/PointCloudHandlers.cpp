/*
 * Converts an XYZRGB point cloud into VTK arrays, float positions on one side and byte colours on
 * the other. The constructors look up the point type's fields and settle capable_, and the
 * conversion methods give up early when it is false. In a cloud not flagged dense, both
 * conversions skip points with a non-finite coordinate, in the same order, so colour tuple i
 * belongs to point i.
 */
#include "Visual/PointCloundVisualView/PointCloudHandlers.h"

#include <pcl/common/io.h>
#include <vtkFloatArray.h>
#include <vtkPoints.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>

namespace Quorvane::visual {
namespace {

// Returns the position of the first field with this name, or -1, which the callers here read as
// missing.
int FieldIndex(const std::vector<pcl::PCLPointField>& fields, const std::string& name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Finite(const pcl::PointXYZRGB& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

PointCloudGeometryHandlerXYZ::PointCloudGeometryHandlerXYZ(const CloudConstPtr& cloud)
    : PointCloudGeometryHandler<pcl::PointXYZRGB>(cloud) {
    fields_ = pcl::getFields<pcl::PointXYZRGB>();
    field_x_idx_ = FieldIndex(fields_, "x");
    // Each lookup depends on the one before, so a z index other than -1 proves that x and y were
    // found too. That is why capable_ tests z alone.
    if (field_x_idx_ != -1) {
        field_y_idx_ = FieldIndex(fields_, "y");
    }
    if (field_y_idx_ != -1) {
        field_z_idx_ = FieldIndex(fields_, "z");
    }
    capable_ = cloud_ != nullptr && field_z_idx_ != -1;
}

void PointCloudGeometryHandlerXYZ::getGeometry(vtkSmartPointer<vtkPoints>& points) const {
    if (!capable_) {
        return;
    }
    if (!points) {
        points = vtkSmartPointer<vtkPoints>::New();
    }
    points->SetDataTypeToFloat();
    const auto& cloud = *cloud_;
    // Sized for the full cloud and handed to the vtkFloatArray below, which releases it with
    // delete[]. With 5 points of which 1 is skipped, 15 floats are allocated but 12 are declared,
    // giving 4 tuples.
    auto* buffer = new float[3 * cloud.size()];
    std::size_t copied = 0;
    if (cloud.is_dense) {
        for (const auto& p : cloud.points) {
            buffer[3 * copied] = p.x;
            buffer[3 * copied + 1] = p.y;
            buffer[3 * copied + 2] = p.z;
            ++copied;
        }
    } else {
        for (const auto& p : cloud.points) {
            if (!Finite(p)) {
                continue;
            }
            buffer[3 * copied] = p.x;
            buffer[3 * copied + 1] = p.y;
            buffer[3 * copied + 2] = p.z;
            ++copied;
        }
    }
    vtkNew<vtkFloatArray> data;
    data->SetNumberOfComponents(3);
    data->SetArray(buffer, static_cast<vtkIdType>(3 * copied), 0, vtkFloatArray::VTK_DATA_ARRAY_DELETE);
    points->SetData(data);
}

PointCloudColorHandlerRGBField::PointCloudColorHandlerRGBField(const CloudConstPtr& cloud) : cloud_(cloud) {
    const auto fields = pcl::getFields<pcl::PointXYZRGB>();
    capable_ = cloud_ != nullptr && (FieldIndex(fields, "rgb") != -1 || FieldIndex(fields, "rgba") != -1);
    has_x_ = FieldIndex(fields, "x") != -1;
}

vtkSmartPointer<vtkDataArray> PointCloudColorHandlerRGBField::getColor() const {
    if (!capable_) {
        return nullptr;
    }
    auto colours = vtkSmartPointer<vtkUnsignedCharArray>::New();
    colours->SetNumberOfComponents(3);
    // Allocates for the largest possible result, so it must precede GetPointer. The second call
    // after the loop lowers the count to the points written.
    colours->SetNumberOfTuples(static_cast<vtkIdType>(cloud_->size()));
    // Written straight into the array: a live view converts every frame's
    // hundreds of thousands of points.
    unsigned char* out = colours->GetPointer(0);
    std::size_t copied = 0;
    for (const auto& p : cloud_->points) {
        if (has_x_ && !Finite(p)) {
            continue;
        }
        out[3 * copied] = p.r;
        out[3 * copied + 1] = p.g;
        out[3 * copied + 2] = p.b;
        ++copied;
    }
    colours->SetNumberOfTuples(static_cast<vtkIdType>(copied));
    return colours;
}

}  // namespace Quorvane::visual
