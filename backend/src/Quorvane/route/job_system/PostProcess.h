#pragma once

#include "Quorvane/system/FileTransferServer.h"

#include <string>

namespace Quorvane::route {

// The upgrade server's post-processing hook: carries this sensor's data
// files (reconstruction parameters, device data, settings, version history,
// project with its records, taught template masters) from the running
// installation into the new one and merges its additional information, then
// syncs.
class PostProcess : public upgrade_core::IPostProcess {
public:
    PostProcessResult& Process(const std::string& runningFolder, const std::string& targetFolder) override;
    void SetUpgradeVersion(const std::string& version) override { upgrade_version_ = version; }

private:
    std::string upgrade_version_;
};

// Dotted versions compared part by part as numbers, a missing part counting
// 0: negative, 0 or positive as a is older, equal or newer than b.
int CompareVersions(const std::string& a, const std::string& b);

}  // namespace Quorvane::route
