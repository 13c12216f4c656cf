#pragma once

// A core module whose main loop has begun on the shipped data folder, with
// the managers the logic and reconstruction workers would have started,
// notifications captured instead of routed, and a play-back machine that
// talks to nobody.

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AssistantProject.h"
#include "Quorvane/recon/InteractiveStateManager.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/sdk_server/DataChannelMessage.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"
#include "common/runtime/FileSystem.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::testing {

// The play-back machine's outside world, kept in the process.
class QuietPlayBackEnvironment : public PlayBackEnvironment {
public:
    void ClearRecords() override {}
    std::uint32_t RecordCount() override { return DataRecordManager::Instance().GetCurrentRecordDataSize(); }
    void NotifyBatch(const std::string& name) override { batch_notices.push_back(name); }
    void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify>) override {}
    std::vector<std::string> batch_notices;
};

inline const SensorLayoutInfoType& StandaloneMainSensor() {
    static const SensorLayoutInfoType layout{true, "00000000", {"00000000", 0, 0, 0}, {}, {false, false}};
    return layout;
}

// A single sensor's profile goes through the merge once an area is in use.
inline void EnableMainMeasurementArea() {
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        settings.MainMeasurementArea = {true, {-50.0, 0.0, 50.0, 0.0, -50.0, 100.0, 50.0, 100.0}};
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
}

// One profile of the SDK data channel as a client decodes it: the frame's
// encoder value and the (x, z) of its valid points.
struct ClientProfile {
    std::int64_t encoder = 0;
    std::vector<std::pair<double, double>> points;
};

// The profiles of one data-channel message; none for another message type.
inline std::vector<ClientProfile> ReadClientProfiles(const std::string& message) {
    PacketReader reader(message);
    reader.String();  // version
    if (reader.String() != DataChannelMessage::kProfileTypeGuid) {
        return {};
    }
    reader.Unsigned(8);
    reader.Unsigned(8);
    const std::int64_t encoder = reader.I64();
    const bool top = reader.Bool();
    const bool bottom = reader.Bool();
    std::vector<ClientProfile> profiles;
    for (bool present : {top, bottom}) {
        if (!present) {
            continue;
        }
        const std::size_t count = reader.Unsigned(4);
        for (std::size_t p = 0; p < count; ++p) {
            reader.Bool();  // order
            const bool uniform = reader.Bool();
            const double xStep = reader.Double();
            const double zScale = reader.Double();
            const double xBegin = reader.Double();
            for (int skipped = 0; skipped < 3; ++skipped) {
                reader.Double();  // x end, z bottom, z top
            }
            const double xOffset = reader.Double();
            const double zOffset = reader.Double();
            const std::size_t n = reader.Unsigned(4);
            std::vector<std::int16_t> z(n), x;
            for (auto& code : z) {
                code = reader.I16();
            }
            if (!uniform) {
                x.resize(reader.Unsigned(4));
                for (auto& code : x) {
                    code = reader.I16();
                }
            }
            if (reader.Bool()) {
                reader.Raw(n);  // intensity
            }
            ClientProfile profile;
            profile.encoder = encoder;
            for (std::size_t i = 0; i < n; ++i) {
                const bool xValid = uniform || (i < x.size() && std::abs(x[i]) <= scan::CodeLimit16);
                if (std::abs(z[i]) > scan::CodeLimit16 || !xValid) {
                    continue;
                }
                const double px = uniform ? xBegin + static_cast<double>(i) * xStep : xOffset + x[i] * xStep;
                profile.points.emplace_back(px, zOffset + z[i] * zScale);
            }
            profiles.push_back(std::move(profile));
        }
    }
    return profiles;
}

class CoreModuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder.Path(),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder / "data/logs");
        // Each test starts from a new project.
        std::filesystem::remove(folder / "Data/Vek/Project.json");
        utility::filesystem::SetWorkingDirectory(folder.Path());
        APPSettingManager::StartUp();
        APPSettingManager::Instance().device_ser_num_ = "Q2205-tx48-arm_rebuild-SIM0001";
        // Port 0 leaves the SDK servers without a listening port in these tests.
        APPSettingManager::Instance().sdk_control_server_port_ = 0;
        TrackStatisManager::StartUp();
        InteractiveStateManager::StartUp();
        // A strategy for this head, whatever an earlier test left behind.
        if (SeriesStrategyManager::IsStartedUp()) {
            SeriesStrategyManager::ShutDown();
        }
        SeriesStrategyManager::StartUp();
        FrameMemoryManager::StartUp();
        event::EventManager::StartUp();
        BeforeMainLoop();
        CoreModule::StartUp(StandaloneMainSensor());
        Core().SetHubSink([this](std::uint32_t mask, std::shared_ptr<IStateNotify> notify) {
            notices.emplace_back(mask, notify ? notify->GetNotifyName() : std::string());
        });
        Core().BeginMainLoop();
        // The play-back machine of the loop, without the hub, keeping the
        // play data the loop's start left.
        const PlayData started = PlayBack().GetPlayData();
        RecordPlayBackStateManager::ShutDown();
        environment = std::make_shared<QuietPlayBackEnvironment>();
        RecordPlayBackStateManager::StartUp(std::shared_ptr<PlayBackEnvironment>(environment));
        PlayBack().GetPlayData() = started;
        EnableMerge();
    }
    void TearDown() override {
        if (CoreModule::IsStartedUp()) {
            Core().EndMainLoop();
            CoreModule::ShutDown();
        }
        // The loop leaves it up for the life of the process; the next test is a new start.
        if (AssistantProject::IsStartedUp()) {
            AssistantProject::ShutDown();
        }
        if (event::EventManager::IsStartedUp()) {
            event::EventManager::ShutDown();
        }
        FrameMemoryManager::ShutDown();
        SeriesStrategyManager::ShutDown();
        InteractiveStateManager::ShutDown();
        TrackStatisManager::ShutDown();
        APPSettingManager::ShutDown();
        utility::filesystem::SetWorkingDirectory("");
    }

    // The settings and the data folder are there; the core module is not.
    virtual void BeforeMainLoop() {}

    static CoreModule& Core() { return CoreModule::Instance(); }
    static setting::CoreSettingManager& Settings() { return setting::CoreSettingManager::Instance(); }
    static RecordPlayBackStateManager& PlayBack() { return RecordPlayBackStateManager::Instance(); }

    static void EnableMerge() { EnableMainMeasurementArea(); }

    // Live acquisition as the play request of a client switches it on.
    static void StartLive() { PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{6}); }

    // A uniformly sampled profile: x = 10 + 0.5 i, z = 2 + 0.01 code.
    static std::shared_ptr<scan::ProfileData> Profile(const std::vector<std::int16_t>& codes) {
        auto profile = std::make_shared<scan::ProfileData>();
        profile->uniform_sampling = true;
        profile->resolution = 0.5;
        profile->resolution_x = 0.01;
        profile->resolution_z = 0.01;
        profile->x_begin = 10.0;
        profile->x_end = 10.0 + 0.5 * (codes.empty() ? 0 : codes.size() - 1);
        profile->alignment_shift_z = 2.0;
        profile->profile_data_z = codes;
        return profile;
    }

    static MatchedProfileTypePtr Frame(std::uint64_t number,
                                       const std::vector<std::int16_t>& codes = {100, 200}) {
        auto frame = std::make_shared<MatchedProfileType>();
        frame->first = FrameKey{number, number * 10, static_cast<std::int64_t>(number)};
        frame->second["00000000"] = std::make_tuple(0u, 0u, Profile(codes));
        return frame;
    }

    static bool Enqueue(MatchedProfileTypePtr frame) {
        return FrameMemoryManager::Instance().sync_frame_queue_->try_enqueue(std::move(frame));
    }

    static std::size_t Queued() { return FrameMemoryManager::Instance().sync_frame_queue_->size_approx(); }

    TestFolder folder;
    std::shared_ptr<QuietPlayBackEnvironment> environment;
    std::vector<std::pair<std::uint32_t, std::string>> notices;
};

}  // namespace Quorvane::testing
