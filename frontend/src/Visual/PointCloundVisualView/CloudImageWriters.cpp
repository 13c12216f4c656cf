/*
 * Turns organised clouds into TIFF or BMP images, one pixel per grid point. The public overloads
 * forward to templates shared by both point types, which refuse a cloud whose point count does not
 * match its grid, build a plane of samples and hand it to the row writer. A TIFF page and its
 * directory are written in two steps, so a file can hold one image or three. The BMP is encoded in
 * memory and goes to disk only when the encoding succeeded.
 */
#include "Visual/PointCloundVisualView/CloudImageWriters.h"

#include "common/runtime/FileSystem.h"

#include <stb_image_write.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::visual {
namespace {

// The highest count inside a range: over 60 mm the step is 0.001 mm, so the top gives 60000 + 1.
constexpr std::uint32_t kMaxCount = 60001;
constexpr float kNoDepth32 = -10000.0f;

// The writers index by width and height, so a grid that disagrees with the number of points must
// stop here. Widening to size_t first keeps the product from wrapping in 32 bits.
template <class Point>
bool HasSize(const pcl::PointCloud<Point>& cloud) {
    return cloud.width > 0 && cloud.height > 0 && cloud.size() == std::size_t{cloud.width} * cloud.height;
}

// Closes the file on each return path, early failures included; unique_ptr does not call it for a
// null handle.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// One image of the file from samples of the given type, row by row.
template <class Sample>
bool WritePage(TIFF* tiff, std::uint32_t width, std::uint32_t height, const std::vector<Sample>& samples,
               std::uint16_t format, bool full, bool orientation, std::uint16_t page, std::uint16_t pages) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    // TIFFSetField is variadic and converts nothing to the tag's type, so 8 * sizeof(Sample) is
    // narrowed from size_t by hand.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(8 * sizeof(Sample)));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, format);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (full) {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
    } else {
        // The whole image goes into one strip. The orientation flag counts only in this branch, as
        // full pages carry the tag anyway.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        if (orientation) {
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        }
    }
    // TIFFWriteScanline takes a non-const buffer, so each row is copied out of the const samples.
    // The offset is computed in size_t because r * width can exceed 32 bits.
    std::vector<Sample> row(width);
    for (std::uint32_t r = 0; r < height; ++r) {
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(std::size_t{r} * width), width,
                    row.begin());
        if (TIFFWriteScanline(tiff, row.data(), r, 0) < 0) {
            return false;
        }
    }
    return true;
}

template <class Sample>
bool WriteSingle(const std::string& name, std::uint32_t width, std::uint32_t height,
                 const std::vector<Sample>& samples, std::uint16_t format, bool full, bool orientation) {
    TiffFile tiff(TIFFOpen(name.c_str(), "w"));
    if (!tiff) {
        return false;
    }
    if (!WritePage(tiff.get(), width, height, samples, format, full, orientation, 0, 1)) {
        return false;
    }
    return TIFFWriteDirectory(tiff.get()) == 1;
}

template <class Point>
bool CoordinateTiff(const std::string& name, const pcl::PointCloud<Point>& cloud) {
    // An empty grid would make three pages of nothing.
    if (!HasSize(cloud)) {
        return false;
    }
    TiffFile tiff(TIFFOpen(name.c_str(), "w"));
    if (!tiff) {
        return false;
    }
    std::vector<float> planes[3];
    for (auto& plane : planes) {
        plane.reserve(cloud.size());
    }
    for (const Point& p : cloud.points) {
        planes[0].push_back(p.x);
        planes[1].push_back(p.y);
        planes[2].push_back(p.z);
    }
    // Pages 0, 1 and 2 hold x, y and z. TIFFWriteDirectory ends a page and starts the next with
    // default tags, so the row writer has to set them again each time.
    for (std::uint16_t page = 0; page < 3; ++page) {
        if (!WritePage(tiff.get(), cloud.width, cloud.height, planes[page], SAMPLEFORMAT_IEEEFP, true, true,
                       page, 3) ||
            TIFFWriteDirectory(tiff.get()) != 1) {
            return false;
        }
    }
    return true;
}

template <class Point>
bool Depth16(const std::string& name, const pcl::PointCloud<Point>& cloud, float min, float max) {
    // Written as !(max > min) so that a NaN limit is refused too, before it reaches the step
    // computation.
    if (!HasSize(cloud) || !(max > min)) {
        return false;
    }
    std::vector<std::uint16_t> samples;
    samples.reserve(cloud.size());
    for (const Point& p : cloud.points) {
        samples.push_back(static_cast<std::uint16_t>(DepthCount16(p.z, min, max)));
    }
    return WriteSingle(name, cloud.width, cloud.height, samples, SAMPLEFORMAT_UINT, false, false);
}

template <class Point>
bool Depth32(const std::string& name, const pcl::PointCloud<Point>& cloud) {
    if (!HasSize(cloud)) {
        return false;
    }
    std::vector<float> samples;
    samples.reserve(cloud.size());
    for (const Point& p : cloud.points) {
        // The rounding runs in double to keep the decimals of z * 10000: 1.23456 becomes 12345.6,
        // then 12346, then 1.2346.
        samples.push_back(std::isnan(p.z) ? kNoDepth32
                                          : static_cast<float>(std::round(double{p.z} * 10000.0) / 10000.0));
    }
    return WriteSingle(name, cloud.width, cloud.height, samples, SAMPLEFORMAT_IEEEFP, true, false);
}

std::vector<std::uint8_t> Brightness(const pcl::PointCloud<pcl::PointXYZRGB>& cloud) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(cloud.size());
    for (const pcl::PointXYZRGB& p : cloud.points) {
        bytes.push_back(p.r);
    }
    return bytes;
}

// stb may deliver the image in several pieces, so each is appended to the string passed as
// context.
void AppendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

unsigned DepthCount16(float z, float min, float max) {
    if (std::isnan(z)) {
        return 0;
    }
    // The step is a whole number of thousandths of a millimetre, rounded up so that the range fits
    // in 60000 steps: -54 .. 54 gives 1.8, so 2. Height 0 then counts 54000 / 2 + 1 = 27001.
    const auto step = static_cast<std::int64_t>(std::ceil((max - min) * 1000.0f / 60000.0f));
    if (step <= 0) {
        return 0;
    }
    // Adding 1 keeps the count 0 free for points without a height.
    const double count = std::trunc((double{z} - double{min}) * 1000.0 / static_cast<double>(step)) + 1.0;
    // Outside the range the count would wrap in 16 bits: -60 of -54 .. 54 would read as 62537.
    return static_cast<unsigned>(std::clamp(count, 1.0, static_cast<double>(kMaxCount)));
}

bool WriteCloudTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZ>& cloud) {
    return CoordinateTiff(name, cloud);
}
bool WriteCloudTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud) {
    return CoordinateTiff(name, cloud);
}
bool WriteCloudDepthTiff16(const std::string& name, const pcl::PointCloud<pcl::PointXYZ>& cloud, float min,
                           float max) {
    return Depth16(name, cloud, min, max);
}
bool WriteCloudDepthTiff16(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud, float min,
                           float max) {
    return Depth16(name, cloud, min, max);
}
bool WriteCloudDepthTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZ>& cloud) {
    return Depth32(name, cloud);
}
bool WriteCloudDepthTiff32(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud) {
    return Depth32(name, cloud);
}

bool WriteBrightnessTiff(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud) {
    if (!HasSize(cloud)) {
        return false;
    }
    return WriteSingle(name, cloud.width, cloud.height, Brightness(cloud), SAMPLEFORMAT_UINT, false, true);
}

bool WriteBrightnessBmp(const std::string& name, const pcl::PointCloud<pcl::PointXYZRGB>& cloud) {
    // stb takes int sizes, and a row of three bytes per pixel must fit in an int, hence at most
    // 715827882 columns.
    if (!HasSize(cloud) || cloud.width > static_cast<std::uint32_t>(INT32_MAX) / 3 ||
        cloud.height > static_cast<std::uint32_t>(INT32_MAX)) {
        return false;
    }
    const std::vector<std::uint8_t> bytes = Brightness(cloud);
    std::string file;
    if (stbi_write_bmp_to_func(AppendTo, &file, static_cast<int>(cloud.width), static_cast<int>(cloud.height),
                               1, bytes.data()) == 0) {
        return false;
    }
    return utility::filesystem::WriteFileAtomically(name, file);
}

}  // namespace Quorvane::visual
