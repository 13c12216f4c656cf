/*
 * Checks the pre-process manager with profiles and clouds small enough to work out by hand. A test
 * changes the settings under their lock, announces the change through UpdateSettings with the
 * setting's identifier, then passes a frame or cloud through Vek. Both managers are reached
 * through shared instances, so the fixture starts them before each test and shuts them down in
 * reverse order. Pointer equality shows that a frame was handed through, while a new pointer or
 * changed heights show that a step ran.
 */
#include "Quorvane/recon/ProfilePreProcessManager.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Quorvane::scan {
namespace {

using setting::CoreSettingManager;

// Column numbers serve as x values, so neighbouring points lie 1.0 apart, the same as the spacing
// the fixture sets. EncodeData16 comes last because the x and z values must be in place before
// they are encoded.
std::shared_ptr<ProfileData> Uniform(std::vector<double> heights) {
    auto profile = std::make_shared<ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution = 1.0;
    profile->resolution_z = 0.001;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        profile->profile_data_x32.push_back(static_cast<double>(i));
    }
    profile->profile_data_z32 = std::move(heights);
    profile->EncodeData16();
    return profile;
}

// The settings are filled in before the profile manager starts, so its start-up already meets
// uniform sampling and a sensor entry. A test that needs other values has to announce them
// afterwards.
class ProfilePreProcessManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSettingManager::StartUp();
        auto& s = Settings();
        s.SampleMethod = 1;
        s.PointSpacingTable["SENSOR"].spacing = 1.0;
        s.ExposureSettingTable["SENSOR"].intensitySelection = {true, 3};
        ProfilePreProcessManager::StartUp();
    }
    void TearDown() override {
        ProfilePreProcessManager::ShutDown();
        CoreSettingManager::ShutDown();
    }
    static CoreSettingManager& Settings() { return CoreSettingManager::Instance(); }
    static ProfilePreProcessManager& Manager() { return ProfilePreProcessManager::Instance(); }
    static void SetMean(bool on, double window) {
        {
            // The inner block ends the lock before UpdateSettings is called, so the announcement
            // runs without this thread holding it. The other tests keep the same order.
            const auto lock = Settings().Lock();
            Settings().FilterMeanX_.Enabled = on;
            Settings().FilterMeanX_.Value = window;
        }
        Settings().UpdateSettings(ScanCommonGuid::FilterSmoothingXGuid_);
    }
};

TEST_F(ProfilePreProcessManagerTest, FiltersTheFirstProfileOfEachPresentGroup) {
    // SetUp stored {true, 3} before the manager started. Finding {false, 0} here, with no
    // announcement made by the test, shows that start-up alone rewrites the entry.
    EXPECT_EQ(Settings().ExposureSettingTable["SENSOR"].intensitySelection, (std::pair<bool, std::int32_t>{false, 0}));
    const auto input = Uniform({1, 5, 3});
    // The output starts with both groups filled, so the checks below can tell a cleared group from
    // one that was never touched.
    ProfilePreProcessManager::ProfileFrame out{{true, {input}}, {true, {input}}};
    ProfilePreProcessManager::ProfileFrame in{{true, {input, Uniform({9})}}, {false, {}}};
    EXPECT_FALSE(Manager().HasValidFilterSetting(*input));
    ASSERT_TRUE(Manager().Vek(in, out));
    EXPECT_EQ(std::get<1>(std::get<0>(out)).front(), input);  // nothing enabled: handed through

    SetMean(true, 2.0);  // three points
    EXPECT_TRUE(Manager().HasValidFilterSetting(*input));
    ASSERT_TRUE(Manager().Vek(in, out));
    const auto& top = std::get<0>(out);
    ASSERT_TRUE(std::get<0>(top));
    ASSERT_EQ(std::get<1>(top).size(), 1u);
    // A window of 2.0 at spacing 1.0 reaches one neighbour on each side, and the ends average only
    // what exists: (1+5)/2 = 3, (1+5+3)/3 = 3, (5+3)/2 = 4.
    EXPECT_EQ(std::get<1>(top).front()->profile_data_z32, (std::vector<double>{3, 3, 4}));
    EXPECT_EQ(input->profile_data_z32, (std::vector<double>{1, 5, 3}));  // the input stays
    EXPECT_FALSE(std::get<0>(std::get<1>(out)));                          // absent: cleared
    EXPECT_TRUE(std::get<1>(std::get<1>(out)).empty());

    // One group without uniform sampling keeps the whole frame from being filtered: the first
    // group is uniform and the mean is still on, yet its profile comes back as the same object.
    auto columns = Uniform({1, 5, 3});
    columns->uniform_sampling = false;
    ProfilePreProcessManager::ProfileFrame mixed{{true, {input}}, {true, {columns}}};
    ASSERT_TRUE(Manager().Vek(mixed, out));
    EXPECT_EQ(std::get<1>(std::get<0>(out)).front(), input);
}

TEST_F(ProfilePreProcessManagerTest, UniformSpacingOffSwitchesTheFiltersOff) {
    SetMean(true, 2.0);
    {
        const auto lock = Settings().Lock();
        Settings().SampleMethod = 0;
    }
    Settings().UpdateSettings(ScanCommonGuid::ScanUniformSpacingGuid_);
    // The manager writes back into the settings: the user's switch is turned off along with the
    // Active flag, so the filter does not return by itself when uniform spacing does.
    EXPECT_FALSE(Settings().FilterMeanX_.Enabled);
    EXPECT_FALSE(Settings().FilterMeanX_.Active);
    EXPECT_FALSE(Settings().PointSpacingTable["SENSOR"].enabled);
    EXPECT_FALSE(Manager().HasValidFilterSetting(*Uniform({1})));
}

TEST_F(ProfilePreProcessManagerTest, SettingsChangedOnAnotherThreadAreSwappedWhole) {
    std::atomic<bool> stop{false};
    std::thread settingsThread([&] {
        for (int i = 0; !stop; ++i) {
            SetMean(i % 2 == 0, 2.0);
        }
    });
    const auto input = Uniform({1, 5, 3, 7, 2, 8});
    for (int i = 0; i < 2000; ++i) {
        ProfilePreProcessManager::ProfileFrame out;
        Manager().Vek(ProfilePreProcessManager::ProfileFrame{{true, {input}}, {false, {}}}, out);
        // With the filter on, the first height is (1+5)/2 = 3; with it off, it stays 1. Either
        // outcome is right for a given pass, because the other thread switches at its own pace.
        const auto& heights = std::get<1>(std::get<0>(out)).front()->profile_data_z32;
        // Either unfiltered or filtered with three points, never anything between.
        EXPECT_TRUE(heights == input->profile_data_z32 || heights[0] == 3.0) << i;
    }
    // The loop uses EXPECT, which does not leave the test on failure, so this point is reached and
    // the thread is joined before its captured flag goes out of scope.
    stop = true;
    settingsThread.join();
}

TEST_F(ProfilePreProcessManagerTest, CopiesAreaAndRange) {
    {
        const auto lock = Settings().Lock();
        // The eight numbers are four corners as x, y pairs. Their bounds are x from -10 to 10 and
        // y from 1 to 8, which is what the data dimension must hold as two x limits followed by
        // two y limits.
        Settings().MainMeasurementArea = {true, {-10, 1, 10, 2, -9, 7, 9, 8}};
        Settings().PointCloudMeasureArea = {1, 2, 3, 4, 5, 6};
    }
    Settings().UpdateSettings(ScanCommonGuid::MainMeasurementAreaGuid_);
    Settings().UpdateSettings(ScanCommonGuid::PointCloudMeasureRange_);
    const auto& dimension = Settings().GetDataDimension();
    EXPECT_EQ((std::array<double, 4>{dimension[0], dimension[1], dimension[2], dimension[3]}),
              (std::array<double, 4>{-10, 10, 1, 8}));
    // The second and third pairs trade places on the way: {1,2, 3,4, 5,6} is read back as {1,2,
    // 5,6, 3,4}.
    EXPECT_EQ(Manager().GetCurrentPointCloudRange(), (std::array<double, 6>{1, 2, 5, 6, 3, 4}));
}

// Builds a 12 by 6 grid in which 32000 marks an empty cell and a block of 10 by 4 cells has code
// 100. A rim one cell wide stays empty, except for the stray cell, which touches the block only at
// a corner.
std::shared_ptr<ScanPointCloudMesh> Part() {
    auto mesh = std::make_shared<ScanPointCloudMesh>();
    mesh->width_ = 12, mesh->height_ = 6;
    mesh->x_pitch_ = mesh->y_pitch_ = 1.0;
    mesh->heights16_.assign(72, 32000);
    for (int r = 1; r < 5; ++r) {
        for (int c = 1; c < 11; ++c) {
            mesh->heights16_[r * 12 + c] = 100;
        }
    }
    mesh->heights16_[0] = 100;  // a stray cell
    return mesh;
}

TEST_F(ProfilePreProcessManagerTest, CloudStepsMakeANewCloudWithANewIdentifier) {
    const auto cloud = Part();
    std::string outId;
    std::shared_ptr<ScanPointCloudMesh> out;
    // With no cloud step switched on, the cloud counts as processed but unchanged, and both the
    // object and its identifier are passed on as they came.
    EXPECT_EQ(Manager().Vek("ID", cloud, outId, out), (std::pair<bool, bool>{true, false}));
    EXPECT_EQ(out, cloud);
    EXPECT_EQ(outId, "ID");

    {
        const auto lock = Settings().Lock();
        std::get<0>(Settings().PartDetection) = true;
        std::get<10>(Settings().PartDetection) = {true, false, 2.0f, 0.0f};
    }
    Settings().UpdateSettings(ScanCommonGuid::PartDetectionGuid_);
    EXPECT_EQ(Manager().Vek("ID", cloud, outId, out), (std::pair<bool, bool>{true, true}));
    EXPECT_NE(out, cloud);
    EXPECT_NE(outId, "ID");
    EXPECT_EQ(out->heights16_[0], 32000);
    EXPECT_EQ(cloud->heights16_[0], 100);

    // Both output slots are filled beforehand. A missing first cloud must empty its slot while the
    // second is still worked on, and a pair with no cloud at all reports that nothing was
    // processed.
    ProfilePreProcessManager::MeshPair pairOut{cloud, cloud};
    EXPECT_EQ(Manager().Vek("ID", ProfilePreProcessManager::MeshPair{nullptr, cloud}, outId, pairOut),
              (std::pair<bool, bool>{true, true}));
    EXPECT_FALSE(pairOut.first);
    EXPECT_EQ(Manager().Vek("ID", ProfilePreProcessManager::MeshPair{}, outId, pairOut),
              (std::pair<bool, bool>{false, false}));
}

TEST_F(ProfilePreProcessManagerTest, GapFillFillsTheCloudAndRebuildsItsHeights) {
    auto cloud = Part();
    cloud->z_pitch_ = 0.01;
    cloud->heights16_[2 * 12 + 5] = 32000;  // a one-cell gap inside the part
    cloud->heights16_[2 * 12 + 6] = 32000;
    cloud->TransToPoints32();
    {
        const auto lock = Settings().Lock();
        Settings().FilterGapFillingX_.Enabled = true;
        Settings().FilterGapFillingX_.Value = 3.0;  // three points of 1 mm
    }
    Settings().UpdateSettings(ScanCommonGuid::FilterGapFillingXGuid_);
    EXPECT_TRUE(Manager().HasValidPointCloudFilterSetting());
    std::string outId;
    std::shared_ptr<ScanPointCloudMesh> out;
    EXPECT_EQ(Manager().Vek("ID", cloud, outId, out), (std::pair<bool, bool>{true, true}));
    ASSERT_TRUE(out);
    EXPECT_NE(out, cloud);
    EXPECT_NE(outId, "ID");
    EXPECT_EQ(out->heights16_[2 * 12 + 5], 100);
    EXPECT_EQ(out->heights16_[2 * 12 + 6], 100);
    ASSERT_EQ(out->heights_.size(), 72u);
    // Code 100 times the z pitch of 0.01 gives 1.0, so the float height has to come from the
    // filled code and not from the empty cell it replaced.
    EXPECT_FLOAT_EQ(out->heights_[2 * 12 + 5], 1.0F) << "the float heights follow the filtered codes";
    EXPECT_EQ(out->heights16_[11], 32000) << "a line's end is never filled";
    EXPECT_EQ(cloud->heights16_[2 * 12 + 5], 32000) << "the input stays";
}

TEST_F(ProfilePreProcessManagerTest, PartMatchingFillsTheModelResult) {
    PointCloudModelResult result;
    int updates = 0;
    // The lookup captures the local result and counter by reference, so both must outlive the Vek
    // call below, which writes to them.
    Manager().SetPartMatchingLookup([&]() -> std::optional<ProfilePreProcessManager::PartMatchingTarget> {
        return ProfilePreProcessManager::PartMatchingTarget{&result, [&] { ++updates; }, [&] { ++updates; }};
    });
    {
        const auto lock = Settings().Lock();
        Settings().PartMatching.enabled = true;
        Settings().PartMatching.boundingBox.shortMax = 5.0f;
    }
    Settings().UpdateSettings(ScanCommonGuid::PartMatchingSettingGuid_);
    auto cloud = Part();
    // The stray cell is emptied because it would stretch the box measured around the part.
    cloud->heights16_[0] = 32000;
    cloud->connected_part_ = true;
    std::string outId;
    std::shared_ptr<ScanPointCloudMesh> out;
    EXPECT_EQ(Manager().Vek("ID", cloud, outId, out), (std::pair<bool, bool>{true, true}));
    // Each of the two update operations adds one, so 2 is the count when both have run.
    EXPECT_EQ(updates, 2);
    // Sides are measured between cell centres: 10 columns at pitch 1.0 span 9 and 4 rows span 3.
    // The short side is therefore within its maximum of 5.
    EXPECT_NEAR(result.longSide, 9.0, 1e-3);
    EXPECT_NEAR(result.shortSide, 3.0, 1e-3);
    EXPECT_TRUE(result.shortSideInRange);
    EXPECT_TRUE(result.longSideInRange);
}

}  // namespace
}  // namespace Quorvane::scan
