/*
 * Packs one image as msgpack: channel count, width, height, then the pixels as one bin. The bin's
 * header goes through the packer while the pixel bytes are appended straight to the body's text,
 * so both must agree on the length.
 */
#include "Quorvane/sdk_server/ImageAndStripeMsgPack.h"

#include "common/utility/MsgPackBody.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <limits>

namespace Quorvane {

using utility::MsgPackBody;

namespace {

// An image without pixels goes out with its channel count, its sizes and
// no pixels.
bool Packable(const cv::Mat& image) {
    // The limits are those of the fields: 255 channels, 65535 columns or rows. The depth test
    // ensures one byte per channel, which the row size relies on. OpenCV sets rows and cols to -1
    // beyond two dimensions, so the sign tests stop an empty image of that kind.
    return (image.empty() || (image.dims == 2 && image.depth() == CV_8U)) &&
           image.channels() <= std::numeric_limits<std::uint8_t>::max() && image.cols >= 0 &&
           image.cols <= std::numeric_limits<std::uint16_t>::max() && image.rows >= 0 &&
           image.rows <= std::numeric_limits<std::uint16_t>::max();
}

}  // namespace

std::shared_ptr<std::string> ImageAndStripeMsgPackUtility::PackImageAndStripeData(
    const std::shared_ptr<cv::Mat>& image, const std::shared_ptr<scan::ImgLightPointList>& /*points*/) {
    MsgPackBody body;
    auto& packer = body.Packer();
    if (!image || !Packable(*image)) {
        packer.pack_uint8(0);
        packer.pack_uint16(0);
        packer.pack_uint16(0);
        body.PackBin(nullptr, 0);
        return std::make_shared<std::string>(std::move(body.Text()));
    }
    // With 640 columns, 3 channels and 480 rows, a row has 1920 bytes and the bin 921600.
    const std::size_t rowBytes =
        static_cast<std::size_t>(image->cols) * static_cast<std::size_t>(image->channels());
    const std::size_t rows = static_cast<std::size_t>(image->rows);
    packer.pack_uint8(static_cast<std::uint8_t>(image->channels()));
    packer.pack_uint16(static_cast<std::uint16_t>(image->cols));
    packer.pack_uint16(static_cast<std::uint16_t>(image->rows));
    packer.pack_bin(static_cast<std::uint32_t>(rowBytes * rows));
    // A view into a larger image has gaps between its rows: copy row by row.
    for (std::size_t row = 0; row < rows; ++row) {
        body.Text().append(reinterpret_cast<const char*>(image->ptr(static_cast<int>(row))), rowBytes);
    }
    return std::make_shared<std::string>(std::move(body.Text()));
}

}  // namespace Quorvane
