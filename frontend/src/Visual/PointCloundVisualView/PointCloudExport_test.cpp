// The point-cloud export and its image writers, read back with libtiff,
// OpenCV, PCL's readers and VTK's STL reader.

#include "Visual/PointCloundVisualView/PointCloudExport.h"

#include "Visual/PointCloundVisualView/CloudImageWriters.h"
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"

#include <gtest/gtest.h>
#include <pcl/io/pcd_io.h>
#include <pcl/io/ply_io.h>
#include <tiffio.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using namespace Quorvane::visual;
namespace fs = std::filesystem;
// Stands for a cell without a height. NaN differs even from itself, so the tests that expect it
// back ask std::isnan rather than compare with ==.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A fresh folder under /tmp for one test, removed with everything in it when the test's scope
// ends, also after a failed ASSERT. Readers and streams on its files should be declared after it
// so that they close first.
class Folder {
public:
    Folder() {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/quorvane-cloud-export-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names directly inside the folder, subfolders included but not their contents. They are
    // sorted because directory_iterator gives no fixed order, which lets tests compare the whole
    // listing; a leftover temporary file would show up as an extra name.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

// Builds an organised cloud row by row: x is the column, y is 10 plus the row, and z comes from
// the list, or 0 where the list is too short. In a grid 3 wide, point 4 gets x = 1 and y = 11. The
// offset of 10 keeps the y values apart from the x values in these small grids, so swapped planes
// are noticed.
template <class Point>
pcl::PointCloud<Point> Grid(std::uint32_t width, std::uint32_t height, const std::vector<float>& z) {
    pcl::PointCloud<Point> cloud;
    cloud.width = width;
    cloud.height = height;
    cloud.points.resize(std::size_t{width} * height);
    for (std::size_t i = 0; i < cloud.size(); ++i) {
        cloud.points[i].x = static_cast<float>(i % width);
        cloud.points[i].y = 10.0f + static_cast<float>(i / width);
        cloud.points[i].z = i < z.size() ? z[i] : 0.0f;
        // Coloured points get equal r, g and b, so a conversion to grey gives the same value back.
        // Steps of 7 make neighbours differ: point 10 gets 71. The cast wraps at 256.
        if constexpr (std::is_same_v<Point, pcl::PointXYZRGB>) {
            cloud.points[i].r = cloud.points[i].g = cloud.points[i].b = static_cast<std::uint8_t>(i * 7 + 1);
        }
    }
    return cloud;
}

// The samples of one TIFF page.
template <class Sample>
std::vector<Sample> ReadPage(TIFF* tiff, std::uint32_t& width, std::uint32_t& height, std::uint16_t& bits) {
    // Works on the page the handle currently stands on and does not move it. Sample must match the
    // page's sample size, with one sample per pixel, because TIFFReadScanline fills whole rows of
    // the file's own layout; bits is handed back for the caller to check.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    std::vector<Sample> samples(std::size_t{width} * height);
    for (std::uint32_t r = 0; r < height; ++r) {
        TIFFReadScanline(tiff, samples.data() + std::size_t{r} * width, r, 0);
    }
    return samples;
}

// Count 0 is kept for cells without a height, so real heights start at 1. For -54 .. 54 one count
// is 0.002 mm: 0 lies 54 mm above the minimum, 27000 steps, giving 27001. For 0 .. 10 a count is
// 0.001 mm.
TEST(CloudImageWriters, DepthCounts) {
    struct Case {
        float z, min, max;
        unsigned count;
    };
    // 0.0015 is 27000.75 steps and still gives 27001, so the fraction is dropped, not rounded.
    // Heights below the minimum stop at 1. Heights above the maximum go on counting, 60 giving
    // 57001, until they stop at 60001.
    for (const Case& k : {Case{-54, -54, 54, 1}, Case{0, -54, 54, 27001}, Case{54, -54, 54, 54001},
                          Case{0.0015f, -54, 54, 27001}, Case{kNaN, -54, 54, 0}, Case{5.0004f, 0, 10, 5001},
                          Case{-60, -54, 54, 1}, Case{100, -54, 54, 60001}, Case{60, -54, 54, 57001}}) {
        EXPECT_EQ(DepthCount16(k.z, k.min, k.max), k.count) << k.z << " in " << k.min << " .. " << k.max;
    }
}

TEST(CloudImageWriters, SixteenBitDepthTiff) {
    Folder folder;
    const auto cloud = Grid<pcl::PointXYZ>(3, 2, {-54, 0, 54, -60, 100, kNaN});
    const std::string name = folder / "d.tiff";
    ASSERT_TRUE(WriteCloudDepthTiff16(name, cloud, -54, 54));
    TIFF* tiff = TIFFOpen(name.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0;
    const auto samples = ReadPage<std::uint16_t>(tiff, w, h, bits);
    TIFFClose(tiff);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(bits, 16);
    // The fourth and fifth samples are -60 and 100, outside the range: they stay distinguishable
    // from the NaN cell, which is the sole 0.
    EXPECT_EQ(samples, (std::vector<std::uint16_t>{1, 27001, 54001, 1, 60001, 0}));
    // A range that is none is refused.
    EXPECT_FALSE(WriteCloudDepthTiff16(folder / "e.tiff", cloud, 54, 54));
    EXPECT_FALSE(WriteCloudDepthTiff16(folder / "f.tiff", cloud, 54, -54));
    // A refused range must be noticed before the file is created, or an empty file would stay
    // behind.
    EXPECT_FALSE(fs::exists(folder / "e.tiff"));
}

TEST(CloudImageWriters, ThirtyTwoBitDepthAndCoordinateTiffs) {
    Folder folder;
    const auto cloud = Grid<pcl::PointXYZRGB>(3, 2, {1.23456f, kNaN, -2.5f, 0, 7, 8});
    ASSERT_TRUE(WriteCloudDepthTiff32(folder / "d.tiff", cloud));
    // Without IMREAD_UNCHANGED, imread would convert the samples to 8-bit colour and the float
    // type and values would be lost.
    const cv::Mat depth = cv::imread(folder / "d.tiff", cv::IMREAD_UNCHANGED);
    ASSERT_EQ(depth.type(), CV_32FC1);
    // Depths are rounded to four decimals, 1.23456 becoming 1.2346, and a missing height is stored
    // as -10000. The coordinate file below differs in both: it keeps the exact floats and NaN.
    EXPECT_FLOAT_EQ(depth.at<float>(0, 0), 1.2346f);
    EXPECT_FLOAT_EQ(depth.at<float>(0, 1), -10000.0f);
    EXPECT_FLOAT_EQ(depth.at<float>(1, 2), 8.0f);  // the first grid row is the top row

    // One page per coordinate, in the order x, y, z. It is read with libtiff so that the pages can
    // be stepped through and counted.
    ASSERT_TRUE(WriteCloudTiff32(folder / "c.tiff", cloud));
    TIFF* tiff = TIFFOpen((folder / "c.tiff").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    int pages = 0;
    // TIFFOpen already stands on the first page, so the page is read before TIFFReadDirectory
    // moves on; that call returns 0 after the last one.
    do {
        std::uint32_t w = 0, h = 0;
        std::uint16_t bits = 0;
        const auto plane = ReadPage<float>(tiff, w, h, bits);
        ASSERT_EQ(w, 3u);
        ASSERT_EQ(h, 2u);
        EXPECT_EQ(bits, 32);
        for (std::size_t i = 0; i < plane.size(); ++i) {
            const auto& p = cloud.points[i];
            const float want = pages == 0 ? p.x : (pages == 1 ? p.y : p.z);
            EXPECT_TRUE(plane[i] == want || (std::isnan(want) && std::isnan(plane[i]))) << "page " << pages;
        }
        ++pages;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    EXPECT_EQ(pages, 3);
}

TEST(CloudImageWriters, BrightnessImages) {
    Folder folder;
    // Five columns make a BMP row 15 bytes long, which is not a multiple of four, so the padding
    // is exercised too.
    const auto cloud = Grid<pcl::PointXYZRGB>(5, 3, {});
    ASSERT_TRUE(WriteBrightnessBmp(folder / "b.bmp", cloud));
    ASSERT_TRUE(WriteBrightnessTiff(folder / "b.tiff", cloud));
    // 24-bit rows of 15 bytes and one pad byte, stored bottom-up.
    EXPECT_EQ(fs::file_size(folder / "b.bmp"), 54u + 16u * 3u);
    std::ifstream in(folder / "b.bmp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Pixel data follows 54 header bytes. Point 10 is the first of the last row in a grid 5 wide,
    // so the first stored byte has to be 71.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[54]), cloud.points[10].r) << "the last grid row comes first";
    EXPECT_EQ(bytes[54 + 15], '\0');
    // Read through OpenCV, the BMP's bottom-up order and padding are undone, so both formats must
    // match the grid from the top row down.
    for (const std::string name : {"b.bmp", "b.tiff"}) {
        const cv::Mat back = cv::imread(folder / name, cv::IMREAD_GRAYSCALE);
        ASSERT_EQ(back.cols, 5) << name;
        ASSERT_EQ(back.rows, 3) << name;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 5; ++c) {
                EXPECT_EQ(back.at<std::uint8_t>(r, c), cloud.points[r * 5 + c].r) << name;
            }
        }
    }
}

// All calls share one name; the single listing at the end then shows that no refusal created a
// file.
TEST(CloudImageWriters, EmptyCloudsAreRefusedByEveryWriter) {
    Folder folder;
    const pcl::PointCloud<pcl::PointXYZRGB> empty;
    const pcl::PointCloud<pcl::PointXYZ> plain;
    EXPECT_FALSE(WriteCloudTiff32(folder / "a", empty));
    EXPECT_FALSE(WriteCloudTiff32(folder / "a", plain));
    EXPECT_FALSE(WriteCloudDepthTiff16(folder / "a", empty, -1, 1));
    EXPECT_FALSE(WriteCloudDepthTiff32(folder / "a", plain));
    EXPECT_FALSE(WriteBrightnessTiff(folder / "a", empty));
    EXPECT_FALSE(WriteBrightnessBmp(folder / "a", empty));
    EXPECT_TRUE(folder.Files().empty());
}

// A grid frame of clouds of columns x rows cells, heights in hundredths of a
// millimetre (codes of 31999 and more have none).
std::shared_ptr<std::string> Frame(const std::vector<std::vector<std::int16_t>>& clouds, int rows,
                                   int columns, bool intensity, bool grid = true) {
    Quorvane::visual::testing::MessageWriter writer;
    // The first two clouds are announced by flags and the rest by a count. The condition guards
    // the subtraction, which would wrap around for fewer than two clouds since size() is unsigned.
    writer.Envelope().Key("seq", 4, 1, 7, grid, !clouds.empty(), clouds.size() > 1,
                          clouds.size() > 2 ? clouds.size() - 2 : 0);
    Quorvane::visual::testing::CloudScales scales;
    scales.x_scale = 0.5;
    scales.y_scale = 2.0;
    scales.z_scale = 0.01;
    for (std::size_t k = 0; k < clouds.size(); ++k) {
        // Clouds from the third on carry a name ahead of their body, so the text has to be written
        // before it.
        if (k >= 2) {
            writer.Text("named" + std::to_string(k));
        }
        std::string bytes(clouds[k].size(), '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Brightness is ten times the cloud index plus the cell index, so a value tells both:
            // 15 is cell 5 of the second cloud.
            bytes[i] = static_cast<char>(10 * k + i);
        }
        if (grid) {
            writer.GridBody(rows, columns, clouds[k], scales, intensity ? &bytes : nullptr);
        } else {
            // In the point-list form every point has the same x and y codes and just the height
            // varies, which is enough for the tests that expect such frames to be refused.
            std::vector<std::vector<std::int16_t>> points;
            for (std::int16_t h : clouds[k]) {
                points.push_back({1, 2, h});
            }
            writer.XyzBody(rows, columns, points, scales, intensity ? &bytes : nullptr);
        }
    }
    return writer.Bytes();
}

// Used as 2 rows of 3. With the z scale of 0.01, ±5400 are the ends of the default depth range,
// -54 and 54 mm. The 32000 in row 1, column 1 has no height and must come back as NaN or depth
// count 0.
const std::vector<std::int16_t> kCloudA{-5400, 0, 5400, 100, 32000, 200};
const std::vector<std::int16_t> kCloudB{1, 2, 3, 4, 5, 6};

TEST(PointCloudExport, PlyFilesPerCloudWithOwnNamesAndAnyLetterCase) {
    Folder folder;
    const auto frame = Frame({kCloudA, kCloudB, kCloudB}, 2, 3, false);
    // The second round writes over the first round's files, so it also covers replacing existing
    // targets. The file names end in lower case whatever the case of the kind.
    for (const std::string kind : {".ply", ".PLY"}) {
        const auto outcome = SavePointCloudData(folder / ("scan" + kind), frame, kind);
        EXPECT_TRUE(outcome.Succeeded()) << outcome.problem;
        ASSERT_EQ(outcome.written.size(), 3u) << kind;
        EXPECT_EQ(outcome.written[0], folder / "scan-Top.ply");
        EXPECT_EQ(outcome.written[1], folder / "scan-Bottom.ply");
        // The third cloud is called "named2" inside the message, yet its file name comes from its
        // index.
        EXPECT_EQ(outcome.written[2], folder / "scan-2.ply");
    }
    pcl::PointCloud<pcl::PointXYZ> back;
    ASSERT_EQ(pcl::io::loadPLYFile(folder / "scan-Top.ply", back), 0);
    // The cell without a height stays in the list, keeping its x and y, so the point count remains
    // rows times columns.
    EXPECT_EQ(back.size(), 6u);
    EXPECT_FLOAT_EQ(back.points[2].z, 54.0f);
    EXPECT_FLOAT_EQ(back.points[4].x, 0.5f);  // column 1 of row 1
    EXPECT_FLOAT_EQ(back.points[4].y, 2.0f);
    EXPECT_TRUE(std::isnan(back.points[4].z));
}

TEST(PointCloudExport, PcdKeepsCellsWithoutHeightAndIsNotDense) {
    Folder folder;
    const auto outcome = SavePointCloudData(folder / "p.pcd", Frame({kCloudA}, 2, 3, true), ".pcd");
    ASSERT_TRUE(outcome.Succeeded()) << outcome.problem;
    pcl::PointCloud<pcl::PointXYZRGB> back;
    ASSERT_EQ(pcl::io::loadPCDFile(folder / "p-Top.pcd", back), 0);
    // The grid shape survives, so a point's row and column can still be worked out from its index.
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_FALSE(back.is_dense);
    EXPECT_TRUE(std::isnan(back.points[4].z));
    EXPECT_FLOAT_EQ(back.points[4].x, 0.5f);
    EXPECT_EQ(back.points[5].r, 5);
    EXPECT_FLOAT_EQ(back.points[0].z, -54.0f);
}

TEST(PointCloudExport, DepthAndBrightnessKinds) {
    Folder folder;
    const auto frame = Frame({kCloudA, kCloudB}, 2, 3, true);
    auto outcome = SavePointCloudData(folder / "pc_depth.tiff-16", frame, "depth.tiff-16");
    ASSERT_TRUE(outcome.Succeeded()) << outcome.problem;
    // The "-16" of the kind turns into "-16bit" before the extension. That keeps 16-bit and 32-bit
    // exports of the same base name from replacing each other.
    const cv::Mat depth = cv::imread(folder / "pc_depth-Top-16bit.tiff", cv::IMREAD_UNCHANGED);
    ASSERT_EQ(depth.type(), CV_16UC1);
    EXPECT_EQ(depth.at<std::uint16_t>(0, 0), 1);
    // No options are passed, so the default range applies and height 0 gives the same 27001 as in
    // the DepthCounts test.
    EXPECT_EQ(depth.at<std::uint16_t>(0, 1), 27001);
    EXPECT_EQ(depth.at<std::uint16_t>(0, 2), 54001);
    EXPECT_EQ(depth.at<std::uint16_t>(1, 1), 0);
    EXPECT_TRUE(fs::exists(folder / "pc_depth-Bottom-16bit.tiff"));
    outcome = SavePointCloudData(folder / "pc_depth.tiff-32", frame, "depth.tiff-32");
    EXPECT_EQ(outcome.written.back(), folder / "pc_depth-Bottom-32bit.tiff");
    outcome = SavePointCloudData(folder / "b.bmp", frame, "brightness.bmp");
    ASSERT_EQ(outcome.written.size(), 2u);
    const cv::Mat grey = cv::imread(folder / "b-Bottom.bmp", cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(grey.at<std::uint8_t>(1, 2), 15);
    outcome = SavePointCloudData(folder / "c.tiff", frame, ".tiff");
    EXPECT_EQ(outcome.written.size(), 2u);
}

TEST(PointCloudExport, RefusalsSayWhy) {
    Folder folder;
    struct Case {
        std::shared_ptr<std::string> frame;
        std::string kind;
    };
    // In order: an empty frame, none at all, bytes that are no frame, brightness asked of a frame
    // without it, an unknown kind, and point lists asked for as PLY and STL. The path stays
    // "x.ply" throughout, so it is the kind that decides.
    const Case cases[] = {
        {std::make_shared<std::string>(), ".ply"},
        {nullptr, ".ply"},
        {std::make_shared<std::string>("\xc1\xc1\xc1"), ".ply"},
        {Frame({kCloudA}, 2, 3, false), "brightness.bmp"},
        {Frame({kCloudA}, 2, 3, false), ".jpg"},
        {Frame({kCloudA}, 2, 3, false, false), ".ply"},
        {Frame({kCloudA}, 2, 3, false, false), ".stl"},
    };
    for (const Case& k : cases) {
        const auto outcome = SavePointCloudData(folder / "x.ply", k.frame, k.kind);
        EXPECT_FALSE(outcome.Succeeded()) << k.kind;
        EXPECT_FALSE(outcome.problem.empty()) << k.kind;
        EXPECT_TRUE(outcome.written.empty()) << k.kind;
    }
    EXPECT_TRUE(folder.Files().empty());
    // A folder that does not exist: the writers' failures come back, nothing is thrown.
    for (const std::string kind : {".pcd", ".ply", ".tiff", ".stl"}) {
        const auto outcome =
            SavePointCloudData(folder / ("none/x" + kind), Frame({kCloudA}, 2, 3, false), kind);
        // The temporary file goes beside its target, so a missing folder already stops the export
        // there, before a target could be listed as written.
        EXPECT_FALSE(outcome.problem.empty()) << kind;
        EXPECT_TRUE(outcome.written.empty()) << kind;
    }
}

TEST(PointCloudExport, StlHoldsAllCloudsWithTheHeightSecond) {
    Folder folder;
    // Code 300 is 3 mm everywhere, so each vertex can be checked without knowing the order in
    // which the reader returns them.
    const std::vector<std::int16_t> flat(6, 300);
    const auto outcome = SavePointCloudData(folder / "m.stl", Frame({flat, flat}, 2, 3, false), ".stl");
    ASSERT_TRUE(outcome.Succeeded()) << outcome.problem;
    // The mesh holds every cloud, so its single file keeps the given name, without a cloud suffix.
    ASSERT_EQ(outcome.written, std::vector<std::string>{folder / "m.stl"});
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName((folder / "m.stl").c_str());
    reader->Update();
    vtkPolyData* mesh = reader->GetOutput();
    EXPECT_EQ(mesh->GetNumberOfPolys(), 8);  // two triangles per grid square, two squares per cloud
    // The reader merges equal vertices, so the number of points is left open while the number of
    // triangles is exact.
    ASSERT_GT(mesh->GetNumberOfPoints(), 0);
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        EXPECT_NEAR(p[1], 3.0, 1e-5) << "the height is the second coordinate";
        // Two rows at a y scale of 2.0 give scan positions 0 and 2.
        EXPECT_TRUE(p[2] == 0.0 || p[2] == 2.0) << "the scan position the third";
    }
}

TEST(PointCloudExport, ProgressPerCloudAndCancelBetweenClouds) {
    Folder folder;
    const auto frame = Frame({kCloudA, kCloudB, kCloudB, kCloudB}, 2, 3, false);
    std::atomic<bool> cancel{false};
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    PointCloudExportOptions options;
    options.cancel = &cancel;
    options.progress = [&](std::size_t done, std::size_t total) {
        steps.emplace_back(done, total);
        // Raised from inside the callback after the second cloud, so the export sees the flag
        // before it starts the third; that is why the steps end at 2 of 4.
        cancel = done == 2;
    };
    // An earlier export's first file: a cancelled export leaves it as it was.
    std::ofstream(folder / "c-Top.pcd") << "earlier";
    const auto outcome = SavePointCloudData(folder / "c.pcd", frame, ".pcd", options);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.written.empty());
    EXPECT_EQ(steps, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 4}, {2, 4}}));
    // Two clouds were finished by then, so this also shows that their temporary files were cleared
    // away.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"c-Top.pcd"}));
    std::ifstream earlier(folder / "c-Top.pcd");
    std::string word;
    earlier >> word;
    EXPECT_EQ(word, "earlier");
}

// The plan names exactly the files the export then writes, and refuses what it refuses.
TEST(PointCloudExport, ThePlanNamesTheFilesTheExportWrites) {
    Folder folder;
    const auto frame = Frame({kCloudA, kCloudB}, 2, 3, true);
    for (const std::string kind : {".ply", ".pcd", ".tiff", "depth.tiff-32", "brightness.bmp", ".stl"}) {
        const std::string path = folder / ("pc_2025_01_02_03_04_05_006_x" + kind);
        const PointCloudExportPlan plan = PlanPointCloudExport(path, frame, kind);
        EXPECT_TRUE(plan.problem.empty()) << kind << ": " << plan.problem;
        EXPECT_TRUE(folder.Files().empty()) << "planning writes nothing";
        const auto outcome = SavePointCloudData(path, frame, kind);
        // Compares full paths and their order, not just the set of names.
        EXPECT_EQ(plan.names, outcome.written) << kind;
        // The next round again expects an empty folder after planning, so this round's files have
        // to go.
        for (const std::string& name : outcome.written) {
            fs::remove(name);
        }
    }
    EXPECT_EQ(PlanPointCloudExport(folder / "x.ply", frame, ".ply").names,
              (std::vector<std::string>{folder / "x-Top.ply", folder / "x-Bottom.ply"}));
    const PointCloudExportPlan refused =
        PlanPointCloudExport(folder / "x.ply", Frame({kCloudA}, 2, 3, false, false), ".ply");
    EXPECT_TRUE(refused.names.empty());
    EXPECT_NE(refused.problem.find("point list"), std::string::npos) << refused.problem;
}

// A writer that fails part-way leaves none of the export's files and the earlier ones as they were.
TEST(PointCloudExport, AFailureLeavesNoneOfItsFiles) {
    Folder folder;
    const auto frame = Frame({kCloudA, kCloudB}, 2, 3, false);
    std::ofstream(folder / "d-Top.ply") << "earlier";
    // The second cloud's name is taken by a folder: its file cannot replace it.
    fs::create_directory(folder / "d-Bottom.ply");
    // Being non-empty, the folder can neither be replaced by a file nor removed with a plain
    // remove, so the failure is certain.
    fs::create_directory(folder / "d-Bottom.ply/inside");
    const auto outcome = SavePointCloudData(folder / "d.ply", frame, ".ply");
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_NE(outcome.problem.find("d-Bottom.ply"), std::string::npos) << outcome.problem;
    std::ifstream earlier(folder / "d-Top.ply");
    std::string word;
    earlier >> word;
    // The top cloud comes first and has no obstacle of its own, so its old content shows that the
    // failure of the second file holds for the whole export.
    EXPECT_EQ(word, "earlier");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"d-Bottom.ply", "d-Top.ply"}));
}

}  // namespace
