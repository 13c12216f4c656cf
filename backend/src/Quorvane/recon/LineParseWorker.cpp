/*
 * Starts, pauses and stops the threads that take line buffers from the shared queue in
 * FrameMemoryManager. The first worker to start connects the camera's delivery to that queue, and
 * the last to stop disconnects it. The pause in ReadyToConsume and the wait in WaitForBuffer are
 * both bounded, so a loop built on them can soon test running_ again.
 */
#include "Quorvane/recon/LineParseWorker.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "common/runtime/StringUtility.h"

#include <chrono>

namespace Quorvane {
namespace {

constexpr std::int32_t kIdleMilliseconds = 100;
constexpr auto kBufferWait = std::chrono::milliseconds(50);

// Running workers; touched by the reconstruction thread only.
int g_running_workers = 0;

}  // namespace

bool LineParseWorkerBase::EnqueueImgLightLineBuffer(const RawLineBufferPtr& buffer) {
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    return memory.unparsed_light_line_queue_->try_enqueue(*memory.unparsed_light_line_token_, buffer);
}

void LineParseWorkerBase::StartUp() {
    if (running_) {
        return;
    }
    // Set before the thread exists, so WorkThread can't find it still false on entry.
    running_ = true;
    worker_ = std::thread(&LineParseWorkerBase::WorkThread, this);
    if (g_running_workers++ == 0) {
        CamearManager::ConnectLineBufferConsumer(&LineParseWorkerBase::EnqueueImgLightLineBuffer);
    }
}

void LineParseWorkerBase::ShutDown() {
    if (running_) {
        if (--g_running_workers == 0) {
            CamearManager::DisconnectLineBufferConsumer();
        }
        running_ = false;
        if (worker_.joinable()) {
            worker_.join();
        }
    }
    clear_request_ = true;
    // The worker has been joined by now, so nothing else writes this plain integer.
    slot_index_ = 0;
}

bool LineParseWorkerBase::ReadyToConsume(bool consumesWhileSampling) {
    if (!capture_) {
        // Raised from inside a pass, so the pause is confirmed once this pass takes no buffer.
        paused_acknowledged_ = true;
        utility::Sleep(kIdleMilliseconds);
        return false;
    }
    paused_acknowledged_ = false;
    if (fpga_sampling_ != consumesWhileSampling) {
        utility::Sleep(kIdleMilliseconds);
        return false;
    }
    return true;
}

RawLineBufferPtr LineParseWorkerBase::WaitForBuffer() {
    RawLineBufferPtr buffer;
    FrameMemoryManager::Instance().unparsed_light_line_queue_->wait_dequeue_timed(buffer, kBufferWait);
    return buffer;
}

}  // namespace Quorvane
