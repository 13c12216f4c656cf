/*
 * Checks the light-line manager from reading its parameter file to levelling a surface, with
 * inputs computed from known geometry. StartedLineManager starts the single module instance for a
 * test and shuts it down afterwards, so settings do not carry over to the next test. A height
 * function such as Plane becomes line centres through LinePoints, LineImage can draw those centres
 * as a camera image, and PlateFrames makes points in millimetres directly. Many checks compare two
 * copies of the alignment: the one stored in the manager and the one applied in the
 * reconstruction, which clearing, reversing and calibrating can drive apart. The published
 * measuring area is followed as a third state, since it changes only with a re-alignment.
 */
#include "Quorvane/recon/ReConstructionLightLineManager.h"

#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Quorvane::scan {
namespace {

using Manager = ReConstructionLightLineManager;

// The manager started on a parameter file, shut down with the test.
class StartedLineManager {
public:
    // The folder member is built before the body runs, so the parameter file is in place when
    // StartUp reads it. If StartUp throws, the destructor below does not run, because the object
    // was never complete; only folder_ is destroyed.
    explicit StartedLineManager(const std::string& exparam, std::int32_t method = 1, bool write = true)
        : folder_(exparam, write) {
        // The size given here is the sensor size the region-of-interest test calculates with. It
        // is larger than the 2048 x 1536 images the tests draw.
        Manager::StartUp(2064u, 1544u, method);
    }
    // The body runs before folder_ is destroyed, so the module is shut down while its folder still
    // exists. The check allows for a test that has already shut it down.
    ~StartedLineManager() {
        if (Manager::IsStartedUp()) {
            Manager::ShutDown();
        }
    }
    // Both operators look up the module instance on each use; the object itself holds no manager.
    Manager& operator*() { return Manager::Instance(); }
    Manager* operator->() { return &Manager::Instance(); }

private:
    testing::ExparamFolder folder_;
};

// Tries one start and hands back the text of the runtime error. Other exception types pass through
// and fail the test. A manager that does start is shut down at the end of the try block.
std::string StartUpError(const std::string& exparam, bool write = true) {
    try {
        StartedLineManager manager(exparam, 1, write);
    } catch (const std::runtime_error& error) {
        // The template marked the module started before OnStartUp raised.
        if (Manager::IsStartedUp()) {
            // The constructor threw, so no destructor will do this. Without it the module would
            // still count as started when the next text is tried.
            Manager::ShutDown();
        }
        return error.what();
    }
    return "";
}

TEST(ReConstructionLightLineManager, MissingOrMalformedParameterFileStopsTheStart) {
    EXPECT_NE(StartUpError("", false).find("exparam.txt cannot be read"), std::string::npos);
    // The first case keeps everything after the first line end of this text and replaces only the
    // pose line, so the pose count is the one thing wrong with it.
    const std::string good = testing::DefaultHeadGeometry().ExparamText();
    // Five pose numbers, eight camera numbers, seven area numbers.
    for (const std::string& text : {std::string("1 2 3 4 5\n") + good.substr(good.find('\n') + 1),
                                    std::string("0 -110 95 -150 0 0\n1 0 0 0 1 0 0 0\n-40 -10 40 -10 -40 90 40 90\n"),
                                    std::string("0 -110 95 -150 0 0\n1 0 0 0 1 0 0 0 0\n-40 -10 40 -10 -40 90 40\n"),
                                    std::string("")}) {
        EXPECT_NE(StartUpError(text).find("is malformed"), std::string::npos) << text;
    }
    // An empty measuring area is refused as well.
    EXPECT_NE(StartUpError("0 -110 95 -150 0 0\n1 0 0 0 1 0 0 0 0\n40 -10 40 -10 40 90 40 90\n")
                  .find("empty measuring area"),
              std::string::npos);
}

TEST(ReConstructionLightLineManager, ShortLinesKeepTheirDefaults) {
    std::string text = testing::DefaultHeadGeometry().ExparamText();
    // Drop the height factor of line 1 and the last camera number of line 2.
    const std::size_t firstEnd = text.find('\n');
    // Cutting at the last space drops exactly one number, provided the generated line does not end
    // in a space.
    std::string line1 = text.substr(0, firstEnd);
    line1 = line1.substr(0, line1.rfind(' '));
    const std::size_t secondEnd = text.find('\n', firstEnd + 1);
    std::string line2 = text.substr(firstEnd + 1, secondEnd - firstEnd - 1);
    line2 = line2.substr(0, line2.rfind(' '));
    // The 7 follows a word that is not a number. Camera value 9 must stay at 0.0 and not become 7,
    // so reading a line has to end at the first thing that is not a number, without refusing the
    // file.
    StartedLineManager manager(line1 + "\n" + line2 + " junk 7\n" + text.substr(secondEnd + 1));
    EXPECT_EQ(manager->GetCameraParams()[9], 0.0);
    EXPECT_NE(manager->GetReconstruction(), nullptr);
}

// The camera line gives the matrix column by column without its last 1, then k1 and k2. With a
// focal length of 100 and the centre at (1024, 768), the inverse has 1/100 = 0.01 on the diagonal
// and -1024/100 = -10.24 and -768/100 = -7.68 in its last column.
TEST(ReConstructionLightLineManager, FixedPointCameraValuesAreHeldAtTheirLimitsAboveOnly) {
    // A focal length of 100 px: entries of 0.01 x 2^32 (above 2^23: held) and,
    // in column 2, -10.24 x 2^21 = -21474836.48 and -7.68 x 2^21 = -16106127.36
    // (no lower bound; the float inverse may move them by a unit).
    StartedLineManager manager("0 -110 95 -150 0 0\n100 0 0 0 100 0 1024 768 0.5 -2\n-40 -10 40 -10 -40 90 40 90\n");
    const auto& fixed = manager->GetCameraFixedPoint();
    // 0.01 x 2^32 is 42949672.96, which is cut to 2^23 = 8388608.
    EXPECT_EQ(fixed[0], 8388608);
    // This lies well below -2^23 = -8388608, so it would fail if the upper limit were also applied
    // with a minus sign.
    EXPECT_NEAR(fixed[2], -21474836, 2);
    EXPECT_NEAR(fixed[5], -16106127, 2);
    EXPECT_EQ(fixed[10], 131072);  // k1 0.5 x 2^18
    EXPECT_EQ(fixed[11], -524288);  // k2 -2 x 2^18, no lower bound
}

TEST(ReConstructionLightLineManager, SettingsAndAlignmentOrder) {
    StartedLineManager manager(testing::DefaultHeadGeometry().ExparamText());
    // The first argument switches the strategy: with 0 the getter reports strategy 0 instead of 8,
    // while contrast 12 and width 100 are taken over all the same.
    manager->SetAdvanceMaterialSetting(0, 12, 100, 8);
    EXPECT_EQ(manager->GetAdvanceMaterialSetting(), std::make_tuple(12, 100, 0));
    manager->SetAdvanceMaterialSetting(1, 12, 100, 8);
    EXPECT_EQ(std::get<2>(manager->GetAdvanceMaterialSetting()), 8);

    // Six different numbers, so that a swapped pair would show: the first three are the shifts,
    // the last three the angles.
    ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 4, 5, 6}));
    // The getter returns a temporary shared pointer. The reference stays valid because the manager
    // keeps its own pointer to the same object until it is shut down.
    const ReconstructionImgLightLine& r = *manager->GetReconstruction();
    EXPECT_EQ(r.angle_x_, 4);
    EXPECT_EQ(r.angle_y_, 5);
    EXPECT_EQ(r.angle_z_, 6);
    EXPECT_EQ(r.shift_x_, 1);
    EXPECT_EQ(r.shift_z_, 3);
    // Clearing zeroes only what the reconstruction applies. The stored angle of 5 survives, and
    // that is what lets RefreshAlignmentParams bring it back.
    ASSERT_TRUE(manager->ClearAlignmentParams());
    EXPECT_EQ(r.angle_y_, 0);
    EXPECT_EQ(manager->GetAlignmentParams()[4], 5);
    ASSERT_TRUE(manager->RefreshAlignmentParams());
    EXPECT_EQ(r.angle_y_, 5);
}

TEST(ReConstructionLightLineManager, ImageRoiIsMirroredAgainstTheSensor) {
    StartedLineManager manager(testing::DefaultHeadGeometry().ExparamText());
    ReconstructionImgLightLine& r = *manager->GetReconstruction();
    r.roi_left_ = 10, r.roi_width_ = 1000, r.roi_top_ = 4, r.roi_height_ = 800;
    // Mirroring in x measures from the other edge of the sensor: 2064 - (10 + 1000) = 1054, with
    // 2064 being the width given at start-up.
    EXPECT_DOUBLE_EQ(std::get<0>(manager->GetImageROIValues(true, false).second), 1054.0);
    r.roi_left_ = 4;
    EXPECT_DOUBLE_EQ(std::get<0>(manager->GetImageROIValues(false, false).second), 4.0);
}

// Camera-processor line centres of a flat surface come back at its height.
TEST(ReConstructionLightLineManager, LineCentresOfAFlatSurfaceGiveItsHeight) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    StartedLineManager manager(geometry.ExparamText());
    // The width is 0 by default, and the manager is told here which image width the line centres
    // belong to. It must match the 2048 passed to LinePoints.
    manager->current_image_width_ = 2048;
    const auto points = testing::LinePoints(geometry, [](double) { return 10.0; }, 2048);
    ASSERT_GT(points.size(), 1200u);
    auto profile = std::make_shared<ProfileData>();
    ASSERT_EQ(manager->Vek(points, profile), 1);
    // The sample count checked next relies on an even step. The default step of 0.05 mm would be
    // 37.5 codes; with 38 codes it is 0.05067 mm, and 80 / 0.05067 = 1578.9 leads to 1579 samples.
    ASSERT_TRUE(profile->uniform_sampling);
    // 80 mm in steps of whole X codes (38 codes of 1/750 mm).
    ASSERT_EQ(profile->profile_data_z32.size(), 1579u);
    std::size_t valid = 0;
    for (std::size_t i = 0; i < profile->profile_data_z32.size(); ++i) {
        const double z = profile->profile_data_z32[i];
        // Values of 1e9 and above are taken as samples without a height and are left out of the
        // comparison.
        if (z < 1e9) {
            ++valid;
            EXPECT_NEAR(z, 10.0, 0.02) << i;
        }
    }
    // Without this count a profile with no heights at all would pass the loop above.
    EXPECT_GT(valid, 1500u);
    ASSERT_TRUE(profile->EncodeData16());
    ASSERT_TRUE(profile->DecodeData32());
}

using testing::kRadian;

// An 8-bit image of the laser line on a surface: a Gaussian of 1.5 rows
// around the row the camera sees in each column.
cv::Mat LineImage(const std::vector<ImgLightPoint>& points, int width = 2048, int height = 1536) {
    cv::Mat image(height, width, CV_8UC1, cv::Scalar(0));
    for (const ImgLightPoint& p : points) {
        // The fraction of x is dropped, so two centres within one column write to the same pixels
        // and the later one wins where they overlap.
        const int column = static_cast<int>(p.x);
        // At least 6 rows are drawn on either side of the centre. That is 4 widths of the
        // Gaussian, where 220 x exp(-8) = 0.07 rounds to 0, so the cut leaves no step in the
        // image.
        for (int row = static_cast<int>(p.y) - 6; row <= static_cast<int>(p.y) + 7; ++row) {
            // Pixel access through at() is not range-checked in release builds, and a line moved
            // down by a test can reach past the last row.
            if (row >= 0 && row < height && column >= 0 && column < width) {
                // The centre keeps its fraction here, so the grey values carry the position
                // between rows. For y = 400.5, rows 400 and 401 are each a third of a width away
                // and both get 220 x exp(-1/18) = 208.
                const double d = (row - p.y) / 1.5;
                image.at<std::uint8_t>(row, column) =
                    static_cast<std::uint8_t>(std::lround(220 * std::exp(-d * d / 2)));
            }
        }
    }
    return image;
}

std::function<double(double)> Plane(double tiltDegrees, double height) {
    // Captures by value, because the returned function outlives the arguments. Example: a tilt of
    // 4 degrees and a height of 30 give 30.70 at x = 10.
    return [=](double x) { return std::tan(tiltDegrees * kRadian) * x + height; };
}

// The fitted values of a plane z = tan(tilt) x + height.
void ExpectLevelling(double tilt, double height, double angle, double xShift, double zShift, double degrees,
                     double millimetres) {
    // Turning by -tilt makes the plane level and carries its point (0, height) to (height sin
    // tilt, height cos tilt); the shifts then bring that point to the origin. For tilt 4 and
    // height 30 this means an angle of -4, an x shift of -2.093 and a z shift of -29.927.
    EXPECT_NEAR(angle, -tilt, degrees);
    EXPECT_NEAR(xShift, -height * std::sin(tilt * kRadian), millimetres);
    EXPECT_NEAR(zShift, -height * std::cos(tilt * kRadian), millimetres);
}

void ExpectPublishedAreaIsAligned(Manager& manager) {
    const auto& corners = manager.GetReconstruction()->aligned_measuring_area_;
    // The published array holds x and z of each corner in turn. The comparison is exact, so the
    // values have to be those of the aligned corners, without rounding.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(manager.current_measuring_area_[2 * i], corners[i].first);
        EXPECT_EQ(manager.current_measuring_area_[2 * i + 1], corners[i].second);
    }
}

// After levelling, the surface that was measured comes back at height 0.
// A cell grid that lost its cells (or has a negative size) refuses every
// point on both roads instead of reading past its end; so do rows too far
// or not a number.
TEST(ReConstructionLightLineManager, PointsOffTheCellGridAreRefusedOnBothRoads) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    StartedLineManager manager(geometry.ExparamText());
    manager->current_image_width_ = 2048;
    std::vector<ImgLightPoint> points = testing::LinePoints(geometry, [](double) { return 10.0; }, 2048);
    ASSERT_GT(points.size(), 1200u);
    // Spoils the even points, alternating between a row far too large (i = 0, 4, ...) and one that
    // is not a number (i = 2, 6, ...). The odd points stay good, but each has lost its neighbours,
    // and a height needs two adjacent points.
    for (std::size_t i = 0; i < points.size(); i += 2) {
        points[i].y = i % 4 == 0 ? 1e30f : std::nanf("");
    }
    const auto validPoints = [](const ProfileData& profile) {
        std::size_t valid = 0;
        for (const double z : profile.profile_data_z32) {
            // A height that is not a number compares false and is not counted either.
            valid += z < 1e9 ? 1 : 0;
        }
        return valid;
    };
    ReconstructionImgLightLine& r = *manager->GetReconstruction();
    auto direct = std::make_shared<ProfileData>();
    auto perPoint = std::make_shared<ProfileData>();
    ASSERT_EQ(manager->Vek(points, direct), 1);
    ASSERT_EQ(manager->VekViaPointList(points, perPoint), 1);
    // Every other point refused: no pair is left.
    EXPECT_EQ(validPoints(*direct), 0u);
    EXPECT_EQ(validPoints(*perPoint), 0u);

    // An unspoiled line, so that only the grid can be the reason for refusing points from here on.
    const auto line = testing::LinePoints(geometry, [](double) { return 10.0; }, 2048);
    // This has to be a copy: the loop overwrites the grid in the reconstruction, and the cells are
    // needed again afterwards.
    const std::vector<ReconstructionImgLightLine::AffineCell> cells = r.affine_grid_;
    const std::int32_t columns = r.affine_columns_;
    // Three grids that do not fit together: no cells with the old column count, the first half of
    // the cells with the old column count, and all cells with a negative column count.
    for (const auto& [grid, gridColumns] :
         {std::pair{std::vector<ReconstructionImgLightLine::AffineCell>{}, columns},
          std::pair{std::vector<ReconstructionImgLightLine::AffineCell>(cells.begin(),
                                                                        cells.begin() + cells.size() / 2),
                    columns},
          std::pair{cells, -columns}}) {
        r.affine_grid_ = grid, r.affine_columns_ = gridColumns;
        ASSERT_EQ(manager->Vek(line, direct), 1);
        ASSERT_EQ(manager->VekViaPointList(line, perPoint), 1);
        EXPECT_EQ(validPoints(*direct), 0u) << grid.size();
        EXPECT_EQ(validPoints(*perPoint), 0u) << grid.size();
    }
    r.affine_grid_ = cells, r.affine_columns_ = columns;
    // The same line gives heights again once the grid is back, which shows that the zeros above
    // came from the grids and not from the input.
    ASSERT_EQ(manager->Vek(line, direct), 1);
    EXPECT_GT(validPoints(*direct), 1000u);
}

TEST(ReConstructionLightLineManager, AutoCalibrationFromAnImageLevelsTheSurface) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    StartedLineManager manager(geometry.ExparamText());
    manager->current_image_width_ = 2048;
    // Starts from an alignment that is not zero, so that a calibration measuring through the old
    // alignment would give wrong values. The second and third surfaces start from the result of
    // the surface before.
    ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 0, 7, 0}));
    for (const auto& [tilt, height] : {std::pair{0.0, 10.0}, std::pair{4.0, 30.0}, std::pair{-6.0, 45.0}}) {
        SCOPED_TRACE(::testing::Message() << "tilt " << tilt << " height " << height);
        const cv::Mat image = LineImage(testing::LinePoints(geometry, Plane(tilt, height), 2048));
        // 99 is far from every expected result, so an output that was not written fails the
        // comparison.
        double angle = 99, xShift = 99, zShift = 99;
        ASSERT_TRUE(manager->CalAutoStaticCalibration(image, angle, xShift, zShift));
        // The column scan finds the line centre to within a row, about 0.1 mm.
        ExpectLevelling(tilt, height, angle, xShift, zShift, 0.05, 0.1);
        const ReconstructionImgLightLine& r = *manager->GetReconstruction();
        // The outputs must be exactly the values now applied, not merely close to them.
        EXPECT_EQ(r.angle_y_, angle);
        EXPECT_EQ(r.shift_x_, xShift);
        EXPECT_EQ(r.shift_z_, zShift);
        // Every earlier alignment is gone, the stored one is kept for the caller.
        EXPECT_EQ(r.shift_y_, 0.0);
        EXPECT_EQ(manager->GetAlignmentParams()[4], 7.0);
        ExpectPublishedAreaIsAligned(*manager);

        // The line centres the calibration saw, as the camera's processor would send them.
        ImgLightPointList centres;
        // Scanning the same image repeats the error of up to a row that the calibration saw. It
        // cancels out, which is why the heights below are held to 0.02 mm while the fitted shifts
        // are allowed 0.1 mm.
        ReconstructionImgLightLine::ScanImageColumns(image, DetectLightLine{}, centres);
        auto profile = std::make_shared<ProfileData>();
        ASSERT_EQ(manager->Vek(centres, profile), 1);
        std::size_t valid = 0;
        for (const double z : profile->profile_data_z32) {
            if (z < 1e9) {
                ++valid;
                EXPECT_NEAR(z, 0.0, 0.02);
            }
        }
        EXPECT_GT(valid, 1000u);
    }
}

// FPGA points of two frames of a tilted plate, x in 0.03 mm steps.
std::vector<FpgaLinePointPacket> PlateFrames(double tiltDegrees, double height,
                                             std::uint16_t columns = 2000) {
    std::vector<LightPointFPGA> points;
    for (std::uint16_t column = 0; column < columns; ++column) {
        LightPointFPGA p;
        p.column = column;
        p.row = 400;
        p.x = static_cast<float>(-30.0 + column * 0.03);
        // Calculated from the x already rounded to float, so each point lies on the plane as
        // closely as float allows.
        p.z = static_cast<float>(std::tan(tiltDegrees * kRadian) * p.x + height);
        p.brightness = 150;
        points.push_back(p);
    }
    // Both frames carry the same points, so however they are merged the plane stays the same.
    return {{1, 10, 0, points}, {2, 20, 5, points}};
}

// The image calibration keeps the alignment the reconstruction applied when
// it began, not the one stored: after a clear that is no alignment at all.
TEST(ReConstructionLightLineManager, ImageCalibrationRestoresTheAlignmentItFound) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    StartedLineManager manager(geometry.ExparamText());
    manager->current_image_width_ = 2048;
    const ReconstructionImgLightLine& r = *manager->GetReconstruction();
    const cv::Mat image = LineImage(testing::LinePoints(geometry, Plane(0.0, 20.0), 2048));

    ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 0, 7, 0}));
    auto profile = std::make_shared<ProfileData>();
    // The profile is made without the alignment, which is therefore cleared and put back within
    // the call; the checks below find 7 degrees and 1 mm applied again.
    ASSERT_EQ(manager->ProfileCalibration(image, profile), 1);
    EXPECT_FALSE(profile->profile_data_z32.empty());
    EXPECT_EQ(r.angle_y_, 7.0);
    EXPECT_EQ(r.shift_x_, 1.0);
    EXPECT_EQ(manager->GetAlignmentParams()[4], 7.0);
    ExpectPublishedAreaIsAligned(*manager);

    ASSERT_TRUE(manager->ClearAlignmentParams());
    ASSERT_EQ(manager->GetAlignmentParams()[4], 7.0);
    // The alignment found here is zero while 7 degrees are still stored. Re-applying what was
    // found also stores it, so after this call the earlier alignment can no longer be refreshed
    // from the manager.
    ASSERT_EQ(manager->ProfileCalibration(image, std::make_shared<ProfileData>()), 1);
    EXPECT_EQ(r.angle_y_, 0.0);
    EXPECT_EQ(r.shift_x_, 0.0);
    EXPECT_EQ(manager->GetAlignmentParams()[4], 0.0);
    EXPECT_EQ(manager->GetAlignmentParams()[0], 0.0);
}

// An empty image leaves the alignment cleared and the published area as it was.
TEST(ReConstructionLightLineManager, ImageCalibrationWithoutAnImageLeavesTheAlignmentCleared) {
    StartedLineManager manager(testing::DefaultHeadGeometry().ExparamText());
    manager->current_image_width_ = 2048;
    const ReconstructionImgLightLine& r = *manager->GetReconstruction();
    ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 0, 7, 0}));
    const auto published = manager->current_measuring_area_;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(manager->ProfileCalibration(cv::Mat(), std::make_shared<ProfileData>()), 0);
    // Reading the captured text also ends the capture, so the checks that follow print normally
    // again.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("No Input Img!"), std::string::npos);
    EXPECT_EQ(r.angle_y_, 0.0);
    // The stored alignment is untouched on this path, so RefreshAlignmentParams still has the 7
    // degrees to apply.
    EXPECT_EQ(manager->GetAlignmentParams()[4], 7.0);
    EXPECT_EQ(manager->current_measuring_area_, published);
}

// The point-list forms clear and re-apply the stored alignment; the profile is not touched.
TEST(ReConstructionLightLineManager, PointListCalibrationOnlyReappliesTheAlignment) {
    StartedLineManager manager(testing::DefaultHeadGeometry().ExparamText());
    const ReconstructionImgLightLine& r = *manager->GetReconstruction();
    ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 0, 7, 0}));
    auto profile = std::make_shared<ProfileData>();
    // Marker values: a call that filled or emptied the profile would change them.
    profile->profile_data_z = {5, 6};
    // An empty list counts as success here, unlike an empty image, for which the image form
    // returns 0.
    EXPECT_EQ(manager->ProfileCalibration(std::vector<LightPointFPGA>{}, profile), 1);
    EXPECT_EQ(manager->ProfileCalibration(std::vector<FpgaLinePointPacket>{}, profile), 1);
    EXPECT_EQ(r.angle_y_, 7.0);
    EXPECT_EQ(profile->profile_data_z, (std::vector<std::int16_t>{5, 6}));
}

// Reversing clears what the reconstruction applies; the stored alignment and
// the published area wait for the next re-alignment.
TEST(ReConstructionLightLineManager, ReversingClearsOnlyTheAppliedAlignment) {
    StartedLineManager manager(testing::DefaultHeadGeometry().ExparamText());
    const ReconstructionImgLightLine& r = *manager->GetReconstruction();
    ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 0, 7, 0}));
    const auto published = manager->current_measuring_area_;
    // Until the next re-alignment the published area still describes the old alignment, although
    // the reconstruction no longer applies it.
    ASSERT_TRUE(manager->SetReversed(true));
    EXPECT_TRUE(r.reversed_);
    EXPECT_EQ(r.angle_y_, 0.0);
    EXPECT_EQ(manager->GetAlignmentParams()[4], 7.0);
    EXPECT_EQ(manager->current_measuring_area_, published);
}

TEST(ReConstructionLightLineManager, AutoCalibrationFromFpgaFramesLevelsThePlate) {
    StartedLineManager manager(testing::DefaultHeadGeometry().ExparamText());
    double angle = 99, xShift = 99, zShift = 99;
    // The column count is passed in directly, so unlike the image tests this one does not set
    // current_image_width_.
    ASSERT_TRUE(manager->CalAutoStaticCalibration(PlateFrames(5.0, 20.0), 2048, angle, xShift, zShift));
    // The points are already in millimetres and no line has to be found in an image, so the
    // tolerances are much tighter than for images. The expected values are -5 degrees, -1.743 mm
    // and -19.924 mm.
    ExpectLevelling(5.0, 20.0, angle, xShift, zShift, 0.001, 0.01);
    EXPECT_EQ(manager->GetReconstruction()->angle_y_, angle);
    ExpectPublishedAreaIsAligned(*manager);

    // A single frame's list is never levelled from, and changes nothing.
    const double applied = angle;
    // Only the angle is set to a marker; the two shifts still hold the result of the first
    // calibration and are not checked again.
    angle = 99;
    // std::get<3> takes the bare point list out of the first frame, which selects the overload
    // without a column count.
    EXPECT_FALSE(
        manager->CalAutoStaticCalibration(std::get<3>(PlateFrames(5.0, 20.0)[0]), angle, xShift, zShift));
    EXPECT_EQ(angle, 99.0);
    EXPECT_EQ(manager->GetReconstruction()->angle_y_, applied);
}

// Inputs that give no calibration report false, leave the outputs alone,
// leave the calibration cleared and keep the published measuring area.
TEST(ReConstructionLightLineManager, AutoCalibrationWithoutAUsableLineFails) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    StartedLineManager manager(geometry.ExparamText());
    manager->current_image_width_ = 2048;
    const auto flat = testing::LinePoints(geometry, Plane(0, 10), 2048);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    auto nanFrames = PlateFrames(0, 10);
    for (auto& frame : nanFrames) {
        for (LightPointFPGA& p : std::get<3>(frame)) {
            p.z = static_cast<float>(nan);
        }
    }
    // A plate far above the measuring area.
    const auto highFrames = PlateFrames(0, 500);
    // One frame with two columns is left, so the whole line is two points 0.03 mm apart, closer
    // together than one step of 0.05 mm.
    auto twoPoints = PlateFrames(0, 10, 2);
    twoPoints.pop_back();
    // The line 450 rows lower, below the measuring area.
    auto low = flat;
    // Works on a copy; the good line in flat is still used by other cases and by the last checks.
    for (ImgLightPoint& p : low) {
        p.y += 450.0f;
    }

    // One failing input: run calls the overload under test, and scanSolution replaces the step
    // only in the cases that are about it.
    struct Case {
        const char* name;
        std::function<bool(Manager&, double&, double&, double&)> run;
        double scanSolution = 0.05;
    };
    // The matrix is captured by value, which shares the pixels by reference count and keeps them
    // alive until the case runs.
    const auto image = [](cv::Mat m) {
        return [m](Manager& mgr, double& a, double& x, double& z) {
            return mgr.CalAutoStaticCalibration(m, a, x, z);
        };
    };
    const auto frames = [](std::vector<FpgaLinePointPacket> f, std::uint32_t count = 2048) {
        return [f, count](Manager& mgr, double& a, double& x, double& z) {
            return mgr.CalAutoStaticCalibration(f, count, a, x, z);
        };
    };
    // Covers the image form and the frame form. The two step cases and the one without columns use
    // a surface that can be levelled, so only the altered setting can make them fail.
    const std::vector<Case> cases{
        {"empty image", image(cv::Mat())},
        {"black image", image(cv::Mat(1536, 2048, CV_8UC1, cv::Scalar(0)))},
        {"colour image", image(cv::Mat(1536, 2048, CV_8UC3, cv::Scalar(0)))},
        {"line in two columns", image(LineImage({flat[500], flat[501]}))},
        {"line outside the measuring area", image(LineImage(low))},
        {"zero step", image(LineImage(flat)), 0.0},
        {"NaN step", frames(PlateFrames(0, 10)), nan},
        {"NaN heights", frames(nanFrames)},
        {"plate outside the measuring area", frames(highFrames)},
        {"two points", frames(twoPoints)},
        {"no columns", frames(PlateFrames(0, 10), 0)},
        {"no frames", frames({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each case because the one before has left the alignment cleared; otherwise
        // the zeros checked below would already be there. The area is copied after it, so it is
        // the one published for this alignment.
        ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 0, 7, 0}));
        const auto area = manager->current_measuring_area_;
        manager->scan_solution_ = c.scanSolution;
        double angle = 99, xShift = 99, zShift = 99;
        EXPECT_FALSE(c.run(*manager, angle, xShift, zShift));
        EXPECT_EQ(angle, 99.0);
        EXPECT_EQ(xShift, 99.0);
        EXPECT_EQ(zShift, 99.0);
        // The angle was 7 and the z shift 3 before the call, so a zero shows that the calibration
        // was cleared even though it failed.
        EXPECT_EQ(manager->GetReconstruction()->angle_y_, 0.0);
        EXPECT_EQ(manager->GetReconstruction()->shift_z_, 0.0);
        EXPECT_EQ(manager->current_measuring_area_, area);
    }
    // Puts the usual step back for the checks below, whichever case ran last.
    manager->scan_solution_ = 0.05;

    ::testing::internal::CaptureStdout();
    double angle = 0, xShift = 0, zShift = 0;
    EXPECT_FALSE(manager->CalAutoStaticCalibration(cv::Mat(), angle, xShift, zShift));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "No Input Img!\n");

    // Without a reconstruction there is nothing to level.
    Manager idle(2048, 1536, 1);
    // This manager was constructed directly and never started, so it has no reconstruction. The
    // inputs are good ones, which leaves that as the only reason for false.
    EXPECT_FALSE(idle.CalAutoStaticCalibration(LineImage(flat), angle, xShift, zShift));
    EXPECT_FALSE(idle.CalAutoStaticCalibration(PlateFrames(0, 10), 2048, angle, xShift, zShift));
}

}  // namespace
}  // namespace Quorvane::scan
