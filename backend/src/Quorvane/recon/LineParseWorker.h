#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace Quorvane {

// What the two line-parse threads share: the settings that the
// reconstruction module writes from its own thread (each one atomic store),
// the worker's start and stop, and the camera's delivery of line buffers,
// which runs only while a worker runs.
class LineParseWorkerBase {
public:
    virtual ~LineParseWorkerBase() = default;

    // Queues one buffer for the workers; false when the queue has no room.
    static bool EnqueueImgLightLineBuffer(const RawLineBufferPtr& buffer);

    // Starts the worker, then the camera's delivery of line buffers.
    void StartUp();
    // Stops the delivery first, then the worker, and joins it; leaves a
    // clear request for the next start.
    void ShutDown();
    void ClearImgLightLineBufferQueue() { clear_request_ = true; }
    void ResetParams() { slot_index_ = 0; }

    std::atomic<bool> running_{false};
    std::atomic<std::uint8_t> exposure_group_size_{1};
    std::atomic<std::uint64_t> min_time_stamp_{0};
    std::atomic<double> x_code_resolution_{0.0};
    std::atomic<double> z_code_resolution_{0.0};
    // Written by ShutDown and the worker, never at the same time.
    std::uint32_t slot_index_ = 0;
    std::atomic<bool> fpga_sampling_{false};
    std::atomic<bool> clear_request_{false};
    std::atomic<bool> capture_{true};
    std::atomic<bool> paused_acknowledged_{false};

protected:
    LineParseWorkerBase() = default;
    virtual void WorkThread() = 0;
    // One pass of the pause protocol: false when this pass is to be skipped
    // (capture paused, or the other worker's sampling mode is on).
    bool ReadyToConsume(bool consumesWhileSampling);
    // Waits up to 50 ms for a buffer; null when none came.
    static RawLineBufferPtr WaitForBuffer();

private:
    std::thread worker_;
};

// The process-wide instance of one worker class, created, started, stopped
// and destroyed by the reconstruction module on its own thread.
template <class Worker>
class LineParseWorker : public LineParseWorkerBase {
public:
    static bool CreateIns() {
        if (!Instance()) {
            Instance().reset(new Worker());
        }
        return true;
    }
    // Stops and joins the worker before the instance goes.
    static void DestroyIns() {
        if (Instance()) {
            Instance()->ShutDown();
            Instance().reset();
        }
    }
    static Worker* GetIns() { return Instance().get(); }
    static bool IsStarted() { return Instance() != nullptr; }

private:
    static std::unique_ptr<Worker>& Instance() {
        static std::unique_ptr<Worker> instance;
        return instance;
    }
};

}  // namespace Quorvane
