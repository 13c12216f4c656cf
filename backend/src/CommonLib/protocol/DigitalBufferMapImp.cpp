/*
 * Runs one thread per digital output line that takes queued frame positions and triggers the line
 * for each. A position comes from the frame memory's queue or from a source passed to the
 * constructor, then goes to the firing step, which first sets the remaining delay if one is on.
 * The delay settings are shared atomics per line, so they can change while the thread runs.
 */
#include "CommonLib/protocol/DigitalBufferMapImp.h"

#include "CommonLib/protocol/OutputDelay.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {

std::unique_ptr<DigitalBufferMapImp> g_digital1_imp_;
std::unique_ptr<DigitalBufferMapImp> g_digital2_imp_;

namespace {

// A line whose moment has passed still needs a delay of 1 to fire.
constexpr std::int64_t kLeastDigitalDelay = 1;

template <class Queue>
std::shared_ptr<std::int64_t> TakeFrom(Queue* queue, std::chrono::milliseconds wait) {
    std::shared_ptr<std::int64_t> position;
    if (queue == nullptr) {
        // Sleeping for the wait keeps the worker's loop from spinning while there is no queue.
        std::this_thread::sleep_for(wait);
        return nullptr;
    }
    // On a timeout the pointer stays empty, which the loop takes as nothing to fire.
    queue->wait_dequeue_timed(position, wait);
    return position;
}

}  // namespace

DigitalOutputDelay& DigitalOutputDelay::Of(std::uint8_t outputIndex) {
    static DigitalOutputDelay delays[2];
    return delays[outputIndex == 0 ? 0 : 1];
}

DigitalBufferMapImp::Take DigitalBufferMapImp::CacheOf(std::uint8_t outputIndex) {
    return [outputIndex](std::chrono::milliseconds wait) {
        // Looked up on each call, so the worker can run while no frame memory is available.
        auto* memory = outpro::RunningModule<FrameMemoryManager>();
        if (memory == nullptr) {
            return TakeFrom<
                FrameMemoryManager::WaitingQueue<std::int64_t, FrameMemoryManager::CacheDigital1Traits>>(
                nullptr, wait);
        }
        return outputIndex == 0 ? TakeFrom(memory->digital1_queue_.get(), wait)
                                : TakeFrom(memory->digital2_queue_.get(), wait);
    };
}

DigitalBufferMapImp::DigitalBufferMapImp(std::uint8_t outputIndex, Take take)
    : output_index_(outputIndex), take_(take ? std::move(take) : CacheOf(outputIndex)) {
    // Started in the body, when the members Run() uses are already initialised.
    thread_ = std::thread([this] { Run(); });
}

DigitalBufferMapImp::~DigitalBufferMapImp() {
    // Set before joining; an idle thread notices it after at most one wait.
    stop_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DigitalBufferMapImp::Fire(std::int64_t position) const {
    auto& camera = CamearManager::Instance();
    const DigitalOutputDelay& delay = DigitalOutputDelay::Of(output_index_);
    if (delay.delay_on.load()) {
        // Read once, so the stamp and the delay calculation use the same domain even if the
        // setting changes meanwhile.
        const std::uint64_t domain = delay.delay_domain.load();
        const std::uint64_t now = domain == 0 ? camera.GetSensorTimeStamp() : camera.GetSensorEncoderStamp();
        const std::int64_t remaining =
            outpro::RemainingOutputDelay(domain == 0 ? 0U : 1U, delay.total_delay.load(),
                                         delay.encoder_resolution.load(), now, position, kLeastDigitalDelay);
        camera.SetOutDelay(output_index_, static_cast<std::uint64_t>(remaining));
    }
    camera.WRFifo(output_index_);
    camera.OutputSWTrigger(output_index_);
}

void DigitalBufferMapImp::Run() {
    while (!stop_.load()) {
        try {
            const std::shared_ptr<std::int64_t> position = take_(kWait);
            // The second look at the flag drops a position that arrives while the worker is being
            // stopped.
            if (position && !stop_.load()) {
                Fire(*position);
            }
        } catch (const std::exception& error) {
            // Caught inside the loop so that one failed firing does not end the thread; an
            // exception leaving it would terminate the program.
            spdlog::error("digital output {}: {}", static_cast<int>(output_index_), error.what());
        }
    }
}

}  // namespace Quorvane
