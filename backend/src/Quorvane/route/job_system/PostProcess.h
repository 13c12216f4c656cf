#pragma once

#include "Quorvane/system/FileTransferServer.h"

#include <string>

namespace Quorvane::route {

// The upgrade server's post-processing hook: carries this sensor's data
// files into the new installation. Its file migration is not built yet, so
// it reports failure and the new installation is not used.
class PostProcess : public upgrade_core::IPostProcess {
public:
    PostProcessResult& Process(const std::string& runningFolder, const std::string& targetFolder) override;
    void SetUpgradeVersion(const std::string& version) override { upgrade_version_ = version; }

private:
    std::string upgrade_version_;
};

}  // namespace Quorvane::route
