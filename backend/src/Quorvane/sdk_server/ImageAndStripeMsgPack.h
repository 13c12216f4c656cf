#pragma once

#include "Quorvane/records/LightPoint.h"

#include <memory>
#include <string>
#include <vector>

namespace cv {
class Mat;
}

namespace Quorvane {

// The image body of the SDK data channel: channel count, width, height and
// the pixels row after row.
class ImageAndStripeMsgPackUtility {
public:
    // The light points travel beside the image but are not written. An
    // image that is not 8-bit, or whose sizes do not fit the body's fields,
    // gives the body of an empty image (zeros and an empty bin).
    static std::shared_ptr<std::string> PackImageAndStripeData(
        const std::shared_ptr<cv::Mat>& image, const std::shared_ptr<scan::ImgLightPointList>& points);
};

}  // namespace Quorvane
