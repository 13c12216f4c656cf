#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace Quorvane {

// On an assist sensor: packs every frame record the reconstruction queues in
// sensor_frame_queue_ into its wire form and queues the bytes in
// profile_ser_queue_ for the frame channel, so that neither the
// reconstruction loop nor the sending thread pays for packing. One instance
// per process at most; it must be destroyed before the frame memory shuts
// down.
class AssistSensorSerThread {
public:
    ~AssistSensorSerThread();
    AssistSensorSerThread(const AssistSensorSerThread&) = delete;
    AssistSensorSerThread& operator=(const AssistSensorSerThread&) = delete;

    // Always true; a second call starts no second thread.
    static bool CreateIns();
    static void DestroyIns();
    static AssistSensorSerThread* GetIns();
    static bool IsStarted();

private:
    AssistSensorSerThread();
    void Run();

    // Guards instance_ against concurrent CreateIns / DestroyIns.
    static std::mutex instance_mutex_;
    static std::unique_ptr<AssistSensorSerThread> instance_;

    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace Quorvane
