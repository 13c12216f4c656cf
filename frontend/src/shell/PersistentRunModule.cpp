#include "shell/PersistentRunModule.h"

#include <cmath>
#include <thread>

namespace Quorvane::logic {

PersistentRunModule::PersistentRunModule(const std::shared_ptr<StartUpDesc>& /*desc*/) {}

PersistentRunModule::~PersistentRunModule() = default;

void PersistentRunModule::SetFPSLimit(std::int32_t framesPerSecond) {
    frame_period_ms_ = framesPerSecond > 0 ? 1000 / framesPerSecond : 0;
}

void PersistentRunModule::RunLoop() {
    clock_start_ = std::chrono::steady_clock::now();
    const auto elapsedMs = [this] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     clock_start_)
            .count();
    };
    BeginMainLoop();
    while (running_) {
        if (frame_period_ms_ > 0) {
            const std::int64_t deadline = last_frame_ms_ + frame_period_ms_;
            for (std::int64_t now = elapsedMs(); now < deadline; now = elapsedMs()) {
                if (std::ceil((deadline - now) / 1000.0) >= 1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            last_frame_ms_ = elapsedMs();
        }
        PreUpdate();
        FixedUpdate();
        PostUpdate();
    }
    EndMainLoop();
}

}  // namespace Quorvane::logic
