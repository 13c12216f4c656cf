#pragma once

// Organised point clouds (a grid of width x height points, row-major) as
// image files: the coordinate planes as a three-page float TIFF, the heights
// as a 16-bit or 32-bit depth TIFF, and the intensity (the red byte) as an
// 8-bit TIFF or a 24-bit BMP. The first grid row is the top row of every
// image. Each writer returns whether it wrote its file; PCL stays in the
// export's .cpp files, which include this header.

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <string>

namespace Quorvane::visual {

bool WriteCloudTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZ>& cloud);
bool WriteCloudTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud);
// Counts of (max - min) / 60000 mm or more each, 1 at min; 0 where there is
// no height; heights outside the range clamp to 1 and 60001. A range with
// max <= min is refused.
bool WriteCloudDepthTiff16(const std::string& name, const pcl::PointCloud<pcl::PointXYZ>& cloud, float min,
                           float max);
bool WriteCloudDepthTiff16(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud, float min,
                           float max);
// Heights to four decimals; -10000 where there is none.
bool WriteCloudDepthTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZ>& cloud);
bool WriteCloudDepthTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud);
bool WriteBrightnessTiff(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud);
bool WriteBrightnessBmp(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud);

// The 16-bit depth count of a height (0 for NaN), for a range with max > min.
unsigned DepthCount16(float z, float min, float max);

}  // namespace Quorvane::visual
