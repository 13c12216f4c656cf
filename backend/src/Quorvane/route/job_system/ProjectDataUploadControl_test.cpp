#include "Quorvane/route/job_system/ProjectDataUploadControl.h"

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/Base64.h"
#include "Quorvane/modules/ScanDataFileReader.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/job_system/ProjectDataUploadVekResultToFrontend.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kUploadReplyGuid = "353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49";

// The project on a fresh data folder whose settings name this sensor, the
// record buffer, and the upload's visitors walked through the core module.
class ProjectDataUploadControlTest : public ::testing::Test {
protected:
    ProjectDataUploadControlTest() : layout_(testing::SensorLayout(true, "MAIN-ID", {})) {
        {
            auto& settings = APPSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.sensor_layout_.main_sensor_id = "MAIN-ID";
        }
        job::testing::PutFile(project_.Data().Vek("Settings.json"), "{\"id\":\"MAIN-ID\"}");
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        DataRecordManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
        driver_.Handle<ProjectDataUploadControlVekVisitor>(
            [this](ProjectDataUploadControlVekVisitor& visitor) {
                confirmations_ += testing::WalkVisitor(visitor, EModuleTyp_Core).size();
            });
        driver_.Handle<ProjectDataUploadVekResultToFrontend>(
            [](ProjectDataUploadVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
    }
    ~ProjectDataUploadControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        DataRecordManager::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    static void SetScanMode(std::int32_t mode) {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.ScanModel = mode;
    }
    static void RecordCloud(std::uint64_t number) {
        auto frame = std::make_shared<FrameMemoryManager::PointCloudFrame>();
        std::get<4>(*frame) = FrameKey{number, 0, 0};
        auto cloud = std::make_shared<scan::ScanProPointCloud>();
        std::get<2>(*frame)["MAIN-ID"] = std::make_tuple(0u, 0u, cloud);
        DataRecordManager::Instance().RecordPointCloud(frame);
    }
    Json::Value Upload(const std::string& commandGuid, const std::string& runTimeGuid) {
        const std::size_t before = driver_.Replies().size();
        driver_.Request(utility::JsonToStdString(
            testing::DesktopRequest(commandGuid, 51, "ProjectDataUploadCmd", runTimeGuid)));
        EXPECT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() > before; }));
        return driver_.Replies().empty() ? Json::Value() : driver_.Replies().back();
    }
    static ScanDataFileReader::Result ReadScanData(const Json::Value& reply,
                                                   std::vector<std::string>* cloudSources = nullptr) {
        std::string bytes;
        EXPECT_TRUE(utility::Base64Decode(reply["scan_data_src_str"].asString(), bytes));
        return ScanDataFileReader::Read(bytes, nullptr,
                                        [&](std::shared_ptr<FrameMemoryManager::PointCloudFrame> f) {
                                            for (const auto& [source, entry] : std::get<2>(*f)) {
                                                if (cloudSources != nullptr) {
                                                    cloudSources->push_back(source);
                                                }
                                            }
                                        });
    }

    testing::ManualControlClock clock_;
    job::testing::ProjectScope project_;
    SensorLayoutInfoType layout_;
    testing::RouteTestHub hub_;
    FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
    std::size_t confirmations_ = 0;
};

// The reply carries the upload command's GUID and the request's run-time
// GUID, after the core module confirmed the request.
TEST_F(ProjectDataUploadControlTest, TheRequestIsAnsweredWithFilesAndTheStreamHeader) {
    SetScanMode(1);
    for (const char* request : {"REQ-1", "REQ-2"}) {
        const Json::Value reply = Upload(kUploadReplyGuid, request);
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kUploadReplyGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), request);
        EXPECT_EQ(reply["group"].asInt(), 51);
        EXPECT_EQ(reply["name"].asString(), "ProjectDataUploadCmd");
        // Nothing recorded and no frame processed: the header alone.
        EXPECT_EQ(reply["scan_data_src_str"].asString(), utility::Base64Encode(std::string("\x01\x00", 2)));
        EXPECT_NE(reply["all_data_file_info"].asString().find("Settings.json"), std::string::npos);
    }
    EXPECT_EQ(confirmations_, 2u);
}

// The stream's sources and the data files carry the same export id, drawn
// anew for the next upload.
TEST_F(ProjectDataUploadControlTest, FilesAndFramesShareTheExportIdsOfOneUpload) {
    SetScanMode(2);
    RecordCloud(1);
    RecordCloud(2);
    std::vector<std::string> exportIds;
    for (const char* request : {"REQ-A", "REQ-B"}) {
        const Json::Value reply = Upload(kUploadReplyGuid, request);
        ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
        std::vector<std::string> sources;
        const auto read = ReadScanData(reply, &sources);
        EXPECT_EQ(read.record_kind, 2);
        EXPECT_EQ(read.frames_read, 2u);
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(sources[0], sources[1]);
        EXPECT_NE(sources[0], "MAIN-ID");
        EXPECT_NE(reply["all_data_file_info"].asString().find(sources[0]), std::string::npos);
        EXPECT_EQ(reply["all_data_file_info"].asString().find("MAIN-ID"), std::string::npos);
        exportIds.push_back(sources[0]);
    }
    EXPECT_NE(exportIds[0], exportIds[1]);
}

// A link in the data folder to a file outside it is left out of the files.
TEST_F(ProjectDataUploadControlTest, OnlyFilesInsideTheDataFolderTravel) {
    SetScanMode(1);
    const std::string secret = project_.Data().Root() + "/secret.txt";
    job::testing::PutFile(secret, "OUTSIDE-TEXT");
    std::filesystem::create_symlink(secret, project_.Data().Vek("linked.txt"));
    std::filesystem::create_symlink(project_.Data().Vek("Settings.json"), project_.Data().Vek("inner.json"));
    const Json::Value reply = Upload(kUploadReplyGuid, "REQ-LINK");
    ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
    Json::Value files;
    ASSERT_TRUE(utility::ParseJsonText(reply["all_data_file_info"].asString(), files));
    EXPECT_FALSE(files.isMember("Vek/linked.txt"));
    EXPECT_TRUE(files.isMember("Vek/inner.json"));
    EXPECT_TRUE(files.isMember("Vek/Settings.json"));
    EXPECT_EQ(reply["all_data_file_info"].asString().find("OUTSIDE-TEXT"), std::string::npos);
}

// Other scan modes send no stream; a confirmation that never comes ends the
// request with an error answer.
TEST_F(ProjectDataUploadControlTest, NoStreamOutsideProfileAndCloudModesAndSilenceEndsInAnError) {
    SetScanMode(0);
    const Json::Value reply = Upload(kUploadReplyGuid, "REQ-IMAGE");
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["scan_data_src_str"].asString(), "");

    bool held = false;
    driver_.Handle<ProjectDataUploadControlVekVisitor>(
        [&](ProjectDataUploadControlVekVisitor&) { held = true; });
    driver_.Request(utility::JsonToStdString(
        testing::DesktopRequest(kUploadReplyGuid, 51, "ProjectDataUploadCmd", "REQ-SILENT")));
    ASSERT_TRUE(driver_.RunUntil([&] { return held; }));
    driver_.Settle();
    EXPECT_EQ(driver_.Replies().size(), 1u);
    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() == 2; }));
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    EXPECT_EQ(driver_.Replies().back()["run_time_guid"].asString(), "REQ-SILENT");
}

}  // namespace
}  // namespace Quorvane::route
