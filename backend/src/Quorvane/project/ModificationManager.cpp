#include "Quorvane/project/ModificationManager.h"

#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/StoreFiles.h"
#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

namespace Quorvane::project {

namespace {

std::vector<std::string> VersionParts(const std::string& version) {
    std::vector<std::string> parts;
    if (version.empty()) {
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Digit runs of any length compare by value without converting them.
int CompareParts(const std::string& first, const std::string& second) {
    if (AllDigits(first) && AllDigits(second)) {
        const std::string a = first.substr(std::min(first.find_first_not_of('0'), first.size()));
        const std::string b = second.substr(std::min(second.find_first_not_of('0'), second.size()));
        if (a.size() != b.size()) {
            return a.size() < b.size() ? -1 : 1;
        }
        return a == b ? 0 : (a < b ? -1 : 1);
    }
    return first == second ? 0 : (first < second ? -1 : 1);
}

std::string StringMember(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return {};
    }
    const Json::Value& member = object[key];
    return member.isString() ? member.asString() : std::string();
}

bool SameCode(const Json::Value& member, std::uint8_t code) {
    return member.isIntegral() && member.isConvertibleTo(Json::intValue) && member.asInt() == code;
}

}  // namespace

void ModificationManager::OnStartUp() {
    tools::ToolJobAccess::RegisterToolKindModified(
        [this](std::uint8_t classify, std::uint8_t type) { return GetToolModifiedState(classify, type); });
}

// The function above reaches this object: it goes before it does.
void ModificationManager::OnShutDown() { tools::ToolJobAccess::UnRegisterToolKindModified(); }

int ModificationManager::CompareVersions(const std::string& first, const std::string& second) {
    const auto a = VersionParts(first);
    const auto b = VersionParts(second);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (const int order = CompareParts(a[i], b[i]); order != 0) {
            return order;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void ModificationManager::Init() {
    version_changed_ = false;
    program_version_ = GetVersion();
    history_path_ = utility::filesystem::GetWorkingDirectory() + "/Data/Vek/HistoryVersion.json";
    OpenHistoryModificationFile(history_path_);
}

bool ModificationManager::OpenHistoryModificationFile(const std::string& path) {
    history_loaded_ = false;
    history_unreadable_ = false;
    history_ = Json::Value(Json::objectValue);
    if (!utility::filesystem::FileExists(path)) {
        return false;
    }
    std::string text;
    std::string error;
    Json::Value read;
    if (!StoreFiles::Read(path, text, &error) || !utility::ParseJsonFileText(text, read, &error) ||
        !read.isObject() || (read.isMember("version_list") && !read["version_list"].isArray())) {
        spdlog::warn("{} is no tool-data history ({}); it is treated as empty", path,
                     error.empty() ? "not a history object" : error);
        history_unreadable_ = true;
        return false;
    }
    history_ = std::move(read);
    history_loaded_ = true;
    return true;
}

bool ModificationManager::SearchFileContent(const std::string& version) const {
    if (!history_loaded_) {
        return false;
    }
    for (const auto& element : history_["version_list"]) {
        if (element.isObject() && element["version"].isString() && element["version"].asString() == version) {
            return true;
        }
    }
    return false;
}

void ModificationManager::MergeModificationToJson(const Json::Value& entry) {
    history_["version_list"].append(entry);
    history_loaded_ = true;
}

bool ModificationManager::SaveHistoryModification() const {
    if (!history_loaded_) {
        return false;
    }
    if (history_unreadable_) {
        if (StoreFiles::KeepAside(history_path_).empty()) {
            return false;
        }
        history_unreadable_ = false;
    }
    return StoreFiles::Write(history_path_, utility::JsonToStdString(history_));
}

void ModificationManager::SetProjectVersion(const std::string& version) {
    project_version_ = version;
    version_changed_ = project_version_ != program_version_;
}

bool ModificationManager::GetToolModifiedState(std::uint8_t classify, std::uint8_t type) const {
    if (!history_loaded_ || program_version_ == project_version_) {
        return false;
    }
    const bool programNewer = CompareVersions(program_version_, project_version_) > 0;
    const std::string& lower = programNewer ? project_version_ : program_version_;
    const std::string& upper = programNewer ? program_version_ : project_version_;
    for (const auto& element : history_["version_list"]) {
        const std::string version = StringMember(element, "version");
        if (CompareVersions(lower, version) >= 0 || CompareVersions(version, upper) > 0) {
            continue;
        }
        const Json::Value& tools = element["tool_list"];
        if (!tools.isArray()) {
            continue;
        }
        for (const auto& tool : tools) {
            if (tool.isObject() && SameCode(tool["EToolClassify"], classify) && SameCode(tool["ToolType"], type)) {
                return true;
            }
        }
    }
    return false;
}

VersionModification::VersionModification() { modifications_.push_back({"0.0.0.0", {{0, 0}, {0, 0}}}); }

void VersionModification::MoveModificationToJson() {
    auto& manager = ModificationManager::Instance();
    if (modifications_.empty() || !manager.IsVersionChanged()) {
        return;
    }
    for (const auto& [version, kinds] : modifications_) {
        if (manager.SearchFileContent(version)) {
            continue;
        }
        Json::Value entry(Json::objectValue);
        entry["version"] = version;
        entry["tool_list"] = Json::Value(Json::arrayValue);
        for (const auto& [classify, type] : kinds) {
            Json::Value tool(Json::objectValue);
            tool["EToolClassify"] = classify;
            tool["ToolType"] = type;
            entry["tool_list"].append(std::move(tool));
        }
        manager.MergeModificationToJson(entry);
    }
    // Written also when nothing was merged; a failure is only logged.
    manager.SaveHistoryModification();
}

}  // namespace Quorvane::project
