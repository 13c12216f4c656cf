#include "Quorvane/recon/ImgLightLineParseThread.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/recon/SampledImgLightLineParseThread.h"
#include "common/series/SeriesModelTable.h"
#include "common/testing/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace Quorvane {
namespace {

using testing::AppendRecord;
using testing::CameraModules;

// Generous: the worker threads may wait long for a core on a busy host.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

std::vector<char> Records(std::uint64_t first, std::uint64_t count, const std::vector<std::uint64_t>& words,
                          unsigned pointBytes) {
    std::vector<char> bytes;
    for (std::uint64_t frame = first; frame < first + count; ++frame) {
        AppendRecord(bytes, frame, frame, 0, words, pointBytes);
    }
    return bytes;
}

// Both workers exist and run, as the reconstruction module keeps them in
// profile scan mode; destroyed again at the end.
class BothWorkers {
public:
    explicit BothWorkers(bool fpgaSampling) {
        ImgLightLineParseThread::CreateIns();
        SampledImgLightLineParseThread::CreateIns();
        image().fpga_sampling_ = fpgaSampling;
        sampled().fpga_sampling_ = fpgaSampling;
        image().StartUp();
        sampled().StartUp();
    }
    ~BothWorkers() {
        ImgLightLineParseThread::DestroyIns();
        SampledImgLightLineParseThread::DestroyIns();
    }
    ImgLightLineParseThread& image() { return *ImgLightLineParseThread::GetIns(); }
    SampledImgLightLineParseThread& sampled() { return *SampledImgLightLineParseThread::GetIns(); }
};

TEST(ImgLightLineParseThread, CallbackBuffersBecomePacketsOnTheWorker) {
    CameraModules modules("Q2205-tx48-arm_rebuild");
    FrameMemoryManager& memory = modules.Memory();
    {
        BothWorkers workers(false);
        const std::vector<char> bytes = Records(1, 4, {64, 128}, 2);
        ProfileCaptureCallback(4, static_cast<std::uint32_t>(bytes.size()), const_cast<char*>(bytes.data()));
        std::vector<std::uint64_t> frames;
        ASSERT_TRUE(WaitFor([&] {
            std::shared_ptr<scan::ImgParsedLightLinePacket> packet;
            while (memory.parsed_light_line_queue_->try_dequeue(packet)) {
                frames.push_back(std::get<0>(packet->second.second.at(0)));
            }
            return frames.size() == 4;
        }));
        EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3, 4}));
        EXPECT_EQ(modules.Statistics().profile_reconstruction_trigger_drop.load(), 0u);

        // Pausing: both workers acknowledge within a pass.
        workers.image().capture_ = false;
        workers.sampled().capture_ = false;
        EXPECT_TRUE(WaitFor([&] {
            return workers.image().paused_acknowledged_.load() &&
                   workers.sampled().paused_acknowledged_.load();
        }));
    }
    // Stopped workers take no deliveries: the buffer is counted as dropped.
    const std::vector<char> bytes = Records(5, 2, {64}, 2);
    ProfileCaptureCallback(2, static_cast<std::uint32_t>(bytes.size()), const_cast<char*>(bytes.data()));
    EXPECT_EQ(modules.Statistics().profile_reconstruction_trigger_drop.load(), 2u);
    EXPECT_EQ(memory.unparsed_light_line_queue_->size_approx(), 0u);
}

TEST(ImgLightLineParseThread, FpgaSamplingHandsTheBuffersToTheSampledWorker) {
    CameraModules modules("Q2410");
    FrameMemoryManager& memory = modules.Memory();
    BothWorkers workers(true);
    const std::vector<char> bytes = Records(1, 3, {5u | 100u << 8, 6u | 101u << 8}, 4);
    ProfileCaptureCallback(3, static_cast<std::uint32_t>(bytes.size()), const_cast<char*>(bytes.data()));
    std::size_t packets = 0;
    ASSERT_TRUE(WaitFor([&] {
        std::shared_ptr<scan::SampledProfilePacket> packet;
        while (memory.sampled_profile_queue_->try_dequeue(packet)) {
            EXPECT_EQ(std::get<3>(packet->second.second.at(0)).z_codes,
                      (std::vector<std::int16_t>{100, 101}));
            ++packets;
        }
        return packets == 3;
    }));
    std::shared_ptr<scan::FpgaParsedLightLinePacket> other;
    EXPECT_FALSE(memory.recon_parsed_light_line_queue_->try_dequeue(other));
}

// The simulated camera library of this tree, bound by name through the
// camera manager, delivering line-centre buffers to the parse thread.
TEST(ImgLightLineParseThread, SimulatedCameraLibraryDeliversFramesInOrder) {
    if (testing::RanInItsOwnProcess()) {
        return;  // the started library stays for the life of the process
    }
    const std::string serial(series::kDefaultSimulatedModel);
    CameraModules modules(serial);
    CamearManager& camera = modules.Camera();
    CamearManager::SetCameraLibraryFolder(STRIPCAM_LIBRARY_DIR);
    APPSettingManager::Instance().device_type_ = APPSettingManager::kSensor;
    try {
        ASSERT_TRUE(camera.InitCamearManager());
    } catch (const std::runtime_error& error) {
        FAIL() << "the camera library of this tree cannot be bound: " << error.what();
    }
    ASSERT_TRUE(camera.InitGeneralSetting(serial.c_str(), 50.0f, true, -1));
    CameraUtility::InitCameraSpecialParameter(static_cast<std::int32_t>(camera.TransferMaxFrameValue()));

    ImgLightLineParseThread::CreateIns();
    ImgLightLineParseThread& worker = *ImgLightLineParseThread::GetIns();
    camera.SetExposureTime({100});
    camera.SetTriSource(CameraSDK::TimeTrigger);
    camera.SetTriggerSpace(4000);
    worker.StartUp();
    camera.EnableGlobalControl();

    FrameMemoryManager& memory = modules.Memory();
    std::vector<std::uint64_t> frames;
    WaitFor([&] {
        std::shared_ptr<scan::ImgParsedLightLinePacket> packet;
        while (memory.parsed_light_line_queue_->try_dequeue(packet)) {
            frames.push_back(std::get<0>(packet->second.second.at(0)));
        }
        return frames.size() >= 200;
    });
    camera.DisableGlobalControl();
    ImgLightLineParseThread::DestroyIns();

    TrackStatisManager& statistics = modules.Statistics();
    ASSERT_GT(statistics.profile_call_back_trigger.load(), 0u)
        << "the simulated camera library delivered no line-centre buffers in line-centre collection "
           "(collect mode 0)";
    ASSERT_GE(frames.size(), 200u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i], frames[i - 1] + 1) << i;
    }
    EXPECT_EQ(statistics.profile_reconstruction_trigger_drop.load(), 0u);
    EXPECT_EQ(statistics.camera_profile_transport_drop.load(), 0u);
    EXPECT_EQ(statistics.camera_buffer_malformed_drop.load(), 0u);
}

}  // namespace
}  // namespace Quorvane
