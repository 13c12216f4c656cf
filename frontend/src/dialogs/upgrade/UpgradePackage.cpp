#include "dialogs/upgrade/UpgradePackage.h"

#include "common/series/SeriesModelTable.h"

#include <algorithm>
#include <system_error>

namespace Quorvane::upgrade_core {

namespace {

constexpr const char* kSeries25Key = "Q25";
constexpr const char* kSeries23LKey = "Q23L";

std::optional<long long> DecimalPart(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(text);
}

std::optional<std::vector<long long>> LeadingParts(const std::string& text) {
    std::vector<long long> parts;
    std::size_t at = 0;
    while (parts.size() < 2) {
        const std::size_t dot = text.find('.', at);
        const auto part =
            DecimalPart(text.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
        if (!part) {
            return std::nullopt;
        }
        parts.push_back(*part);
        if (dot == std::string::npos) {
            break;
        }
        at = dot + 1;
    }
    return parts;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/pl.bin/" + "x/f" -> the component after the marker.
std::string ComponentAfter(const std::string& path, std::size_t markerEnd) {
    const std::size_t slash = path.find('/', markerEnd);
    return path.substr(markerEnd, slash == std::string::npos ? std::string::npos : slash - markerEnd);
}

}  // namespace

bool WalkPackageFolder(const std::filesystem::path& folder, PackageFiles& files) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, error);
    if (error) {
        return false;
    }
    std::vector<std::string> names;
    for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            return false;
        }
        if (it->is_regular_file(error)) {
            names.push_back("/" + it->path().lexically_relative(folder).generic_string());
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        files.push_back({name, name});
    }
    return true;
}

std::optional<int> CompareVersions(const std::string& a, const std::string& b) {
    const auto left = LeadingParts(a);
    const auto right = LeadingParts(b);
    if (!left || !right) {
        return std::nullopt;
    }
    const std::size_t shared = std::min(left->size(), right->size());
    for (std::size_t i = 0; i < shared; ++i) {
        if ((*left)[i] != (*right)[i]) {
            return (*left)[i] < (*right)[i] ? -1 : 1;
        }
    }
    if (left->size() == right->size()) {
        return 0;
    }
    return left->size() < right->size() ? -1 : 1;
}

std::string SeriesKeyOf(const std::string& serial) {
    std::string key = serial.substr(0, 3);
    if (serial.size() >= 6 && serial[5] == 'L') {
        key += 'L';
    }
    if (key == kSeries23LKey) {
        return key;
    }
    for (const series::ModelCode& code : series::kModelCodes) {
        if (code.code.size() == 3 && code.code == key) {
            return key;
        }
    }
    return {};
}

bool CollectUpgradeFiles(PackageKind kind, const std::string& serial, const std::string& packageVersion,
                         const std::string& deviceVersion, PackageFiles& files) {
    if (kind != PackageKind::Sensor) {
        return true;
    }
    const std::string key = SeriesKeyOf(serial);
    if (key.empty()) {
        return false;
    }
    const auto newer = CompareVersions(packageVersion, "2.6");
    if (!newer) {
        return false;
    }
    const std::string arch = serial.compare(0, 3, kSeries25Key) == 0 ? "aarch64/" : "arm/";
    const std::size_t dash = serial.find('-');
    const std::string modelKey = key + (dash != std::string::npos && dash >= 1 ? serial.substr(dash) : "");
    PackageFiles kept;
    for (PackageFile& file : files) {
        const std::string& path = file.source;
        bool keep = true;
        if (const std::size_t at = path.find("pl.bin/"); at != std::string::npos) {
            keep = ComponentAfter(path, at + 7) == modelKey;
            file.destination = path.substr(0, at) + BaseName(path);
        } else if (const std::size_t arm = path.find("arm/"); arm != std::string::npos) {
            keep = arch == "arm/";
            file.destination = path.substr(0, arm) + BaseName(path);
        } else if (const std::size_t a64 = path.find("aarch64/"); a64 != std::string::npos) {
            keep = arch == "aarch64/";
            file.destination = path.substr(0, a64) + BaseName(path);
        } else if (path.find("win64/") != std::string::npos) {
            keep = false;
        }
        if (keep && *newer >= 0 && path.find("/Data/Vek/Project.json") != std::string::npos) {
            keep = CompareVersions(packageVersion, deviceVersion) == std::optional<int>(0);
        }
        if (keep) {
            kept.push_back(std::move(file));
        }
    }
    files = std::move(kept);
    return true;
}

}  // namespace Quorvane::upgrade_core
