#pragma once

// The package as the client reads it: the files below a package folder and
// the choice of those a device gets by its serial number and versions.

#include "dialogs/upgrade/UpgradeTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::upgrade_core {

struct PackageFile {
    // Both relative to their folders and beginning with "/".
    std::string source;
    std::string destination;
};
using PackageFiles = std::vector<PackageFile>;

// Regular files below folder, sorted by path; links to folders are not
// entered. False when the folder cannot be listed.
bool WalkPackageFolder(const std::filesystem::path& folder, PackageFiles& files);

// -1, 0 or 1 by the first two dot-separated decimal parts; none when one of
// them is not a decimal number.
std::optional<int> CompareVersions(const std::string& a, const std::string& b);

// The series key of a sensor's serial ("Q23" or "Q23L"); empty for an
// unknown model.
std::string SeriesKeyOf(const std::string& serial);

// Keeps the files a device of this kind and serial takes, under their
// destination names. False for a sensor of unknown series or a package
// version that does not compare.
bool CollectUpgradeFiles(PackageKind kind, const std::string& serial, const std::string& packageVersion,
                         const std::string& deviceVersion, PackageFiles& files);

}  // namespace Quorvane::upgrade_core
