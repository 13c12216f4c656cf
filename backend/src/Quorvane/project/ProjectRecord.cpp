#include "Quorvane/project/ProjectRecord.h"

#include "Quorvane/core/FileSystem.h"
#include "Quorvane/project/StoreFiles.h"
#include "common/utility/JsonText.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace Quorvane {

namespace {

// The number of a name "Project_<decimal digits>.json"; none for any other
// name or a number beyond 64 bits.
std::optional<std::uint64_t> RecordNumber(const std::string& name) {
    static const std::string prefix = "Project_";
    static const std::string suffix = ".json";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (std::size_t at = prefix.size(); at < name.size() - suffix.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        if (!std::isdigit(c)) {
            return std::nullopt;
        }
        const std::uint64_t digit = c - '0';
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        number = number * 10 + digit;
    }
    return number;
}

}  // namespace

std::string ProjectRecord::RecordPath(std::uint64_t number) const {
    return base_path_ + "_" + std::to_string(number) + ".json";
}

void ProjectRecord::OnStartUp() {
    base_path_ = utility::filesystem::GetWorkingDirectory() + "/Data/Vek/Project";
    std::string project;
    std::string error;
    const bool haveProject = project::StoreFiles::Read(ProjectPath(), project, &error);
    std::vector<std::string> files;
    utility::filesystem::ListFilesInDirectory(utility::filesystem::GetWorkingDirectory() + "/Data/Vek/", files);
    // Visited by number, so that of several equal records the highest wins.
    std::map<std::uint64_t, std::string> found;
    for (const auto& path : files) {
        if (const auto number = RecordNumber(utility::filesystem::GetFileNameWithoutDirectory(path))) {
            found[*number] = path;
        }
    }
    for (const auto& [number, path] : found) {
        records_.insert(number);
        std::string content;
        if (project::StoreFiles::Read(path, content, &error) && (haveProject || !utility::filesystem::FileExists(ProjectPath())) &&
            content == project) {
            active_record_ = number;
        }
    }
}

bool ProjectRecord::Record(std::uint64_t number) {
    std::string project;
    std::string error;
    if (!project::StoreFiles::Read(ProjectPath(), project, &error)) {
        spdlog::error("record {} not saved: the project file cannot be read: {}", number, error);
        return false;
    }
    if (!project::StoreFiles::Write(RecordPath(number), project)) {
        return false;
    }
    records_.insert(number);
    // The record just written is never the one that goes.
    for (auto oldest = records_.begin(); records_.size() > max_records_ && oldest != records_.end();) {
        if (*oldest == number) {
            ++oldest;
            continue;
        }
        if (!utility::filesystem::RemoveFile(RecordPath(*oldest)) &&
            utility::filesystem::FileExists(RecordPath(*oldest))) {
            spdlog::error("record {} could not be removed; it stays listed", *oldest);
            ++oldest;
            continue;
        }
        oldest = records_.erase(oldest);
    }
    active_record_ = number;
    return true;
}

bool ProjectRecord::Load(std::uint64_t number) {
    if (records_.count(number) == 0) {
        return false;
    }
    std::string content;
    std::string error;
    Json::Value parsed;
    if (!project::StoreFiles::Read(RecordPath(number), content, &error) ||
        !utility::ParseJsonFileText(content, parsed, &error) || !parsed.isObject()) {
        spdlog::error("record {} not restored, the project file is kept: {}", number,
                      error.empty() ? "it is no project" : error);
        return false;
    }
    if (!project::StoreFiles::Write(ProjectPath(), content)) {
        return false;
    }
    active_record_ = number;
    return true;
}

bool ProjectRecord::ConvertToJsonValue(Json::Value& value) const {
    for (const auto number : records_) {
        value["project_record"].append(static_cast<Json::UInt64>(number));
    }
    value["active_pro_record_index"] = static_cast<Json::UInt64>(active_record_);
    return true;
}

}  // namespace Quorvane
