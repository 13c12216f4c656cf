/*
 * Runs one worker thread that takes frame records from one queue of the frame memory, packs them
 * and puts the bytes in another. The static functions create, hand out and destroy the single
 * instance under a mutex; constructing it starts the thread and destroying it joins the thread.
 * The worker polls, sleeping 10 ms whenever its input is empty.
 */
#include "Quorvane/camera/AssistSensorSerThread.h"

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "common/runtime/Logger.h"

#include <cerrno>
#include <ctime>

namespace Quorvane {
namespace {

// 10 ms, resumed for the remaining time when a signal cuts it short.
void SleepIdle() {
    timespec request{0, 10000000};
    timespec remaining{};
    while (nanosleep(&request, &remaining) == -1 && errno == EINTR) {
        request = remaining;
    }
}

}  // namespace

std::mutex AssistSensorSerThread::instance_mutex_;
std::unique_ptr<AssistSensorSerThread> AssistSensorSerThread::instance_;

// The thread may run before this constructor returns; stop_ is declared ahead of worker_, so it is
// already initialised by then.
AssistSensorSerThread::AssistSensorSerThread() : worker_([this] { Run(); }) {}

AssistSensorSerThread::~AssistSensorSerThread() {
    stop_.store(true);
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool AssistSensorSerThread::CreateIns() {
    std::lock_guard<std::mutex> lock(instance_mutex_);
    if (!instance_) {
        instance_.reset(new AssistSensorSerThread());
    }
    return true;
}

void AssistSensorSerThread::DestroyIns() {
    // The join can last until the worker ends its current pass; with the pointer moved out first,
    // GetIns and CreateIns need not wait for that.
    std::unique_ptr<AssistSensorSerThread> instance;
    {
        std::lock_guard<std::mutex> lock(instance_mutex_);
        instance = std::move(instance_);
    }
    instance.reset();  // stops and joins outside the lock
}

AssistSensorSerThread* AssistSensorSerThread::GetIns() {
    std::lock_guard<std::mutex> lock(instance_mutex_);
    return instance_.get();
}

bool AssistSensorSerThread::IsStarted() { return GetIns() != nullptr; }

void AssistSensorSerThread::Run() {
    // Returning here ends the thread but not the instance, so IsStarted still answers true.
    if (!FrameMemoryManager::IsStartedUp() || FrameMemoryManager::IsDestroyed()) {
        utility::LogWarning("AssistSensorSerThread: no frame memory, nothing to send");
        return;
    }
    auto& memory = FrameMemoryManager::Instance();
    // The flag is read before each record, so records still queued when it is set are left
    // unpacked.
    while (!stop_.load()) {
        SensorFrameMsgPtr record;
        if (!memory.sensor_frame_queue_->try_dequeue(record)) {
            SleepIdle();
            continue;
        }
        auto packed = SensorFrameProfileData::FastSerialization(record);
        record.reset();
        if (packed && !packed->empty()) {
            // Never allocates: with the sender stalled, a full queue drops the frame.
            memory.profile_ser_queue_->try_enqueue(std::move(packed));
        }
    }
}

}  // namespace Quorvane
