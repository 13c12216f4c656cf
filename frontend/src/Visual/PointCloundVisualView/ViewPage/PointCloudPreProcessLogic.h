#pragma once

// Turns the raw point-cloud messages into display data sets on the task
// executor, away from the GUI thread. At most four jobs are pending; the GUI
// thread never waits for one: with four pending, a new frame takes the place
// of the oldest one not yet started (a live view shows the newest), or is
// dropped when all four run. Drops are counted and logged once a second.
// Finished data sets go out through the signal hub.

#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::visual {

class PointCloudDataSet;
class PointToolReGenPointCloudDataSet;

class PointCloudPreProcessLogic : public QObject {
public:
    using Task = std::function<void()>;
    // Runs a task on some worker; by default the TaskFlowManager's executor.
    using Submitter = std::function<void(Task)>;
    using ToolDataSets = std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>>;

    static constexpr std::size_t kMaxPending = 4;

    explicit PointCloudPreProcessLogic(Submitter submit = {});
    // Waits for every pending job.
    ~PointCloudPreProcessLogic() override;

    void SubmitFrameJob(std::shared_ptr<std::string> raw, std::shared_ptr<PointCloudDataSet> dataSet);
    void SubmitToolCloudJob(std::shared_ptr<std::string> raw,
                            std::shared_ptr<PointToolReGenPointCloudDataSet> model);
    // Waits until every pending job has finished and empties the queue.
    void WaitForAllJobs();

    // Jobs not finished yet (finished ones leave the queue on the next call).
    std::size_t PendingJobs();
    std::uint64_t DroppedFrames() const { return dropped_total_; }

    // The jobs themselves, on the caller's thread: true when the data set is
    // finished (and would be emitted); false with the reason for a malformed
    // message, nothing for a frame without clouds.
    static bool RunFrameJob(const std::shared_ptr<std::string>& raw, PointCloudDataSet& dataSet,
                            std::string* error = nullptr);
    static bool RunToolCloudJob(const std::shared_ptr<std::string>& raw,
                                const PointToolReGenPointCloudDataSet& model, ToolDataSets& results,
                                std::string* error = nullptr);

private:
    struct Job;
    class CloudBuffers;

    void Submit(std::shared_ptr<Job> job);
    void DropFinished();
    void NoteDrop();

    Submitter submit_;
    std::shared_ptr<CloudBuffers> buffers_;
    std::deque<std::shared_ptr<Job>> pending_;
    std::uint64_t dropped_total_ = 0;
    std::uint64_t dropped_unlogged_ = 0;
    std::chrono::steady_clock::time_point last_drop_log_{};
};

}  // namespace Quorvane::visual
