#pragma once

#include "Quorvane/project/Job.h"

namespace Quorvane::job {

// The job that runs: its tools on every frame in the run sequence, the
// preparation of the tools and the core settings, and the confluence that
// lets the tools share their outputs and features.
class DefaultJob : public Job {
public:
    explicit DefaultJob(const std::string& guid) : Job(guid, JobType::DefaultJob) {}

    void InitJob() override;
    void UpdateJob(bool refreshSettings) override;
    // Refills the share registries from the enabled tools, tells every
    // observer (values, then features) and runs each tool's post step.
    void UpdateToolsConfluence() override;
    // Each runs the qualifying tools in the run sequence and counts one
    // finished run; always false.
    bool Vek(const tools::Tool::ProfileGroup& top, const tools::Tool::ProfileGroup& bottom) override;
    bool Vek(const tools::Tool::MeshGroup& top, const tools::Tool::MeshGroup& bottom) override;
    bool Vek(const tools::Tool::RawCloudMap& clouds) override;
    // Kind 1 with the flag clear marks the point-cloud tools' run as failed.
    void AssertVekResult(const VekContextInfo& context) override;
    void PreProcessCoreSetting(const JobInitOptions& options) override;
    void PostProcessCoreSetting(const JobInitOptions& options) override;
    void ClearToolsRealTimeResource() override;

    // The run result state given to point-cloud tools of a failed frame.
    static constexpr std::int32_t kPointCloudRunFailed = 8;
};

}  // namespace Quorvane::job
