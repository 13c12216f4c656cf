#include "Quorvane/Tools/profile/LegacyRotatedRect.h"

#include <opencv2/imgproc.hpp>

namespace Quorvane::tools {

cv::RotatedRect ToLegacyRotatedRect(const cv::RotatedRect& rect) {
    if (rect.angle >= 90.0F) {
        // The same direction as -90: the sides stay as they are.
        return cv::RotatedRect(rect.center, rect.size, -90.0F);
    }
    if (rect.angle >= 0.0F) {
        // A quarter turn back: the sides change places.
        return cv::RotatedRect(rect.center, cv::Size2f(rect.size.height, rect.size.width), rect.angle - 90.0F);
    }
    return rect;
}

cv::RotatedRect LegacyMinAreaRect(const std::vector<cv::Point2f>& points) {
    return ToLegacyRotatedRect(cv::minAreaRect(points));
}

}  // namespace Quorvane::tools
