/*
 * Keeps numbered copies of the project file in the Data/Vek folder under the working directory and
 * tracks which one equals it. OnStartUp sets the base path and fills the list from the folder, so
 * it has to run before the other methods. Record and Load copy in opposite directions, but both
 * read first, write second and change the members last. A failed read or write therefore leaves
 * the list and the active number as they were.
 */
#include "Quorvane/project/ProjectRecord.h"

#include "Quorvane/project/StoreFiles.h"
#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Quorvane {

namespace {

// The number of a record file: a name whose part before its last extension
// is "Project_" followed by decimal digits, which may go on with anything
// ("Project_12.txt" is 12, "Project_7_old.json" is 7). None without a digit
// right after the "_" or for a number beyond 64 bits.
std::optional<std::uint64_t> RecordNumber(const std::string& name) {
    static const std::string prefix = "Project_";
    const std::size_t dot = name.rfind('.');
    // Only the last extension is cut: "Project_5.json.refused" becomes "Project_5.json", and the
    // digits then stop at the dot, giving 5.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    if (stem.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    std::size_t at = prefix.size();
    for (; at < stem.size() && std::isdigit(static_cast<unsigned char>(stem[at])); ++at) {
        const std::uint64_t digit = static_cast<unsigned char>(stem[at]) - '0';
        // Tested before multiplying, since the product could wrap. For 18446744073709551615 the
        // last step compares 1844674407370955161 with (max - 5) / 10, which is equal and passes; a
        // last digit of 6 lowers the limit by one and is refused.
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        number = number * 10 + digit;
    }
    if (at == prefix.size()) {
        return std::nullopt;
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
    // Visited by number, then name, so that of several equal records the
    // highest wins whatever order the folder lists them in.
    std::set<std::pair<std::uint64_t, std::string>> found;
    for (const auto& path : files) {
        if (const auto number = RecordNumber(utility::filesystem::GetFileNameWithoutDirectory(path))) {
            found.emplace(*number, path);
        }
    }
    for (const auto& [number, path] : found) {
        // Listed whether or not it can be read; only the comparison below needs the content. A
        // project file that exists but cannot be read matches no record.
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
    // One record goes per save, the smallest; the record just written is
    // never the one that goes.
    if (records_.size() > max_records_) {
        // With 2 to 6 kept, saving 1 makes six; 1 is the smallest but was just written, so 2 goes.
        auto oldest = records_.begin();
        if (*oldest == number) {
            ++oldest;
        }
        // A file that is already gone counts as removed, so its number still leaves the list.
        if (!utility::filesystem::RemoveFile(RecordPath(*oldest)) &&
            utility::filesystem::FileExists(RecordPath(*oldest))) {
            spdlog::error("record {} could not be removed; it stays listed", *oldest);
        } else {
            records_.erase(oldest);
        }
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
        // The error is empty when the text parses but is no object, such as "[1]".
        spdlog::error("record {} not restored, the project file is kept: {}", number,
                      error.empty() ? "it is no project" : error);
        return false;
    }
    // The text is written as it was read, not from the parsed value, so the two files stay equal
    // and the next start finds this record active.
    if (!project::StoreFiles::Write(ProjectPath(), content)) {
        return false;
    }
    active_record_ = number;
    return true;
}

bool ProjectRecord::ConvertToJsonValue(Json::Value& value) const {
    // Set up front, so that without records the key holds an empty array instead of null.
    value["project_record"] = Json::Value(Json::arrayValue);
    for (const auto number : records_) {
        // The cast picks the JSON library's own 64-bit type, as std::uint64_t can be a different
        // one on some platforms and leave the overload ambiguous.
        value["project_record"].append(static_cast<Json::UInt64>(number));
    }
    value["active_pro_record_index"] = static_cast<Json::UInt64>(active_record_);
    return true;
}

}  // namespace Quorvane
