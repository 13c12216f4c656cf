// The 2-D page's camera-image mode against the real backend on a calibrated
// simulated head in video mode, in a private network namespace on a private
// X server: the head's image shows with its laser-line points on the line,
// and saving the frame writes the sensor's image and its points.

#include "Visual/FrameDataExport.h"
#include "Visual/ImageProcess.h"
#include "Visual/PageVekTesting.h"
#include "Visual/PointCloundVisualView/CloudImageWriters.h"
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"
#include "Visual/PointCloundVisualView/PointCloudExport.h"
#include "Visual/ProfilerVisualView.h"
#include "Visual/plot/Plot.h"
#include "command/CommandModels.h"
#include "command/FrameProfileDataInfo.h"
#include "command/ImageBufferObject.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <pcl/io/ply_io.h>
#include <opencv2/imgcodecs.hpp>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace image_view_vek_tests {
namespace {

using namespace Quorvane;
namespace vek = Quorvane::testing;
using namespace std::chrono_literals;

// WithValue takes this id and a new value and returns the model text to send. An empty text is
// treated as the project having no such model.
constexpr const char* kScanModeModel = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
constexpr const char* kJobStateModel = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";

// The job-loaded flag is set through a static call, so it outlives the fixture object. It is
// raised before the base set-up and lowered after the base tear-down, so it holds for as long as
// the base fixture runs.
class ImagePageWithVek : public visual::testing::PageVekFixture {
protected:
    void SetUp() override {
        command::CommandModels::SetCurrentJobLoaded(true);
        PageVekFixture::SetUp();
    }
    void TearDown() override {
        PageVekFixture::TearDown();
        command::CommandModels::SetCurrentJobLoaded(false);
    }
    // Live play with the job idle, then through the surface mode into video,
    // each step once the sensor shows it runs (a profile frame, a cloud).
    bool StartVideo() {
        using Hub = ui::UISignalsAndSlots;
        Hub& hub = Hub::Instance();
        int frames = 0, clouds = 0;
        // With a direct connection the lambda runs inside the emit. It writes to locals of this
        // function, and the hub that serves as context lives on afterwards, so both connections
        // have to be cut by hand before returning.
        const auto profiles = QObject::connect(
            &hub, &Hub::UpdateProfileData, &hub,
            [&](std::shared_ptr<command::FrameProfileDataInfo>) { ++frames; }, Qt::DirectConnection);
        const auto surfaces = QObject::connect(
            &hub, &Hub::UpdatePointCloudRawInfo, &hub,
            [&](std::shared_ptr<std::string> raw) {
                // Sharing the buffer keeps the newest cloud alive after the sensor has gone on to
                // video. The end of the test exports it.
                live_cloud_ = raw;
                ++clouds;
            },
            Qt::DirectConnection);
        // The counter is taken by reference so that each poll reads its current value; a copy
        // would stay at 0 until the time-out.
        const auto until = [&](const int& count) {
            return vek::WaitFor(
                [&] {
                    // Pending UI commands are run from inside the wait, on the test's own thread,
                    // since no event loop is running here to do it.
                    ui::UICmdRouter::Instance().ProcessCommands();
                    return count > 0;
                },
                120s);
        };
        const auto mode = [&](int value) {
            auto command = Make<command::ScanModelCmd>(command::ScanModelCmd::kGuid);
            const std::string model = WithValue(kScanModeModel, value);
            // A fatal gtest assertion cannot be used in a function that returns a value, so the
            // failure is recorded and false ends the chain in StartVideo.
            if (model.empty()) {
                ADD_FAILURE() << "no scan-mode model in the project";
                return false;
            }
            command->SetScanModel(model);
            return Finish(command);
        };
        auto idle = Make<command::JobStateCmd>(command::JobStateCmd::kGuid);
        // Waiting for a frame proves that the sensor is really running before the first command
        // goes out. If live play fails, until() is skipped and its two minutes are not spent.
        bool ok = StartLivePlay() && until(frames);
        idle->SetJobState(WithValue(kJobStateModel, 0));
        // Short-circuiting keeps the order: idle first, then surface mode (2), then a cloud seen,
        // then video mode (0). A step that fails stops the later ones, yet control still reaches
        // the two disconnects.
        ok = ok && Finish(idle) && mode(2) && until(clouds) && mode(0);
        QObject::disconnect(profiles);
        QObject::disconnect(surfaces);
        return ok;
    }

    // The last point-cloud frame the surface mode sent.
    std::shared_ptr<std::string> live_cloud_;
};

// The row of the line in one column of the image: the centroid of the
// bright pixels around the column's brightest one.
double LineRow(const command::ImageBufferObject& image, std::uint32_t column) {
    // Works in two passes: find the brightest row, then average the rows near it, weighted by
    // brightness. For equal bytes the strict comparison keeps the lowest row number.
    const auto& bytes = *image.image_bytes;
    std::uint32_t peak = 0;
    for (std::uint32_t r = 0; r < image.height; ++r) {
        if (bytes[r * image.width + column] > bytes[peak * image.width + column]) {
            peak = r;
        }
    }
    double weighted = 0, sum = 0;
    // A quarter of the peak is taken off as background. With bytes 40, 200 and 120 in rows 10 to
    // 12 the floor is 50, row 10 drops out, and the result is (150 x 11 + 70 x 12) / 220 = 11.32.
    const int floor = bytes[peak * image.width + column] / 4;
    // The window of eight rows either side is cut at the image's edges, so a line near the top or
    // bottom does not index outside the buffer.
    for (int r = std::max(0, int(peak) - 8); r <= std::min(int(image.height) - 1, int(peak) + 8); ++r) {
        const int v = bytes[std::size_t(r) * image.width + column] - floor;
        if (v > 0) {
            weighted += v * r;
            sum += v;
        }
    }
    // The sum stays 0 just when the whole column is black, because any peak above 0 exceeds a
    // quarter of itself. Callers skip the -1.
    return sum > 0 ? weighted / sum : -1.0;
}

TEST_F(ImagePageWithVek, TheHeadsImageShowsWithItsLinePointsAndIsSaved) {
    visual::ProfilerVisualView view;
    view.resize(1000, 800);
    view.SetDisplayMode(2);
    view.ShowImageValidPoint(true);
    view.ShowImageInvalidPoint(true);
    view.show();
    // The framebuffer grabs further down need a window that is really on the screen, so this comes
    // before the slow start of the sensor.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(StartVideo()) << vek_.Log();
    // A reference to the view's own object, not a copy: every later GetValidPoints or GetImage
    // through it shows the state of that moment.
    const auto& process = *view.GetImageProcess();
    // Counted for the failure message alone. It tells a sensor that sent nothing from a view that
    // did not take what was sent.
    int published = 0;
    const auto counting = QObject::connect(
        &ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::UpdateScanImage, &view,
        [&](const command::ImageBufferObject&) { ++published; }, Qt::DirectConnection);
    // Holding the previous buffer keeps its address from being reused, so a different pointer
    // below really means a new image.
    std::shared_ptr<std::vector<std::uint8_t>> last;
    int images = 0;
    ASSERT_TRUE(vek::WaitFor(
        [&] {
            ui::UICmdRouter::Instance().ProcessCommands();
            // Both queues are served here: the router's commands, and Qt's events with any queued
            // signals.
            QCoreApplication::processEvents();
            if (process.GetImage().image_bytes && process.GetImage().image_bytes != last) {
                last = process.GetImage().image_bytes;
                ++images;
            }
            // Two different buffers show that the picture is live and not a single image left
            // standing.
            return images >= 2;
        },
        120s))
        << published << " images published\n"
        << ::testing::PrintToString(scope_->Events()).substr(0, 3000) << "\n"
        << vek_.Log();
    QObject::disconnect(counting);
    // Hold the picture still while it is checked.
    view.SetDisplayMode(1);
    view.SetDisplayMode(2);
    // The copy shares the pixel buffer, so the checks below keep comparing against this one image
    // whatever the view holds later.
    const command::ImageBufferObject image = process.GetImage();
    // LineRow and the grey check index row * width + column without a bounds test, so the size is
    // settled first.
    ASSERT_EQ(image.image_bytes->size(), std::size_t{image.width} * image.height);
    ASSERT_GT(process.GetValidPoints().size(), image.width / 4);

    // Valid points lie on the line the camera sees.
    int compared = 0;
    // Columns without light give -1 from LineRow and are passed over. The count after the loop
    // makes sure that enough columns were compared: for an image 1000 wide, more than 250.
    for (const visual::ColumnPoint& p : process.GetValidPoints()) {
        const double row = LineRow(image, static_cast<std::uint32_t>(p.column));
        if (row > 0) {
            EXPECT_NEAR(p.row, row, 1.0) << "column " << p.column;
            ++compared;
        }
    }
    EXPECT_GT(compared, static_cast<int>(image.width / 4));

    // A series-24 head's line points lie half a row lower: the offset follows
    // the connected model each time valid points are switched on.
    logic::LogicModule& logic = logic::LogicModule::Instance();
    // LogicModule is a singleton, and rowsWith overwrites its connection properties. The four
    // values are kept here so that they can be put back after the comparison.
    const std::string model = logic.GetSensorModel(), info = logic.GetSensorInfo();
    const bool announced = logic.GetAnnouncementFlag(), readOnly = logic.IsReadOnly();
    // Setting the model alone changes no point. The second call derives the valid points again,
    // and the rows are copied out because the next run replaces them.
    const auto rowsWith = [&](const std::string& withModel) {
        logic.SetConnectionProperties(withModel, info, announced, readOnly);
        view.ShowImageValidPoint(true);
        std::vector<float> rows;
        for (const visual::ColumnPoint& p : process.GetValidPoints()) {
            rows.push_back(p.row);
        }
        return rows;
    };
    // An empty model name gives the rows without an offset, the base for both comparisons.
    const std::vector<float> plain = rowsWith("");
    const std::vector<float> lower = rowsWith("QV-Q24-0160");
    ASSERT_EQ(lower.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(lower[i], plain[i] + 0.5f) << "point " << i;
    }
    // A model of another series must give exactly the base rows, so the lists are compared without
    // a tolerance.
    EXPECT_EQ(rowsWith("QV-Q21-0160"), plain);
    logic.SetConnectionProperties(model, info, announced, readOnly);
    // The points still carry the offset of the last model tried. Switching them on again rebuilds
    // them for the restored one before they are drawn.
    view.ShowImageValidPoint(true);

    // The screen: a pixel of the image shows its grey value, the points their colour.
    std::vector<std::pair<ImVec2, visual::ColumnPoint>> marks;
    ImVec2 grey;
    std::uint32_t greyColumn = 0, greyRow = 0;
    // The probe is called while the view draws, when plot coordinates can be turned into pixels.
    // It may run once per frame, hence the clear at its start.
    view.GetImageProcess()->SetPlotProbe([&] {
        marks.clear();
        const auto& valid = process.GetValidPoints();
        // The step spreads the samples over the line and is never 0: 100 points give a step of 6
        // and 17 marks, and no count gives more than 20.
        for (std::size_t i = 0; i < valid.size(); i += valid.size() / 20 + 1) {
            // Half a column is added to reach the middle of the pixel's width, while the row is
            // already a position on the plot's axis.
            marks.emplace_back(visual::plot::PlotToPixels(valid[i].column + 0.5, valid[i].row), valid[i]);
        }
        greyColumn = image.width / 2;
        greyRow = 20;
        grey = visual::plot::PlotToPixels(greyColumn + 0.5, greyRow + 0.5);
    });
    // The first grab lets the layout settle. The marks then come from the second frame, the same
    // one the picture is taken from.
    view.grabFramebuffer();
    const QImage shot = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QUORVANE_SCREENSHOT_DIR);
    shot.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/camera_image_page_with_vek.png");
    ASSERT_FALSE(marks.empty());
    for (const auto& [at, point] : marks) {
        // A marker is thin, so red is looked for in the 5 x 5 pixels around the rounded position
        // instead of at its centre alone.
        bool red = false;
        for (int dy = -2; dy <= 2 && !red; ++dy) {
            for (int dx = -2; dx <= 2 && !red; ++dx) {
                const QRgb c = shot.pixel(int(std::lround(at.x)) + dx, int(std::lround(at.y)) + dy);
                red = qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
            }
        }
        EXPECT_TRUE(red) << "no valid point drawn at column " << point.column << " row " << point.row;
    }
    const int v = (*image.image_bytes)[greyRow * image.width + greyColumn];
    const QRgb g = shot.pixel(int(grey.x), int(grey.y));
    // In a grey pixel the three channels are equal, so red stands for all of them.
    EXPECT_LE(std::abs(qRed(g) - v), 40) << "grey " << v << " shows " << qRed(g);

    // Saving the frame: the sensor's image as BMP and its points as CSV.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The settings file and the dialog's answer both have to be in place before the save starts.
    // They keep the export inside the temporary folder and let it run without a user.
    view.GetFrameExport().SetSettingsPath(folder.filePath("Settings.ini"));
    view.GetFrameExport().SetChooser([&](QWidget*, const QString&, const QString&, const QString&) {
        return folder.filePath("frame.bmp");
    });
    view.SaveCurrentFrameData();
    // Waits for the export to finish; the files may be read after this line and not before.
    const std::vector<std::string> written = view.WaitForLastExport();
    ASSERT_EQ(written.size(), 2u);
    const cv::Mat back = cv::imread(folder.filePath("frame.bmp").toStdString(), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(back.cols, static_cast<int>(image.width));
    ASSERT_EQ(back.rows, static_cast<int>(image.height));
    // The comparison below runs from the first row's pointer over all pixels at once, which needs
    // a matrix without gaps between its rows.
    ASSERT_TRUE(back.isContinuous());
    EXPECT_TRUE(std::equal(image.image_bytes->begin(), image.image_bytes->end(), back.ptr<std::uint8_t>(0)));
    std::ifstream csv(written[1]);
    std::size_t lines = 0;
    for (std::string line; std::getline(csv, line);) {
        ++lines;
    }
    // The file has no heading, so its number of lines is the number of the sensor's points.
    EXPECT_EQ(lines, image.light_points.size());
    EXPECT_EQ(lines, process.GetSensorLinePoints().size());

    // The live surface frame met on the way, exported: the point list and the
    // depth image hold the cloud's cells and the plate's height.
    ASSERT_TRUE(live_cloud_ && !live_cloud_->empty());
    const auto [decoded, frame] = visual::PointCloudFrameDecoder::DecodeRawFrame(live_cloud_);
    ASSERT_TRUE(decoded && frame && !frame->clouds.empty());
    const auto& first = *frame->clouds.front();
    // One side is widened before multiplying, so a large grid cannot overflow 32 bits.
    const std::size_t cells = std::size_t{first.columns} * first.rows;
    const auto ply =
        visual::SavePointCloudData(folder.filePath("live.ply").toStdString(), live_cloud_, ".ply");
    ASSERT_TRUE(ply.Succeeded()) << ply.problem << " (grid form " << first.is_grid << ")";
    pcl::PointCloud<pcl::PointXYZ> points;
    // PCL returns 0 for success and a negative number for a failure.
    ASSERT_EQ(pcl::io::loadPLYFile(ply.written.front(), points), 0);
    EXPECT_EQ(points.size(), cells);
    std::size_t onPlate = 0, atTen = 0;
    for (const pcl::PointXYZ& p : points.points) {
        // Cells without a measurement have no finite height and are left out. The x range picks
        // the part of the scene where the plate lies.
        if (std::isfinite(p.z) && p.x > -28 && p.x < -12) {
            ++onPlate;
            atTen += std::abs(p.z - 10.0f) < 0.5f;
        }
    }
    ASSERT_GT(onPlate, 0u);
    // One point in ten may miss the height, as at the plate's borders: of 1000 points, 900 must
    // lie within half a unit of 10.
    EXPECT_GE(atTen, onPlate * 9 / 10);
    const auto depth = visual::SavePointCloudData(folder.filePath("live_depth.tiff-16").toStdString(),
                                                  live_cloud_, "depth.tiff-16");
    ASSERT_TRUE(depth.Succeeded()) << depth.problem;
    // Without this flag OpenCV would reduce the 16-bit counts to 8 bits.
    const cv::Mat counts = cv::imread(depth.written.front(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(counts.type(), CV_16UC1);
    ASSERT_EQ(static_cast<std::size_t>(counts.total()), cells);
    std::size_t plateCounts = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const pcl::PointXYZ& p = points.points[i];
        if (std::isfinite(p.z) && p.x > -28 && p.x < -12 && std::abs(p.z - 10.0f) < 0.5f) {
            // Points and depth pixels follow the same row-by-row order. With 100 columns, point
            // 250 is row 2, column 50.
            const int count = counts.at<std::uint16_t>(static_cast<int>(i / first.columns),
                                                       static_cast<int>(i % first.columns));
            plateCounts += std::abs(count - static_cast<int>(visual::DepthCount16(p.z, -54, 54))) <= 1;
        }
    }
    // The loop repeats the condition behind atTen, so equal counts mean that every such point has
    // its matching depth value.
    EXPECT_EQ(plateCounts, atTen);
}

}  // namespace
}  // namespace image_view_vek_tests
