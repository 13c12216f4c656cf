// Camera images as the image view gets them: a header of width, height (up
// to 255 each), the three laser-spot settings and switches, then pixel bytes
// of any count and 12-byte line-point records. Extraction and selection must
// stay inside the image and give one pair per column at least; the view's
// process must drop an image whose bytes do not fit its size.

#include "Visual/ImageProcess.h"
#include "Visual/LaserLinePoints.h"
#include "command/ImageBufferObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;

constexpr std::size_t kHeader = 16;
constexpr std::size_t kRecord = 12;

std::int32_t Int(const std::uint8_t* at) {
    std::int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

float Float(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void CheckPairs(const std::vector<visual::ColumnPoint>& pairs, std::uint32_t width) {
    for (const visual::ColumnPoint& p : pairs) {
        if (p.column < 0 || static_cast<std::uint32_t>(p.column) >= width) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) {
        return 0;
    }
    const std::uint32_t width = data[0], height = data[1];
    const bool valid = data[2] & 1, invalid = data[2] & 2, expose = data[2] & 4;
    // Pixel bytes: exactly the image, or a count taken from the input.
    const bool exact = data[3] & 1;
    const visual::LaserSpotSettings settings{Int(data + 4), Int(data + 8), Int(data + 12) % 16, 0};
    const std::uint8_t* rest = data + kHeader;
    std::size_t left = size - kHeader;
    const std::size_t wanted = exact ? std::size_t{width} * height : std::min<std::size_t>(left, data[3]);
    const std::size_t pixelCount = std::min(left, wanted);
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(rest, rest + pixelCount);
    rest += pixelCount;
    left -= pixelCount;
    std::vector<command::LightPoint> points;
    for (; left >= kRecord; rest += kRecord, left -= kRecord) {
        command::LightPoint p;
        p.value_b = rest[0];
        p.value_a = rest[1];
        p.y = Float(rest + 4);
        p.x = Float(rest + 8);
        points.push_back(p);
    }

    const visual::ImageSize imageSize{static_cast<float>(width), static_cast<float>(height)};
    std::vector<visual::ColumnPoint> pairs;
    visual::SelectLinePoints(imageSize, points, pairs, settings);
    CheckPairs(pairs, width);
    if (visual::DetectImageSpots(imageSize, pixels->data(), pixels->size(), pairs, settings)) {
        CheckPairs(pairs, width);
        if (pairs.size() < width) {
            std::abort();
        }
    }

    command::ImageBufferObject image;
    image.width = width;
    image.height = height;
    image.bytes_per_pixel = 1;
    image.value_1 = static_cast<std::uint32_t>(settings.threshold);
    image.value_2 = static_cast<std::uint32_t>(settings.width_max);
    image.value_3 = static_cast<std::uint32_t>(settings.selection);
    image.image_bytes = pixels;
    image.light_points = points;
    visual::ImageProcess process;
    process.ShowValidPoints(valid, 0.5f);
    process.ShowInvalidPoints(invalid);
    process.EnableExpose(expose);
    process.UpdateScanImage(image);
    if (process.HasPixels() != (pixels->size() == std::size_t{width} * height)) {
        std::abort();
    }
    if (process.HasPixels() && process.GetImage().display_colours.size() != pixels->size() * 3) {
        std::abort();
    }
    return 0;
}
