#pragma once

// The one worker that samples finished buffers and parts into meshes and
// pushes them to the frame memory's point-cloud queue, handing the generation
// module's buffers back once the last record using them is done.

#include "Quorvane/scan/generation/PointCloudGenTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace Quorvane {

namespace scan {
class PointCloudSampleAdapter;
}  // namespace scan

// Emitted count of point-cloud frame records, process-wide.
extern std::atomic<std::uint64_t> point_cloud_count_value_;

class PointCloudResampleThread {
public:
    // Where buffers go back to; the generation module sets itself.
    using HandBack = std::function<void(CloudBuffer)>;

    static bool CreateIns();
    static PointCloudResampleThread* GetIns();
    // Stops a running worker first.
    static void DestroyIns();

    ~PointCloudResampleThread();
    PointCloudResampleThread(const PointCloudResampleThread&) = delete;
    PointCloudResampleThread& operator=(const PointCloudResampleThread&) = delete;

    // A running worker is stopped before the new one starts.
    void StartUp();
    void ShutDown();
    bool Running() const { return running_.load(); }

    void SetHandBack(HandBack handBack);
    void EnqueuePartList(PartListEntryPtr entry);
    // Waits once when empty; null when still empty.
    PartListEntryPtr GetFrontElement();
    PartListEntryPtr DequeuePartList();
    void PopFrontElement();
    std::int32_t GetListSize();
    // Largest row value of queued records sharing the buffer's first cloud; -1 when none.
    std::int32_t GetMaxPartRowIndex(const CloudBuffer& buffer);
    void SetFrontendConnectState(bool connected) { frontend_connected_.store(connected); }
    bool FrontendConnected() const { return frontend_connected_.load(); }
    static std::uint64_t GetPointCloudCountValue();
    static void ClearPointCloudCountValue();
    // Hands the flagged records' buffers back and empties the list.
    void ClearPartList();

private:
    void ProcessEntry(const PartListEntryPtr& entry);
    PointCloudResampleThread();
    void WorkThread();
    void HandBackBuffer(const CloudBuffer& buffer);

    std::atomic<bool> running_{false};
    std::atomic<bool> frontend_connected_{false};
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::unique_ptr<scan::PointCloudSampleAdapter> adapter_;
    std::list<PartListEntryPtr> part_list_;
    HandBack hand_back_;  // under mutex_
};

}  // namespace Quorvane
