#pragma once

#include "Quorvane/Tools/framework/StatusStaticsInterface.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::staticstics {

// The measurement status statistics of the running job: one run-time
// statistic per tool (keyed by the tool's run-time GUID) and one per active
// double-valued output (keyed by the output's run-time GUID), with the
// positions in which the report lists them. Used on the core module's
// thread only.
class StatusStaticsManager : public utility::Module<StatusStaticsManager> {
public:
    using StaticsMap = std::unordered_map<std::string, std::shared_ptr<StatusStaticsInterface>>;
    using ReportOrder = std::unordered_map<std::uint32_t, std::string>;

    // After a change of the job's tools or of the current job: drops what
    // asks to be dropped and adds statistics for what is new; the rest keep
    // counting. Needs the job manager.
    void UpdateStatusStatics();
    // Once per frame after the tools ran.
    void VekStatusStatics();
    // Everything starts again from zero at the next update.
    void ClearStatusStatics();

    // The report for the desktop program: {"tools": [...]} in job order, as
    // one-line JSON text. A report position without statistics is skipped.
    std::string MakeStatusReport() const;

    const StaticsMap& GetStatics() const { return statics_; }
    const ReportOrder& GetReportOrder() const { return report_order_; }

private:
    StaticsMap statics_;
    ReportOrder report_order_;
};

}  // namespace Quorvane::staticstics
