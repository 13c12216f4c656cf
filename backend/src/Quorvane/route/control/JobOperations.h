#pragma once

#include "Quorvane/route/control/JobFileImport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
namespace job {
class Job;
}

namespace route {

// The job operations of the desktop program, carried out in the core module
// on the job store, the protocol sets, the settings, the statistics and the
// play-back state. The job visitor has the current job's tools released
// before any of them (ReleaseCurrentTools). Every result is a failure text,
// empty on success.
class JobOperations {
public:
    explicit JobOperations(ImportingSensor sensor) : sensor_(std::move(sensor)) {}

    std::string Create(const std::string& showName);
    std::string Switch(const std::string& guid);
    // A client's switch (SDK or output protocol) to the job with that index:
    // its tools released first; the play-back machine keeps its state, so a
    // sensor measuring live goes on measuring. An unknown index changes
    // nothing.
    std::string SwitchIndex(std::uint32_t index);
    // Drops the job and its protocol set; the job of the highest index
    // becomes current.
    std::string Remove(const std::string& guid);
    // Checks the whole file before anything changes; a step that fails after
    // that undoes what was added, the matrix-edit settings included.
    std::string Import(const std::string& fileText, const std::string& importName);
    std::string Rename(const std::string& showName);
    // A new current job in place of the current one, under its index and
    // names, for the matrix-edit settings as they stand: the old job and its
    // protocol set go, the new one is set up like a new job.
    std::string ReplaceCurrent();

    // The project as the reply to a job change carries it, written afresh;
    // JSON null when it cannot be written (logged under the reply's name).
    static std::string ProjectText(const char* replyName);

    // The current job's tools give up their run-time resources.
    void ReleaseCurrentTools();

    static const char* const kJobOperationFailure;

private:
    // Empty when the saved project has room for one more new job.
    static std::string RoomForNewJob(const std::string& showName);
    void MakeCurrent(std::uint32_t index, const std::string& guid);
    static void SaveAgainIfSaved();
    // The name stays the kind's own when none is given.
    std::string AppendNewJob(const std::string* name, const std::string& showName);
    // Job: the desktop's switch; NewJob: with the new job's post-processing;
    // ClientSwitch: without the frame, the SDK's block data and the
    // play-back reset.
    enum class Steps { Job, NewJob, ClientSwitch };
    void SwitchSteps(Steps steps);

    ImportingSensor sensor_;
};

}  // namespace route
}  // namespace Quorvane
