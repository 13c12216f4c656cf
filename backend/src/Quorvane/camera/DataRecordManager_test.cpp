#include "Quorvane/camera/DataRecordManager.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

namespace Quorvane {
namespace {

using setting::CoreSettingManager;

class DataRecordManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSettingManager::StartUp();
        SetScanMode(1);
        DataRecordManager::StartUp();
    }
    void TearDown() override {
        DataRecordManager::ShutDown();
        CoreSettingManager::ShutDown();
    }
    static void SetScanMode(std::int32_t mode) {
        auto& settings = CoreSettingManager::Instance();
        {
            const auto lock = settings.Lock();
            settings.ScanModel = mode;
        }
        settings.UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    }
    static DataRecordManager& Records() { return DataRecordManager::Instance(); }
    static MatchedProfileTypePtr Frame(std::uint64_t number) {
        return std::make_shared<MatchedProfileType>(FrameKey{number, number, 0}, MatchedProfileType::second_type{});
    }
};

TEST_F(DataRecordManagerTest, RingsKeepTheNewestRecords) {
    for (std::uint64_t i = 0; i < 129; ++i) {
        Records().RecordImage(i, std::make_shared<cv::Mat>(1, 1, CV_8UC1), nullptr);
    }
    for (std::uint64_t i = 0; i < 2050; ++i) {
        Records().RecordProfile(Frame(i));
    }
    for (std::uint64_t i = 0; i < 3; ++i) {
        auto cloud = std::make_shared<FrameMemoryManager::PointCloudFrame>();
        std::get<4>(*cloud) = FrameKey{i, 0, 0};
        Records().RecordPointCloud(cloud);
    }
    EXPECT_EQ(std::get<0>(Records().GetImage(0)), 1u);
    EXPECT_EQ(std::get<0>(Records().GetImage(127)), 128u);
    EXPECT_EQ(std::get<0>(Records().GetProfile(0)->first), 2u);
    EXPECT_EQ(Records().GetCurrentRecordDataSize(), 2048u);
    EXPECT_TRUE(Records().IsRecordBufferFull());
    EXPECT_EQ(std::get<0>(std::get<4>(*Records().GetPointCloud(0))), 1u);
    EXPECT_EQ(std::get<0>(std::get<4>(*Records().GetPointCloud(1))), 2u);
    // An index beyond the records gives nothing.
    EXPECT_FALSE(Records().GetProfile(2048));
    EXPECT_FALSE(Records().GetPointCloud(2));
    EXPECT_FALSE(std::get<1>(Records().GetImage(128)));
}

TEST_F(DataRecordManagerTest, CountFollowsTheScanMode) {
    Records().RecordProfile(Frame(1));
    Records().RecordProfile(Frame(2));
    Records().SynacDataToCurrentJob();
    EXPECT_EQ(CoreSettingManager::Instance().PlayState.record_count, 2);

    SetScanMode(0);
    EXPECT_EQ(Records().GetRecordKind(), DataRecordManager::kImages);
    EXPECT_EQ(Records().GetCurrentRecordDataSize(), 0u);  // profiles kept but not counted
    EXPECT_FALSE(CoreSettingManager::Instance().FilterMedianX_.Active);
    SetScanMode(1);
    EXPECT_EQ(Records().GetCurrentRecordDataSize(), 2u);
    EXPECT_TRUE(CoreSettingManager::Instance().FilterMedianX_.Active);
}

TEST_F(DataRecordManagerTest, ClearingReleasesEveryRecord) {
    auto frame = Frame(5);
    std::weak_ptr<MatchedProfileType> watch = frame;
    Records().RecordProfile(std::move(frame));
    Records().ClearRecordData();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Records().GetCurrentRecordDataSize(), 0u);
}

TEST_F(DataRecordManagerTest, ScanModeReactionSetsTheProfileSettings) {
    auto& settings = CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        settings.PointSpacingTable["A"].enabled = true;
        settings.ActiveAreaTable["A"].flags = {true, true};
        settings.AdvanceMaterialSettingTable["A"].spotSelection = 4;
        settings.AdvanceMaterialSettingTable["B"].spotSelection = 2;
        settings.SampleMethod = 0;
    }
    SetScanMode(0);
    EXPECT_FALSE(settings.FilterGapFillingX_.Active);
    EXPECT_FALSE(settings.FilterMeanX_.Active);
    EXPECT_FALSE(settings.FilterDecimationX_.Active);
    EXPECT_FALSE(settings.PointSpacingTable["A"].enabled);
    EXPECT_TRUE(settings.ActiveAreaTable["A"].flags.first);  // the validity stays
    EXPECT_FALSE(settings.ActiveAreaTable["A"].flags.second);
    EXPECT_FALSE(settings.Alignment.available);
    EXPECT_EQ(settings.AdvanceMaterialSettingTable["A"].spotSelection, 4);  // image mode leaves it

    SetScanMode(2);
    EXPECT_EQ(Records().GetRecordKind(), DataRecordManager::kPointClouds);
    EXPECT_TRUE(settings.FilterGapFillingX_.Active);
    EXPECT_TRUE(settings.FilterMeanX_.Active);
    EXPECT_TRUE(settings.FilterDecimationX_.Active);
    EXPECT_FALSE(settings.PointSpacingTable["A"].enabled);  // sampling method 0
    EXPECT_TRUE(settings.ActiveAreaTable["A"].flags.second);
    EXPECT_TRUE(settings.Alignment.available);
    EXPECT_EQ(settings.AdvanceMaterialSettingTable["A"].spotSelection, 0);
    EXPECT_EQ(settings.AdvanceMaterialSettingTable["B"].spotSelection, 2);

    // An unknown mode keeps the kind and sets the flags as a profile mode does.
    {
        const auto lock = settings.Lock();
        settings.SampleMethod = 1;
    }
    SetScanMode(0);
    SetScanMode(5);
    EXPECT_EQ(Records().GetRecordKind(), DataRecordManager::kImages);
    EXPECT_TRUE(settings.FilterMedianX_.Active);
    EXPECT_TRUE(settings.PointSpacingTable["A"].enabled);
    EXPECT_TRUE(settings.Alignment.available);
}

TEST(DataRecordManagerKinds, NoKindCountsNothingAndIsFull) {
    CoreSettingManager::StartUp();
    CoreSettingManager::Instance().ScanModel = 7;  // no known mode: no kind yet
    DataRecordManager::StartUp();
    EXPECT_EQ(DataRecordManager::Instance().GetRecordKind(), DataRecordManager::kNone);
    EXPECT_TRUE(DataRecordManager::Instance().IsRecordBufferFull());
    EXPECT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(), 0u);
    DataRecordManager::ShutDown();
    CoreSettingManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
