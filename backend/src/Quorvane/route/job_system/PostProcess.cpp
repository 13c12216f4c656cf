#include "Quorvane/route/job_system/PostProcess.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace Quorvane {
namespace {

constexpr const char* kDataFolder = "/Data/Vek";
constexpr const char* kAdditionalInfo = "/Data/Vek/AdditionalInfo.json";
constexpr const char* kTemplateMasters = "/Data/Vek/Tools/TemplateMatch";
// The oldest version whose project file a newer one reads.
constexpr const char* kProjectCarryVersion = "2.6.0.1";

struct CarriedFile {
    const char* file;
    bool required;
};

constexpr CarriedFile kCarriedFiles[] = {
    {"/Data/Vek/exparam.txt", true},
    {"/Data/Vek/DeviceInfo.json", true},
    {"/Data/Vek/Settings.json", true},
    {"/Data/Vek/HistoryVersion.json", false},
};

void Say(const std::string& line) {
    std::cout << line << std::endl;
}

void SayFileSystemError(const fs::filesystem_error& error) {
    Say(std::string("what():  ") + error.what());
    Say("path1(): " + error.path1().string());
    Say("path2(): " + error.path2().string());
    Say("code().value():    " + std::to_string(error.code().value()));
    Say("code().message():  " + error.code().message());
    Say(std::string("code().category(): ") + error.code().category().name());
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// The project file and its numbered records ("Project_<n>.json") in a data folder.
bool IsProjectFile(const std::string& name) {
    if (name == "Project.json") {
        return true;
    }
    const std::string prefix = "Project_";
    const std::string suffix = ".json";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    for (std::size_t at = prefix.size(); at < name.size() - suffix.size(); ++at) {
        if (name[at] < '0' || name[at] > '9') {
            return false;
        }
    }
    return true;
}

std::vector<std::string> ProjectFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsProjectFile(name) && it->symlink_status().type() == fs::file_type::regular) {
            names.push_back(name);
        }
    }
    return names;
}

// The sensor's project and records replace whatever the package holds: the
// desktop program may ship one, and the sensor's own jobs must survive.
void CarryProject(const std::string& running, const std::string& target) {
    const std::string from = running + kDataFolder;
    const std::string to = target + kDataFolder;
    if (!Exists(from + "/Project.json")) {
        return;
    }
    for (const std::string& name : ProjectFilesIn(to)) {
        fs::remove(to + "/" + name);
    }
    for (const std::string& name : ProjectFilesIn(from)) {
        fs::copy_file(from + "/" + name, to + "/" + name, fs::copy_options::overwrite_existing);
    }
}

// Taught masters are the user's data: each goes where the package has none.
void CarryTemplateMasters(const std::string& running, const std::string& target) {
    const std::string from = running + kTemplateMasters;
    if (!fs::is_directory(fs::symlink_status(from))) {
        return;
    }
    const std::string to = target + kTemplateMasters;
    fs::create_directories(to);
    fs::copy(from, to,
             fs::copy_options::recursive | fs::copy_options::skip_existing | fs::copy_options::skip_symlinks);
}

std::pair<bool, Json::Value> GetJsonValueFromFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return {false, Json::Value()};
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    Json::Value value;
    std::string ignored;
    try {
        const bool parsed = Json::parseFromStream(builder, stream, &value, &ignored);
        return {parsed, value};
    } catch (const std::exception&) {
        return {false, Json::Value()};  // nested too deep
    }
}

// The package's additional information, each member the sensor already has
// taking the sensor's value.
bool MergeAdditionalInfo(const std::string& running, const std::string& target) {
    const std::string oldPath = running + kAdditionalInfo;
    const std::string newPath = target + kAdditionalInfo;
    if (!Exists(oldPath) || !Exists(newPath)) {
        return false;
    }
    const auto [oldRead, oldInfo] = GetJsonValueFromFile(oldPath);
    auto [newRead, newInfo] = GetJsonValueFromFile(newPath);
    if (!oldRead || !newRead) {
        return false;
    }
    try {
        for (const std::string& name : newInfo.getMemberNames()) {
            if (oldInfo.isMember(name)) {
                newInfo[name] = oldInfo[name];
            }
        }
    } catch (const Json::Exception&) {
        return false;  // a document that is neither an object nor null has no members
    }
    Json::StreamWriterBuilder writer;
    writer["commentStyle"] = "None";
    writer["indentation"] = "\t";
    return utility::filesystem::WriteFileAtomically(newPath, Json::writeString(writer, newInfo));
}

bool InitFilesProcess(const std::string& running, const std::string& target, const std::string& version) {
    const std::string destinationFolder = target + kDataFolder;
    try {
        for (const CarriedFile& carried : kCarriedFiles) {
            const std::string source = running + carried.file;
            if (!Exists(source)) {
                if (carried.required) {
                    return false;
                }
                continue;
            }
            if (!Exists(destinationFolder)) {
                return false;
            }
            // The package must not bring these: they are the sensor's own.
            fs::copy_file(source, target + carried.file, fs::copy_options::none);
        }
        if (route::CompareVersions(GetVersion(), kProjectCarryVersion) >= 0 &&
            route::CompareVersions(version, kProjectCarryVersion) > 0) {
            CarryProject(running, target);
        }
        CarryTemplateMasters(running, target);
    } catch (const fs::filesystem_error& error) {
        SayFileSystemError(error);
        return false;
    }
    return MergeAdditionalInfo(running, target);
}

// The decimal digits a version part starts with, without leading zeros.
std::string PartNumber(const std::string& part) {
    std::size_t end = 0;
    while (end < part.size() && part[end] >= '0' && part[end] <= '9') {
        ++end;
    }
    std::size_t start = 0;
    while (start < end && part[start] == '0') {
        ++start;
    }
    return part.substr(start, end - start);
}

std::vector<std::string> VersionParts(const std::string& version) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = version.find('.', start);
        parts.push_back(
            PartNumber(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

}  // namespace

namespace route {

int CompareVersions(const std::string& a, const std::string& b) {
    std::vector<std::string> left = VersionParts(a);
    std::vector<std::string> right = VersionParts(b);
    const std::size_t count = std::max(left.size(), right.size());
    left.resize(count);
    right.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Digits without leading zeros: the longer number is the larger.
        if (left[i].size() != right[i].size()) {
            return left[i].size() < right[i].size() ? -1 : 1;
        }
        if (const int order = left[i].compare(right[i]); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return 0;
}

PostProcess::PostProcessResult& PostProcess::Process(const std::string& runningFolder,
                                                     const std::string& targetFolder) {
    result_.message.clear();
    result_.success = InitFilesProcess(runningFolder, targetFolder, upgrade_version_);
    if (result_.success) {
        platform::DevicePlatform::RunSystemCommand("sync", "upgrade data carried over");
    }
    return result_;
}

}  // namespace route
}  // namespace Quorvane
