#include "Quorvane/recon/ReConstructionLightLineManager.h"

#include "Quorvane/recon/ProfileData.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace Quorvane::scan {
namespace {

using Manager = ReConstructionLightLineManager;

// The manager started on a parameter file, shut down with the test.
class StartedManager {
public:
    explicit StartedManager(const std::string& exparam, std::int32_t method = 1, bool write = true)
        : folder_(exparam, write) {
        Manager::StartUp(2064u, 1544u, method);
    }
    ~StartedManager() {
        if (Manager::IsStartedUp()) {
            Manager::ShutDown();
        }
    }
    Manager& operator*() { return Manager::Instance(); }
    Manager* operator->() { return &Manager::Instance(); }

private:
    testing::ExparamFolder folder_;
};

std::string StartUpError(const std::string& exparam, bool write = true) {
    try {
        StartedManager manager(exparam, 1, write);
    } catch (const std::runtime_error& error) {
        // The template marked the module started before OnStartUp raised.
        if (Manager::IsStartedUp()) {
            Manager::ShutDown();
        }
        return error.what();
    }
    return "";
}

TEST(ReConstructionLightLineManager, MissingOrMalformedParameterFileStopsTheStart) {
    EXPECT_NE(StartUpError("", false).find("exparam.txt cannot be read"), std::string::npos);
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
    std::string line1 = text.substr(0, firstEnd);
    line1 = line1.substr(0, line1.rfind(' '));
    const std::size_t secondEnd = text.find('\n', firstEnd + 1);
    std::string line2 = text.substr(firstEnd + 1, secondEnd - firstEnd - 1);
    line2 = line2.substr(0, line2.rfind(' '));
    StartedManager manager(line1 + "\n" + line2 + " junk 7\n" + text.substr(secondEnd + 1));
    EXPECT_EQ(manager->GetCameraParams()[9], 0.0);
    EXPECT_NE(manager->GetReconstruction(), nullptr);
}

TEST(ReConstructionLightLineManager, FixedPointCameraValuesClampOnBothSides) {
    // A focal length of 100 px: entries of 0.01 x 2^32 and -10.24 x 2^21.
    StartedManager manager("0 -110 95 -150 0 0\n100 0 0 0 100 0 1024 768 0.5 -2\n-40 -10 40 -10 -40 90 40 90\n");
    const auto& fixed = manager->GetCameraFixedPoint();
    EXPECT_EQ(fixed[0], 8388608);
    EXPECT_EQ(fixed[2], -4194304);
    EXPECT_EQ(fixed[5], -4194304);
    EXPECT_EQ(fixed[10], 131072);  // k1 0.5 x 2^18
    EXPECT_EQ(fixed[11], -262144);
}

TEST(ReConstructionLightLineManager, SettingsAndAlignmentOrder) {
    StartedManager manager(testing::DefaultHeadGeometry().ExparamText());
    manager->SetAdvanceMaterialSetting(0, 12, 100, 8);
    EXPECT_EQ(manager->GetAdvanceMaterialSetting(), std::make_tuple(12, 100, 0));
    manager->SetAdvanceMaterialSetting(1, 12, 100, 8);
    EXPECT_EQ(std::get<2>(manager->GetAdvanceMaterialSetting()), 8);

    ASSERT_TRUE(manager->SetAlignmentParms({1, 2, 3, 4, 5, 6}));
    const ReconstructionImgLightLine& r = *manager->GetReconstruction();
    EXPECT_EQ(r.angle_x_, 4);
    EXPECT_EQ(r.angle_y_, 5);
    EXPECT_EQ(r.angle_z_, 6);
    EXPECT_EQ(r.shift_x_, 1);
    EXPECT_EQ(r.shift_z_, 3);
    ASSERT_TRUE(manager->ClearAlignmentParams());
    EXPECT_EQ(r.angle_y_, 0);
    EXPECT_EQ(manager->GetAlignmentParams()[4], 5);
    ASSERT_TRUE(manager->RefreshAlignmentParams());
    EXPECT_EQ(r.angle_y_, 5);
}

TEST(ReConstructionLightLineManager, ImageRoiIsMirroredAgainstTheSensor) {
    StartedManager manager(testing::DefaultHeadGeometry().ExparamText());
    ReconstructionImgLightLine& r = *manager->GetReconstruction();
    r.roi_left_ = 10, r.roi_width_ = 1000, r.roi_top_ = 4, r.roi_height_ = 800;
    EXPECT_DOUBLE_EQ(std::get<0>(manager->GetImageROIValues(true, false).second), 1054.0);
    r.roi_left_ = 4;
    EXPECT_DOUBLE_EQ(std::get<0>(manager->GetImageROIValues(false, false).second), 4.0);
}

// Camera-processor line centres of a flat surface come back at its height.
TEST(ReConstructionLightLineManager, LineCentresOfAFlatSurfaceGiveItsHeight) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    StartedManager manager(geometry.ExparamText());
    manager->current_image_width_ = 2048;
    const auto points = testing::LinePoints(geometry, [](double) { return 10.0; }, 2048);
    ASSERT_GT(points.size(), 1200u);
    auto profile = std::make_shared<ProfileData>();
    ASSERT_EQ(manager->Vek(points, profile), 1);
    ASSERT_TRUE(profile->uniform_sampling);
    // 80 mm in steps of whole X codes (38 codes of 1/750 mm).
    ASSERT_EQ(profile->profile_data_z32.size(), 1579u);
    std::size_t valid = 0;
    for (std::size_t i = 0; i < profile->profile_data_z32.size(); ++i) {
        const double z = profile->profile_data_z32[i];
        if (z < 1e9) {
            ++valid;
            EXPECT_NEAR(z, 10.0, 0.02) << i;
        }
    }
    EXPECT_GT(valid, 1500u);
    ASSERT_TRUE(profile->EncodeData16());
    ASSERT_TRUE(profile->DecodeData32());
}

}  // namespace
}  // namespace Quorvane::scan
