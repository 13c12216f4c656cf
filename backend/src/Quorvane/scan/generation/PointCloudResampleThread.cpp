/*
 * Runs a single background worker that takes scan records from a mutex-guarded list, turns each
 * into a frame of meshes or copied clouds, and offers it to the frame memory's queue. Control
 * starts with CreateIns, then SetHandBack and StartUp; EnqueuePartList feeds the list and wakes
 * the worker. WorkThread peeks at the front record and ProcessEntry removes it only after
 * sampling, so a record being worked on still counts in GetListSize and GetMaxPartRowIndex.
 * ShutDown joins the worker before it drops the adapter and clears what is left of the list.
 */
#include "Quorvane/scan/generation/PointCloudResampleThread.h"

#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/scan/PointCloudSample.h"

#include <utility>

namespace Quorvane {

std::atomic<std::uint64_t> point_cloud_count_value_{0};

namespace {

std::unique_ptr<PointCloudResampleThread>& Instance() {
    static std::unique_ptr<PointCloudResampleThread> instance;
    return instance;
}

// Copies of a buffer share their clouds, so this pointer serves as the buffer's identity when
// records are compared.
const scan::ScanProPointCloud* FirstCloud(const CloudBuffer& buffer) {
    return buffer.empty() ? nullptr : std::get<2>(buffer.begin()->second).get();
}

}  // namespace

PointCloudResampleThread::PointCloudResampleThread() = default;

PointCloudResampleThread::~PointCloudResampleThread() {
    ShutDown();
}

bool PointCloudResampleThread::CreateIns() {
    if (!Instance()) {
        Instance().reset(new PointCloudResampleThread());
    }
    return true;
}

PointCloudResampleThread* PointCloudResampleThread::GetIns() {
    return Instance().get();
}

void PointCloudResampleThread::DestroyIns() {
    auto& instance = Instance();
    if (!instance) {
        return;
    }
    // Records are released without handing their buffers back.
    instance->SetHandBack({});
    // The join still matters with the callback cleared, because the worker may have copied the old
    // one just before and be calling it.
    instance->ShutDown();
    instance.reset();
}

void PointCloudResampleThread::StartUp() {
    // Assigning to a thread that is still joinable would terminate the process. The stop also
    // empties the list, so records queued before a restart are not sampled.
    if (worker_.joinable()) {
        ShutDown();
    }
    adapter_ = std::make_unique<scan::PointCloudSampleAdapter>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before the thread exists, otherwise WorkThread could see false and return at once.
        running_.store(true);
    }
    worker_ = std::thread([this] { WorkThread(); });
}

void PointCloudResampleThread::ShutDown() {
    {
        // Changing the flag under the mutex keeps it from slipping in between a consumer's check
        // of running_ and its wait, which would lose the wake-up below.
        std::lock_guard<std::mutex> lock(mutex_);
        running_.store(false);
    }
    condition_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
    adapter_.reset();
    ClearPartList();
}

void PointCloudResampleThread::SetHandBack(HandBack handBack) {
    std::lock_guard<std::mutex> lock(mutex_);
    hand_back_ = std::move(handBack);
}

void PointCloudResampleThread::EnqueuePartList(PartListEntryPtr entry) {
    if (!entry) {
        return;
    }
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wasEmpty = part_list_.empty();
        part_list_.push_back(std::move(entry));
    }
    // Consumers wait only on an empty list, so only the push that ends the emptiness has to
    // notify.
    if (wasEmpty) {
        condition_.notify_one();
    }
}

PartListEntryPtr PointCloudResampleThread::GetFrontElement() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait has no loop, so a spurious wake-up or a shutdown yields null; WorkThread then
    // checks running_ again.
    if (part_list_.empty() && running_.load()) {
        condition_.wait(lock);
    }
    return part_list_.empty() ? nullptr : part_list_.front();
}

PartListEntryPtr PointCloudResampleThread::DequeuePartList() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (part_list_.empty() && running_.load()) {
        condition_.wait(lock);
    }
    if (part_list_.empty()) {
        return nullptr;
    }
    PartListEntryPtr entry = std::move(part_list_.front());
    part_list_.pop_front();
    return entry;
}

void PointCloudResampleThread::PopFrontElement() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!part_list_.empty()) {
        part_list_.pop_front();
    }
}

std::int32_t PointCloudResampleThread::GetListSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::int32_t>(part_list_.size());
}

std::int32_t PointCloudResampleThread::GetMaxPartRowIndex(const CloudBuffer& buffer) {
    const scan::ScanProPointCloud* first = FirstCloud(buffer);
    std::int32_t largest = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const PartListEntryPtr& entry : part_list_) {
        // With rows 40 and 120 queued for this buffer and 300 for another, the result is 120. A
        // buffer without a first cloud matches nothing and gives -1.
        if (first != nullptr && FirstCloud(std::get<0>(*entry)) == first) {
            largest = std::max(largest, std::get<4>(*entry));
        }
    }
    return largest;
}

std::uint64_t PointCloudResampleThread::GetPointCloudCountValue() {
    return point_cloud_count_value_.fetch_add(1) + 1;
}

void PointCloudResampleThread::ClearPointCloudCountValue() {
    point_cloud_count_value_.store(0);
}

void PointCloudResampleThread::ClearPartList() {
    // Declared before the lock so that it is destroyed after it: the records are freed with the
    // mutex already released.
    std::list<PartListEntryPtr> released;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const PartListEntryPtr& entry : part_list_) {
        if (std::get<2>(*entry) && hand_back_) {
            hand_back_(std::get<0>(*entry));
        }
    }
    released.swap(part_list_);
}

void PointCloudResampleThread::HandBackBuffer(const CloudBuffer& buffer) {
    HandBack handBack;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the callback runs without the mutex and may call back into this class.
        handBack = hand_back_;
    }
    if (handBack) {
        handBack(buffer);
    }
}

void PointCloudResampleThread::ProcessEntry(const PartListEntryPtr& entry) {
    auto& memory = utility::Module<FrameMemoryManager>::Instance();
    const std::size_t backlog = memory.sampled_point_cloud_queue_->size_approx();
    auto frame = std::make_shared<FrameMemoryManager::PointCloudFrame>();
    const CloudBuffer& clouds = std::get<0>(*entry);
    // With two or more frames already waiting, the record is not sampled and takes no count value,
    // but it still leaves the list and its buffer still goes back.
    const bool emit = backlog <= 1;
    if (emit) {
        std::get<0>(*frame).second = GetPointCloudCountValue();
        std::get<0>(*frame).first = std::get<6>(*entry);
        std::get<4>(*frame) = std::get<5>(*entry);
        const scan::ScanProPointCloud* first = FirstCloud(clouds);
        if (first != nullptr && first->is_grid_) {
            scan::PointCloudSampleAdapter::MeshMap meshes;
            if (std::get<1>(*entry)) {
                if (std::get<3>(*entry)) {
                    adapter_->SamplePointCloud16(clouds, meshes, *std::get<3>(*entry));
                }
            } else if (std::get<2>(*entry)) {
                // A whole grid buffer is sampled only by the record that also hands it back. A
                // grid record with neither flag yields a frame without meshes.
                adapter_->SamplePointCloud16(clouds, meshes, std::get<4>(*entry));
            }
            // As the module counted them when it queued the record: the
            // buffer's own count moves on while it is still being filled.
            const std::int32_t lost = std::get<7>(*entry);
            for (auto& [key, mesh] : meshes) {
                if (const auto& sampled = std::get<2>(mesh)) {
                    sampled->rows_lost_ = lost;
                }
                std::get<1>(*frame).emplace(key, std::move(mesh));
            }
        } else if (first != nullptr) {
            // Clouds that are not grids go out unsampled, as new objects, because the originals
            // return with the buffer below.
            for (const auto& [key, cloud] : clouds) {
                const auto& source = std::get<2>(cloud);
                std::get<2>(*frame).emplace(
                    key,
                    std::make_tuple(std::get<0>(cloud), std::get<1>(cloud),
                                    source ? std::make_shared<scan::ScanProPointCloud>(*source) : nullptr));
            }
        }
    }
    // Off the list before the buffers go back, so the module never sees a
    // returned buffer as still in use.
    PopFrontElement();
    if (std::get<2>(*entry)) {
        HandBackBuffer(clouds);
    }
    if (emit) {
        TrackStatisManager& statistics = TrackStatisManager::Instance();
        // A refused frame is only counted as dropped, and its count value stays used, leaving a
        // gap in the numbers that arrive.
        if (memory.sampled_point_cloud_queue_->try_enqueue(*memory.sampled_point_cloud_token_,
                                                           std::move(frame))) {
            statistics.point_cloud_enq_job_trigger.fetch_add(1);
        } else {
            statistics.point_cloud_enq_job_drop_trigger.fetch_add(1);
        }
    }
}

void PointCloudResampleThread::WorkThread() {
    while (running_.load()) {
        PartListEntryPtr entry = GetFrontElement();
        if (!entry) {
            continue;
        }
        ProcessEntry(entry);
    }
}

}  // namespace Quorvane
