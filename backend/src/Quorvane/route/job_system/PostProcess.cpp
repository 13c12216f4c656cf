#include "Quorvane/route/job_system/PostProcess.h"

namespace Quorvane::route {

PostProcess::PostProcessResult& PostProcess::Process(const std::string&, const std::string&) {
    result_.success = false;
    result_.message = "the data-file migration of an upgrade is not built yet";
    return result_;
}

}  // namespace Quorvane::route
