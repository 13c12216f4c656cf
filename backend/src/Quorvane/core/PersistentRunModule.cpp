#include "Quorvane/core/PersistentRunModule.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"

#include <cmath>

namespace Quorvane {

PersistentRunModule::PersistentRunModule(EModuleTyp moduleType) : module_type_(moduleType) {
    visitors_.reserve(kMaxQueuedVisitors);
}

void PersistentRunModule::BeginMainLoop() {
    frame_timer_.Start();
}

void PersistentRunModule::PreUpdate() {
    for (const auto& visitor : visitors_) {
        visitor->EntranceModule(module_type_);
        visitor->PreUpdate();
    }
}

void PersistentRunModule::FixedUpdate() {
    for (const auto& visitor : visitors_) {
        visitor->FixedUpdate();
    }
}

void PersistentRunModule::PostUpdate() {
    for (const auto& visitor : visitors_) {
        visitor->PostUpdate();
    }
    auto& manager = utility::Module<ActorManagerModule>::Instance();
    for (auto& visitor : visitors_) {
        manager.RouteMsg(continue_module_visitor_v, std::move(visitor));
    }
    visitors_.clear();
}

void PersistentRunModule::SetFPSLimit(std::uint32_t fps) {
    if (fps == 0) {
        frame_period_ = 0.0;
        wait_flag_ = false;
        wait_time_ = 0;
        return;
    }
    frame_period_ = 1e6 / fps;
    wait_flag_ = true;
    wait_time_ = static_cast<std::uint64_t>(frame_period_);
}

bool PersistentRunModule::EnqueueModuleVisitor(std::shared_ptr<IModuleVisitor> visitor) {
    if (visitors_.size() >= kMaxQueuedVisitors) {
        visitor->OnDropped();
        return false;
    }
    visitors_.push_back(std::move(visitor));
    return true;
}

void PersistentRunModule::RunMainLoopFrame() {
    frame_timer_.Start();
    PreUpdate();
    FixedUpdate();
    PostUpdate();
    frame_timer_.Stop();
    UpdatePacing(frame_timer_.GetDuration());
}

void PersistentRunModule::UpdatePacing(double frameDuration) {
    last_frame_duration_ = frameDuration;
    if (frame_margin_ + frameDuration < frame_period_) {
        wait_flag_ = true;
        wait_time_ = static_cast<std::uint64_t>(frame_period_ - frame_margin_ - frameDuration);
        busy_accumulator_ = 0.0;
        return;
    }
    busy_accumulator_ += frameDuration;
    if (busy_accumulator_ >= kMaxBusyMicroseconds) {
        wait_flag_ = true;
        wait_time_ = 1;
        busy_accumulator_ = 0.0;
    } else {
        wait_flag_ = false;
        wait_time_ = 0;
    }
}

}  // namespace Quorvane
