#pragma once

// Point clouds of the simulated head, made the way the sensor makes them in
// point-cloud scan: the head's profiles (SimulatedHeadProfiles) one row of
// belt travel apart, software-triggered, through the generation module and
// its resample thread into gridded meshes, which get their float heights as
// the core module gives them before the job runs. Clouds are made while no
// other module set of the process lives (a job's modules come afterwards).

#include "Quorvane/Tools/job_tests/SimulatedHeadProfiles.h"
#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/generation/GenerationTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/scan/generation/PointCloudResampleThread.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {

// How the belt is scanned: rows from `belt_from` on, one every `row_pitch`
// millimetres (as near as the trigger's own units give it), into clouds of
// `length` millimetres (fixed-length generation); with part detection, one
// mesh per part instead.
struct CloudScan {
    // Time: frames at the scene's belt speed; encoder: the scene's counts,
    // four quarter counts each, ignoring backward moves.
    enum class Trigger { kSoftware, kTime, kEncoder };
    Trigger trigger = Trigger::kSoftware;
    double belt_from = 0.0;
    double row_pitch = 0.5;
    double length = 50.0;
    // Rows fed; 0 feeds one cloud and the row that hands it over.
    std::int32_t rows = 0;
    bool detection = false;
    float height_threshold = 2.0F;  // mm above the belt
    float gap_width = 1.0F;         // mm
    float gap_length = 1.0F;        // mm
    float min_area = 20.0F;         // mm^2
    float max_part_length = 1000.0F;
};

// One cloud the pipeline handed to the core module.
struct SimulatedCloud {
    std::shared_ptr<scan::ScanPointCloudMesh> mesh;
    FrameMemoryManager::PointCloudSequenceType sequence = FrameMemoryManager::kSequenceSingle;
};

class SimulatedHeadClouds {
public:
    static constexpr const char* kSourceKey = "00000000";

    explicit SimulatedHeadClouds(const simulation::SimScene& scene) : head_(scene), scene_(scene) {}
    SimulatedHeadClouds(const SimulatedHeadClouds&) = delete;
    SimulatedHeadClouds& operator=(const SimulatedHeadClouds&) = delete;

    // Clouds of the scene (the line noise of the scene's "noise_px").
    std::vector<SimulatedCloud> OfScene(const CloudScan& scan) {
        std::uint64_t seed = 0;
        return Generate(scan, [&](double belt) { return head_.AtBelt(belt, ++seed); });
    }
    // Clouds of a drawn surface z(x, belt position), without noise.
    std::vector<SimulatedCloud> OfSurface(const std::function<double(double, double)>& height,
                                          const CloudScan& scan) {
        return Generate(
            scan, [&](double belt) { return head_.OfSurface([&](double x) { return height(x, belt); }); });
    }

    SimulatedHeadProfiles& Head() { return head_; }
    const simulation::SimScene& Scene() const { return scene_; }

private:
    // The module's main loop, ended however the scan ends.
    class MainLoop {
    public:
        explicit MainLoop(PointCloudGenModule& module) : module_(module) { module_.BeginMainLoop(); }
        ~MainLoop() { End(); }
        MainLoop(const MainLoop&) = delete;
        MainLoop& operator=(const MainLoop&) = delete;
        // Stops the resample thread once the record it works on is out.
        void End() {
            if (running_) {
                running_ = false;
                module_.EndMainLoop();
            }
        }

    private:
        PointCloudGenModule& module_;
        bool running_ = true;
    };

    using ProfileAt = std::function<std::shared_ptr<scan::ProfileData>(double)>;

    std::vector<SimulatedCloud> Generate(const CloudScan& scan, const ProfileAt& profileAt) {
        // The frame memory, its series strategy and the statistics the
        // module and its resample thread reach.
        CameraModules modules{std::string(series::kDefaultSimulatedModel)};
        const auto first = profileAt(scan.belt_from);
        if (!first || !first->uniform_sampling || first->profile_data_z.empty()) {
            throw std::runtime_error("the head gives no uniform profile to build clouds of");
        }
        const auto& area = head_.Geometry().GetMeasuringArea();
        const auto points = static_cast<std::int32_t>(first->profile_data_z.size());
        PointCloudGenModule module(
            SensorLayoutInfoType{false, kSourceKey, {kSourceKey, 0, 0, 0}, {}, {false, false}});
        MainLoop loop(module);
        TakeProfileGeometry(module, kSourceKey, *first, area.z_min, area.z_max);
        setting::TriggerSourceSetting trigger;
        switch (scan.trigger) {
            case CloudScan::Trigger::kSoftware:
                trigger.source.triggerSource = 3;
                trigger.software.ySpacing.value = static_cast<float>(scan.row_pitch);
                break;
            case CloudScan::Trigger::kTime:
                trigger.source.triggerSource = 0;
                trigger.time.frameRate.value = static_cast<float>(scene_.speed / scan.row_pitch);
                module.motion_speed_ = scene_.speed;
                break;
            case CloudScan::Trigger::kEncoder:
                trigger.source.triggerSource = 1;
                trigger.encoder.spacing.value = static_cast<float>(scan.row_pitch);
                trigger.encoder.traceMode = 0;
                module.motion_resolution_ = 1.0 / scene_.encoder_counts_per_mm;
                break;
        }
        module.SetTriggerSrc(trigger);
        setting::SurfaceGenSetting surface;
        surface.mode = 1;
        surface.fixedLength = scan.length;
        module.SetSurfaceGenType(surface);
        setting::PartDetectionSetting detection = setting::DefaultPartDetectionSetting();
        std::get<0>(detection) = scan.detection;
        std::get<2>(detection) = scan.height_threshold;
        std::get<4>(detection) = scan.gap_width;
        std::get<5>(detection) = scan.gap_length;
        std::get<8>(detection) = scan.min_area;
        std::get<9>(detection) = scan.max_part_length;
        module.SetPartDetectionInfo(detection);
        module.SwitchGeneration(true, 1000);
        module.DirtyUpdate();
        const auto columns = module.ColumnTable().find(kSourceKey);
        if (module.PoolCount() == 0 || columns == module.ColumnTable().end() || columns->second != points) {
            throw std::runtime_error("the generation module cannot hold the head's profiles");
        }

        auto& memory = FrameMemoryManager::Instance();
        std::vector<SimulatedCloud> clouds;
        const auto drain = [&] {
            std::shared_ptr<FrameMemoryManager::PointCloudFrame> frame;
            while (memory.sampled_point_cloud_queue_->try_dequeue(frame)) {
                for (auto& [key, entry] : std::get<1>(*frame)) {
                    if (const auto& mesh = std::get<2>(entry)) {
                        mesh->TransToPoints32();
                        clouds.push_back({mesh, std::get<1>(std::get<0>(*frame).first)});
                    }
                }
            }
        };
        // The resample thread sheds work while the core module lags: the
        // clouds are taken while it works, and it has taken up every record
        // before the next profile goes in (several records handed over at
        // once may still be shed, as on the sensor).
        const auto caughtUp = [&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (PointCloudResampleThread::GetIns()->GetListSize() != 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    return false;
                }
                drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            drain();
            return true;
        };
        const std::int32_t rows = scan.rows > 0 ? scan.rows : module.TotalRows() + 1;
        // Each frame's key one row of the trigger's units after the last:
        // time stamps count 50 ticks a microsecond.
        const auto period = static_cast<std::uint64_t>(std::max<std::uint64_t>(module.RowPeriod(), 1));
        bool ok = true;
        for (std::int32_t row = 0; row < rows && ok; ++row) {
            const auto profile = row == 0 ? first : profileAt(scan.belt_from + row * module.YResolution());
            if (!profile) {
                continue;  // no line seen: the row stays empty, as on the sensor
            }
            const auto n = static_cast<std::uint64_t>(row);
            auto frame = std::make_shared<MatchedProfileType>();
            frame->first = FrameKey{n, n * period * 50u, static_cast<std::int64_t>(n * period)};
            frame->second[kSourceKey] = std::make_tuple(0u, 0u, profile);
            memory.point_cloud_frame_queue_->enqueue(frame);
            module.FixedUpdate();
            ok = caughtUp();
        }
        // The last record leaves the list before its cloud is pushed: the
        // thread is stopped first, then the rest taken.
        loop.End();
        drain();
        if (!ok) {
            throw std::runtime_error("the resample thread did not catch up");
        }
        return clouds;
    }

    SimulatedHeadProfiles head_;
    simulation::SimScene scene_;
};

}  // namespace Quorvane::testing
