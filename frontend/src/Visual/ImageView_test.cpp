// The 2-D page's camera-image mode on a real OpenGL surface (Xvfb, Mesa):
// the image's grey values where the plot maps its pixels, the laser-line
// points at their rows, exposure colouring, the point counts, a screenshot;
// and the frame export's files read back.

#include "Visual/FrameDataExport.h"
#include "Visual/ImageProcess.h"
#include "Visual/ProfilerVisualView.h"
#include "Visual/plot/Plot.h"
#include "command/ImageBufferObject.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <opencv2/imgcodecs.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace image_view_tests {
namespace {

using namespace Quorvane;
using namespace Quorvane::visual;
using command::ImageBufferObject;
using command::LightPoint;

// Changes the working folder of the whole process for the object's lifetime. The old path is read
// in the initialiser list, before the body moves away from it.
class FontFolder {
public:
    FontFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(QUORVANE_FONT_PARENT_DIR); }
    ~FontFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// 48 is more than the 40 columns that get a sensor point, so the default image also has columns
// without one.
constexpr std::uint32_t kWidth = 48, kHeight = 36;
// A quarter is exact in binary, so the row is written to the CSV as 20.25 without rounding.
constexpr float kLineRow = 20.25f;

// A grey ramp over the columns and rows; the line's columns 0 to 39 come from the sensor.
ImageBufferObject TestImage(std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
    // Neighbouring columns differ by 5 and neighbouring rows by 3, except where the value wraps at
    // 256, so a picture shifted by one pixel shows up. Column 10 of row 20 holds 50 + 60 = 110.
    ImageBufferObject image;
    image.width = width;
    image.height = height;
    image.bytes_per_pixel = 1;
    image.value_1 = 20;
    image.value_2 = 40;
    image.value_3 = 0;
    // Bytes 0 to 3 are overwritten below whatever the shape, so an image needs at least four
    // pixels. The smallest one used here, 1 x 9, has nine.
    image.image_bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t{width} * height);
    for (std::uint32_t r = 0; r < height; ++r) {
        for (std::uint32_t c = 0; c < width; ++c) {
            (*image.image_bytes)[r * width + c] = static_cast<std::uint8_t>((c * 5 + r * 3) % 256);
        }
    }
    (*image.image_bytes)[0] = 10;   // under-exposed
    (*image.image_bytes)[1] = 11;   // grey
    (*image.image_bytes)[2] = 249;  // grey
    (*image.image_bytes)[3] = 250;  // over-exposed
    // Narrower images get a point in each column: a width of 37 gives 37 points, a width of 48
    // gives 40.
    for (std::uint32_t c = 0; c < 40 && c < width; ++c) {
        LightPoint p;
        p.x = static_cast<float>(c);
        p.y = kLineRow;
        // Intensities run from 100 to 139, a different one per column, so a point written in the
        // wrong order would be noticed.
        p.value_b = static_cast<std::uint8_t>(100 + c);
        image.light_points.push_back(p);
    }
    return image;
}

// Each channel has to be within the tolerance by itself; alpha is ignored.
bool Close(QRgb c, int r, int g, int b, int tolerance) {
    return std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance &&
           std::abs(qBlue(c) - b) <= tolerance;
}

// Looks for one matching pixel in a square around the position: a radius of 2 covers 25 pixels.
// Meant for markers, whose outline need not pass through their centre.
bool ColourAround(const QImage& image, ImVec2 p, int r, int g, int b, int radius = 2, int tolerance = 40) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = static_cast<int>(std::lround(p.x)) + dx,
                      y = static_cast<int>(std::lround(p.y)) + dy;
            // Positions outside the picture are skipped, so a marker at the border can be tested
            // without reading past the image.
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                Close(image.pixel(x, y), r, g, b, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

// The signal hub for the page's life.
class HubRun {
public:
    // Starting and stopping are tied to the object, so its place among a fixture's members decides
    // what runs while the hub exists.
    HubRun() { ui::UISignalsAndSlots::StartUp(); }
    ~HubRun() { ui::UISignalsAndSlots::ShutDown(); }
};

// Tests hand an image to the view, call Grab, and look up pixels at the positions the probe noted
// during that drawing. Before the first Grab those positions mean nothing.
class ImageView : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(820, 660);
        view_.SetDisplayMode(2);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        // The probe runs during drawing and refills the tables for each frame, so they always
        // belong to the picture last grabbed.
        view_.GetImageProcess()->SetPlotProbe([this] {
            for (std::uint32_t r = 0; r < kHeight; ++r) {
                for (std::uint32_t c = 0; c < kWidth; ++c) {
                    // A pixel covers a whole unit of the plot, from c to c + 1 and from r to r +
                    // 1, so its centre lies half a unit further on both axes.
                    centres_[r][c] = plot::PlotToPixels(c + 0.5, r + 0.5);
                }
            }
            for (std::uint32_t c = 0; c < kWidth; ++c) {
                // Line points are expected at their row as it stands; just the column is moved to
                // its middle.
                line_[c] = plot::PlotToPixels(c + 0.5, kLineRow);
                // Row 0 is where the view puts the markers of columns without a valid point.
                bottom_[c] = plot::PlotToPixels(c + 0.5, 0.0);
            }
            // Gives the corner from which the markers of the point counts are searched.
            north_west_ = plot::GetLocationPos(ImVec2(150, 100), plot::Location::kNorthWest, ImVec2(10, 10));
        });
    }
    QImage Grab() {
        // UpdateScanImage and the switches show on the screen once a frame is drawn, so a test
        // calls this after each change it wants to see.
        view_.grabFramebuffer();  // ImGui lays its windows out on the first frame
        return view_.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    std::uint8_t Byte(const ImageBufferObject& image, std::uint32_t c, std::uint32_t r) const {
        // Arguments come as column then row, while the buffer is stored row by row.
        return (*image.image_bytes)[r * image.width + c];
    }

    // Order of declaration matters from here to the view: the font folder is entered and the hub
    // started before the view is built, and they are undone in reverse after it is gone.
    FontFolder fonts_;
    HubRun hub_;
    ProfilerVisualView view_;
    ImVec2 centres_[kHeight][kWidth];
    ImVec2 line_[kWidth];
    ImVec2 bottom_[kWidth];
    ImVec2 north_west_;
};

TEST_F(ImageView, PixelsShowTheBuffersGreyValuesWhereThePlotMapsThem) {
    const ImageBufferObject image = TestImage();
    view_.UpdateScanImage(image);
    const QImage shot = Grab();
    int checked = 0;
    // Eight rows by sixteen columns give 128 samples.
    for (std::uint32_t r = 0; r < kHeight; r += 5) {
        for (std::uint32_t c = 0; c < kWidth; c += 3) {
            const int v = Byte(image, c, r);
            // Truncation gives the screen pixel that contains the position; rounding could step
            // into the next one.
            const QPoint at(static_cast<int>(centres_[r][c].x), static_cast<int>(centres_[r][c].y));
            ASSERT_TRUE(shot.rect().contains(at));
            // A tolerance of 2 stays below the ramp's steps of 3 and 5, so a neighbour's value
            // would not pass, nor would one blended halfway between two columns.
            EXPECT_TRUE(Close(shot.pixel(at), v, v, v, 2))
                << "pixel (" << c << ", " << r << ") " << v << " shows " << qRed(shot.pixel(at));
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
    // Row 0 lies at the bottom of the plot.
    EXPECT_GT(centres_[0][0].y, centres_[kHeight - 1][0].y);
    EXPECT_TRUE(view_.GetImageProcess()->GetValidPoints().empty()) << "points are off by default";
}

// The read-out names the pixel under the mouse: the top-right one holds the
// image's last byte, (47 x 5 + 35 x 3) mod 256 = 84.
TEST_F(ImageView, TheReadOutNamesThePixelUnderTheMouseAndNothingOutsideTheImage) {
    const ImageBufferObject image = TestImage();
    // Positions are cut down to whole pixels: 47.5 falls in column 47 and 35.9 in row 35, which
    // the read-out returns in z.
    const auto topRight = ImageProcess::ReadOutAt(image, 47.5, 35.9);
    ASSERT_TRUE(topRight);
    EXPECT_EQ(topRight->x, 47);
    EXPECT_EQ(topRight->z, 35);
    EXPECT_EQ(topRight->b, 84);
    const auto first = ImageProcess::ReadOutAt(image, 0.0, 0.0);
    ASSERT_TRUE(first);
    // Byte 0 holds the 10 set by hand, not the ramp's 0.
    EXPECT_EQ(first->b, 10);
    // The upper limits do not belong to the image, so 48.0 and 36.0 are outside. -0.1 must not be
    // cut to column 0, which plain truncation would do.
    for (const auto& [mx, mz] : {std::pair{48.0, 35.0}, std::pair{-0.1, 0.0}, std::pair{0.0, 36.0}}) {
        EXPECT_FALSE(ImageProcess::ReadOutAt(image, mx, mz)) << mx << ", " << mz;
    }
    // The copy shares the pixels with the original. The reset drops the copy's hold alone, and the
    // original is still shown below.
    ImageBufferObject noBytes = image;
    noBytes.image_bytes.reset();
    EXPECT_FALSE(ImageProcess::ReadOutAt(noBytes, 1.0, 1.0));

    // The positions used by tooltipAt come from a drawn frame, so the image is drawn once before
    // the mouse moves.
    view_.UpdateScanImage(image);
    Grab();
    const auto tooltipAt = [&](const ImVec2& at) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at.x, at.y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view_, &event);
        Grab();
        // ImGui looks windows up in its current global context, which has to be the view's own
        // before the search.
        ImGui::SetCurrentContext(view_.GetImguiContext());
        ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        // ImGui keeps a window it has once created, so finding it proves nothing. Active tells
        // whether the last frame used it, which matters for the second check, made after the
        // tooltip has been shown.
        return tooltip != nullptr && tooltip->Active;
    };
    EXPECT_TRUE(tooltipAt(centres_[kHeight - 1][kWidth - 1]));
    // The distance between two column centres, taken three times, leads off the image at the same
    // height.
    const ImVec2 right(centres_[kHeight - 1][kWidth - 1].x + 3 * (centres_[0][1].x - centres_[0][0].x),
                       centres_[kHeight - 1][kWidth - 1].y);
    EXPECT_FALSE(tooltipAt(right)) << "three columns right of the image";
}

TEST_F(ImageView, ExposureColouringMarksSaturatedPixels) {
    view_.UpdateScanImage(TestImage());
    struct Case {
        std::uint32_t column;
        int r, g, b;
    };
    view_.EnableExpose(true);
    QImage shot = Grab();
    // Row 0 starts with 10, 11, 249 and 250, the values on both sides of the two limits: 10 turns
    // blue, 250 turns red, and 11 and 249 keep their grey.
    for (const Case& k :
         {Case{0, 65, 105, 255}, Case{1, 11, 11, 11}, Case{2, 249, 249, 249}, Case{3, 255, 0, 0}}) {
        const ImVec2 p = centres_[0][k.column];
        EXPECT_TRUE(Close(shot.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), k.r, k.g, k.b, 2))
            << "column " << k.column;
    }
    view_.EnableExpose(false);
    shot = Grab();
    // With colouring off, the pixel that was red has to return to its own grey of 250.
    const ImVec2 p = centres_[0][3];
    EXPECT_TRUE(Close(shot.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), 250, 250, 250, 2));
}

TEST_F(ImageView, ValidAndInvalidPointsAndTheirCounts) {
    view_.UpdateScanImage(TestImage());
    view_.ShowImageValidPoint(true);
    view_.ShowImageInvalidPoint(true);
    const auto& process = *view_.GetImageProcess();
    ASSERT_EQ(process.GetValidPoints().size(), 40u);
    // Every column without a point counts as invalid: 48 - 40 = 8.
    ASSERT_EQ(process.GetInvalidPoints().size(), kWidth - 40);
    EXPECT_EQ(process.GetSensorLinePoints().size(), 40u);
    const QImage shot = Grab();
    QDir().mkpath(QUORVANE_SCREENSHOT_DIR);
    shot.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/camera_image_view.png");
    for (std::uint32_t c = 0; c < 40; c += 4) {
        EXPECT_TRUE(ColourAround(shot, line_[c], 255, 0, 0)) << "valid point of column " << c;
    }
    for (std::uint32_t c = 40; c < kWidth; ++c) {
        EXPECT_TRUE(ColourAround(shot, bottom_[c], 0, 255, 255)) << "invalid point of column " << c;
    }
    // The counts' markers: a red circle for the valid points, a cyan one below.
    bool red = false, cyan = false;
    // The height of each marker depends on the text layout, so 60 pixels downwards are searched
    // and each colour may turn up anywhere on the way.
    for (int y = static_cast<int>(north_west_.y); y < static_cast<int>(north_west_.y) + 60; ++y) {
        red = red || ColourAround(shot, ImVec2(north_west_.x, static_cast<float>(y)), 255, 0, 0, 1, 30);
        cyan = cyan || ColourAround(shot, ImVec2(north_west_.x, static_cast<float>(y)), 0, 255, 255, 1, 30);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(cyan);
    // Exposure colouring turns the valid points' outline green.
    view_.EnableExpose(true);
    const QImage green = Grab();
    EXPECT_TRUE(ColourAround(green, line_[8], 0, 255, 0));
}

TEST_F(ImageView, TheTextureIsFilledOnlyAfterAChange) {
    view_.UpdateScanImage(TestImage());
    Grab();
    // The exact number is left open because Grab draws two frames. What follows relies on the
    // difference alone.
    const int uploads = view_.GetImageProcess()->GetTextureUploads();
    EXPECT_GE(uploads, 1);
    Grab();
    Grab();
    EXPECT_EQ(view_.GetImageProcess()->GetTextureUploads(), uploads);
    view_.EnableExpose(true);
    Grab();
    // Exactly one more, although two frames were drawn: the second frame must reuse the texture.
    EXPECT_EQ(view_.GetImageProcess()->GetTextureUploads(), uploads + 1);
}

TEST_F(ImageView, ImagesWhoseBytesDoNotFitTheirSizeAreDropped) {
    view_.UpdateScanImage(TestImage());
    ImageBufferObject wrong = TestImage();
    // 49 x 36 needs 1764 bytes and the buffer has 1728. The image shown before has to stay in
    // place.
    wrong.width = kWidth + 1;
    view_.UpdateScanImage(wrong);
    EXPECT_EQ(view_.GetImageProcess()->GetImage().width, kWidth);
    view_.ClearImageData();
    EXPECT_FALSE(view_.GetImageProcess()->HasPixels());
    // Clearing resets the size along with the pixels, so no old width can be combined with a
    // missing buffer.
    EXPECT_EQ(view_.GetImageProcess()->GetImage().width, 0u);
    Grab();  // draws nothing at all
}

TEST_F(ImageView, WithoutSensorPointsTheLineIsFoundInTheImage) {
    ImageBufferObject image = TestImage();
    // An empty list makes the view search the pixels for the line itself.
    image.light_points.clear();
    for (std::uint32_t r = 0; r < kHeight; ++r) {
        for (std::uint32_t c = 0; c < kWidth; ++c) {
            // The profile is symmetric about row 12, where it reaches 205; three rows away it has
            // fallen to 38. The subtraction is done in double, so rows below 12 do not wrap round.
            const double d = r - 12.0;
            (*image.image_bytes)[r * kWidth + c] =
                static_cast<std::uint8_t>(5 + 200 * std::exp(-d * d / 5.0));
        }
    }
    view_.UpdateScanImage(image);
    view_.ShowImageValidPoint(true);
    const auto& valid = view_.GetImageProcess()->GetValidPoints();
    // Each column must give one point; a double or a missing one would change the count.
    ASSERT_EQ(valid.size(), kWidth);
    for (const ColumnPoint& p : valid) {
        EXPECT_NEAR(p.row, 12.0f, 0.5f);
    }
    EXPECT_TRUE(view_.GetImageProcess()->GetSensorLinePoints().empty());
}

// The frame export with the dialog answered by the test.
class FrameExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        export_.SetSettingsPath(folder_.filePath("Settings.ini"));
        // The answer is read when the dialog would open, so a test sets answer_ before it saves.
        // An empty answer stands for a cancelled dialog.
        export_.SetChooser([this](QWidget*, const QString&, const QString& proposed, const QString&) {
            proposed_ = proposed;
            return answer_;
        });
        // The writing runs off the calling thread, as on the task executor.
        export_.SetRunner([this](std::function<void()> task) {
            // The task is moved into the thread's own closure because the parameter is gone once
            // the runner returns.
            writers_.emplace_back([this, task = std::move(task)] {
                // Once false it stays false, so a single write on the calling thread is remembered
                // until the tear-down.
                off_thread_ = off_thread_ && std::this_thread::get_id() != caller_;
                task();
            });
        });
    }
    void TearDown() override {
        // The threads must be joined before the vector is destroyed, since destroying a running
        // std::thread ends the program. Joining also makes the flag's final value visible to the
        // check below.
        for (std::thread& t : writers_) {
            t.join();
        }
        EXPECT_TRUE(off_thread_) << "a file was written on the calling thread";
    }
    QString Remembered() const {
        // A new QSettings object is opened on the file for every call, so this shows what was
        // stored and not what the export keeps in memory.
        return QSettings(export_.GetSettingsPath(), QSettings::IniFormat).value("LastFilePath").toString();
    }
    // A missing file reads as an empty text, which then fails the comparison with the expected
    // lines.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir folder_;
    std::vector<std::thread> writers_;
    const std::thread::id caller_ = std::this_thread::get_id();
    bool off_thread_ = true;
    FrameDataExport export_;
    QString answer_;
    QString proposed_;
    // A fixed time makes the file names predictable. The 42 milliseconds check that the last part
    // is padded to 042.
    const QDateTime now_{QDate(2024, 3, 5), QTime(14, 7, 9, 42)};
};

TEST_F(FrameExport, TheImageIsWrittenAsBmpAndItsLinePointsAsCsv) {
    // BMP rows are padded to a multiple of four bytes. The widths give three bytes of padding (37
    // and 1) and none (40), so a wrong row length would show.
    for (const std::uint32_t width : {37u, 40u, 1u}) {
        ImageProcess process;
        process.UpdateScanImage(TestImage(width, 9));
        process.ShowValidPoints(true, 0.0f);
        answer_ = folder_.filePath("shot.bmp");
        // Waiting on the result makes sure that the writer thread has finished before the files
        // are read.
        const auto written = export_.SaveImageFrame(nullptr, process, now_).get();
        // Just the end is compared: the first pass proposes a bare name, later ones put the
        // remembered folder in front.
        EXPECT_TRUE(proposed_.endsWith("2024_03_05_14_07_09_042"));
        ASSERT_EQ(written.size(), 2u) << "width " << width;
        const cv::Mat back = cv::imread(answer_.toStdString(), cv::IMREAD_GRAYSCALE);
        ASSERT_EQ(back.cols, static_cast<int>(width));
        ASSERT_EQ(back.rows, 9);
        const auto& bytes = *process.GetImage().image_bytes;
        for (int r = 0; r < back.rows; ++r) {
            for (int c = 0; c < back.cols; ++c) {
                ASSERT_EQ(back.at<std::uint8_t>(r, c), bytes[r * width + c])
                    << r << "," << c << " of " << width;
            }
        }
        // The CSV is named after the time, not after the file chosen for the image.
        const std::string csv = Read(folder_.filePath("dp_2024_03_05_14_07_09_042.csv").toStdString());
        std::ostringstream want;
        for (const LightPoint& p : process.GetSensorLinePoints()) {
            want << p.x << ',' << p.y << ',' << static_cast<int>(p.value_b) << '\n';
        }
        EXPECT_EQ(csv, want.str());
        // A literal first line pins the format itself and rules out that two empty texts were
        // found equal.
        EXPECT_EQ(csv.substr(0, 12), "0,20.25,100\n");
        EXPECT_EQ(Remembered(), folder_.path() + "/");
    }
    // Valid points hidden: the BMP only; the next proposal starts in the folder.
    ImageProcess hidden;
    hidden.UpdateScanImage(TestImage());
    // The passes above left this file behind; without removing it the last check could not tell
    // whether it was written again.
    QFile::remove(folder_.filePath("dp_2024_03_05_14_07_09_042.csv"));
    EXPECT_EQ(export_.SaveImageFrame(nullptr, hidden, now_).get().size(), 1u);
    EXPECT_EQ(proposed_, folder_.path() + "/2024_03_05_14_07_09_042");
    EXPECT_FALSE(QFile::exists(folder_.filePath("dp_2024_03_05_14_07_09_042.csv")));
}

TEST_F(FrameExport, ACancelledDialogWritesNothingAndKeepsTheFolder) {
    // The temporary object writes the value to the file when it is destroyed, at the end of this
    // statement, before the export reads it.
    QSettings(export_.GetSettingsPath(), QSettings::IniFormat).setValue("LastFilePath", "/kept/");
    answer_.clear();
    ImageProcess process;
    process.UpdateScanImage(TestImage());
    process.ShowValidPoints(true, 0.0f);
    // A cancelled save still returns a result that can be waited for; it holds no files.
    EXPECT_TRUE(export_.SaveImageFrame(nullptr, process, now_).get().empty());
    EXPECT_TRUE(
        export_.SaveProfileFrame(nullptr, std::make_shared<FrameDataExport::Frame>(), now_).get().empty());
    EXPECT_EQ(Remembered(), "/kept/");
    // The settings file was written by the test itself, so nothing else may be in the folder.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"Settings.ini"});
}

TEST_F(FrameExport, ABmpIsRefusedWhenTheBytesDoNotHoldTheImage) {
    // 20 bytes are one too few for 7 x 3, and just enough for 5 x 4. A width of 0 is refused
    // although it would need no bytes at all.
    const std::vector<std::uint8_t> bytes(20, 7);
    const std::string path = folder_.filePath("x.bmp").toStdString();
    EXPECT_FALSE(FrameDataExport::WriteGreyBmp(path, bytes, 7, 3));
    EXPECT_FALSE(FrameDataExport::WriteGreyBmp(path, bytes, 0, 3));
    // Checked before the good write to the same path, which creates the file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(FrameDataExport::WriteGreyBmp(path, bytes, 5, 4));
}

// The two lists may differ in length; a test uses that to see how unequal profiles are written.
FrameDataExport::Frame::ProfilePtr Profile(std::vector<float> x, std::vector<float> z, bool uniform = false) {
    auto p = std::make_shared<FrameDataExport::Frame::ProfileDataInfo>();
    p->x_values = std::move(x);
    p->z_values = std::move(z);
    p->uniform_sampling = uniform;
    return p;
}

TEST_F(FrameExport, ProfilesGoToOneFileEachAndTheCombinedFiles) {
    auto frame = std::make_shared<FrameDataExport::Frame>();
    // Numbers are written with six significant digits: 12.345678 becomes 12.3457 and 0.00001
    // becomes 1e-05.
    frame->source_profiles.push_back({Profile({1.5f, 2.0f, 12.345678f}, {0.00001f, -3.0f, 4.0f}), 0, 0, "A"});
    // Pairs end with the shorter list, so one line is expected from three x values and one z
    // value.
    frame->source_profiles.push_back({Profile({7.0f, 8.0f, 9.0f}, {1.0f}), 0, 0, "B"});  // z shorter
    // A uniformly sampled profile gets its own file but stays out of the combined source file. Its
    // name also has to be cleaned, or it would lead out of the folder.
    frame->source_profiles.push_back({Profile({5.0f}, {5.0f}, true), 0, 0, "../U/n"});
    frame->top_profiles.push_back(Profile({1.0f}, {2.0f}));
    frame->bottom_profiles.push_back(Profile({3.0f}, {4.0f}));
    frame->top_show_name = "T";
    frame->bottom_show_name = "U";
    frame->tool_data_source.push_back(Profile({6.0f}, {6.5f}));
    answer_ = folder_.filePath("run1.csv");
    const auto written = export_.SaveProfileFrame(nullptr, frame, now_).get();
    // No folder has been remembered yet, so the proposal is the bare time.
    EXPECT_EQ(proposed_, "2024_03_05_14_07_09_042");
    const QString d = folder_.path() + "/";
    const auto file = [&](const char* name) { return Read((d + name).toStdString()); };
    EXPECT_EQ(file("A-run1.csv"), "1.5,1e-05\n2,-3\n12.3457,4\n");
    EXPECT_EQ(file("B-run1.csv"), "7,1\n");
    EXPECT_EQ(file("__U_n-run1.csv"), "5,5\n");
    EXPECT_EQ(file("Top-0-run1.csv"), "1,2\n");
    EXPECT_EQ(file("Bottom-0-run1.csv"), "3,4\n");
    EXPECT_EQ(file("Tool-0-run1.csv"), "6,6.5\n");
    // A's three lines are followed by B's single one, in the order the sources were added.
    EXPECT_EQ(file("Src-Combined-run1.csv"), "1.5,1e-05\n2,-3\n12.3457,4\n7,1\n");
    // The name joins the cleaned source names with the top and bottom show names. The content is
    // the top profile followed by the bottom one.
    EXPECT_EQ(file("A+B+__U_n+T+U-run1.csv"), "1,2\n3,4\n");
    // Three sources, top, bottom and tool make six files, and the two combined ones make eight.
    EXPECT_EQ(written.size(), 8u);
    EXPECT_EQ(Remembered(), d);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 9);  // with the settings file
}

TEST_F(FrameExport, CombinedFilesNeedTheirParts) {
    auto frame = std::make_shared<FrameDataExport::Frame>();
    // The single source is uniform, so nothing is left for the combined source file. There is no
    // bottom profile either, so top and bottom are not combined.
    frame->source_profiles.push_back({Profile({1.0f}, {1.0f}, true), 0, 0, "A"});
    frame->top_profiles.push_back(Profile({1.0f}, {2.0f}));
    frame->top_show_name = "T";
    answer_ = folder_.filePath("r.csv");
    const auto written = export_.SaveProfileFrame(nullptr, frame, now_).get();
    EXPECT_EQ(written.size(), 2u);  // A-r.csv and Top-0-r.csv, nothing combined
    EXPECT_FALSE(QFile::exists(folder_.filePath("Src-Combined-r.csv")));
}

TEST(FrameExportNames, ShowNamesLoseSeparatorsAndParentSteps) {
    // Each pair of dots and each separator becomes one underscore, so two steps upwards give four.
    EXPECT_EQ(FrameDataExport::CleanName("../../etc/passwd"), "____etc_passwd");
    // Of three dots the first two are replaced and the third stays. A single dot, as before a file
    // extension, is kept.
    EXPECT_EQ(FrameDataExport::CleanName("a\\b...c"), "a_b_.c");
    EXPECT_EQ(FrameDataExport::CleanName("Sensor 1"), "Sensor 1");
}

}  // namespace
}  // namespace image_view_tests
