#pragma once

// Included by the sources that fit rotated rectangles only.
#include <opencv2/core/types.hpp>

#include <vector>

namespace Quorvane::tools {

// The minimum-area rectangle in the convention the measurements are written
// for: angle in [-90, 0), width the side along that angle, corners in the
// order RotatedRect::points gives for such an angle. This OpenCV reports
// angles in (0, 90]; the same rectangle is described again.
cv::RotatedRect ToLegacyRotatedRect(const cv::RotatedRect& rect);

// cv::minAreaRect of the points, in the convention above.
cv::RotatedRect LegacyMinAreaRect(const std::vector<cv::Point2f>& points);

}  // namespace Quorvane::tools
