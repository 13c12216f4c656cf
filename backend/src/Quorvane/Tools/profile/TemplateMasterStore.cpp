#include "Quorvane/Tools/profile/TemplateMasterStore.h"

#include "Quorvane/core/FileSystem.h"
#include "Quorvane/records/ProfileData.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr const char* g_template_match_pre_fix = "TemplateMatch_";
constexpr const char* g_template_match_pos_fix = "pdat";

bool IsSlot(int slot) {
    return slot >= 0 && slot < TemplateMasterStore::kSlotCount;
}

std::string SlotFileName(int slot) {
    return std::string(g_template_match_pre_fix) + std::to_string(slot) + "." + g_template_match_pos_fix;
}

bool ReadNumbers(const Json::Value& list, std::vector<double>& out) {
    if (!list.isArray()) {
        return false;
    }
    out.clear();
    out.reserve(list.size());
    for (const auto& item : list) {
        if (!item.isNumeric()) {
            return false;
        }
        out.push_back(item.asDouble());
    }
    return true;
}

bool ReadText(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    file.seekg(0, std::ios::end);
    const auto size = file.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > utility::kMaxJsonTextBytes) {
        return false;
    }
    file.seekg(0);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return static_cast<bool>(file) || file.eof();
}

}  // namespace

std::array<TemplateMasterStore::Slot, TemplateMasterStore::kSlotCount>& TemplateMasterStore::Table() {
    static std::array<Slot, kSlotCount> table;
    return table;
}

bool& TemplateMasterStore::Scanned() {
    static bool scanned = false;
    return scanned;
}

std::string TemplateMasterStore::Folder() {
    return utility::filesystem::GetWorkingDirectory() + "/Data/Vek/Tools/TemplateMatch/";
}

std::optional<int> TemplateMasterStore::SlotOfFileName(const std::string& fileName) {
    const std::string prefix = g_template_match_pre_fix;
    const std::string suffix = std::string(".") + g_template_match_pos_fix;
    if (fileName.size() <= prefix.size() + suffix.size() || fileName.compare(0, prefix.size(), prefix) != 0 ||
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) {
        return std::nullopt;
    }
    int slot = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        slot = slot * 10 + (c - '0');
    }
    return slot;
}

void TemplateMasterStore::Scan() {
    if (Scanned()) {
        return;
    }
    Scanned() = true;
    const std::string folder = Folder();
    if (!utility::filesystem::DirectoryExists(folder)) {
        utility::filesystem::MakeDirectoryHierarchy(folder);
        return;
    }
    std::vector<std::string> files;
    utility::filesystem::ListFilesInDirectoryWithExtension(folder, g_template_match_pos_fix, files);
    for (const auto& file : files) {
        const std::string name = utility::filesystem::GetFileNameWithoutDirectory(file);
        // Only our own names: a foreign file is never used or deleted.
        if (const auto slot = SlotOfFileName(name)) {
            Table()[static_cast<std::size_t>(*slot)].name = name;
        }
    }
}

std::optional<int> TemplateMasterStore::Reserve() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto& entry = Table()[static_cast<std::size_t>(slot)];
        if (entry.name.empty()) {
            entry.name = SlotFileName(slot);
            entry.profile.reset();
            return slot;
        }
    }
    return std::nullopt;
}

std::string TemplateMasterStore::MasterText(const scan::ProfileData& profile) {
    Json::Value root(Json::objectValue);
    Json::Value xs(Json::arrayValue);
    Json::Value zs(Json::arrayValue);
    for (double x : profile.profile_data_x32) {
        xs.append(x);
    }
    for (double z : profile.profile_data_z32) {
        zs.append(z);
    }
    root["x_profile_data"] = xs;
    root["z_profile_data"] = zs;
    root["order"] = profile.order_;
    root["niform_sample"] = profile.uniform_sampling;
    root["resolution"] = profile.resolution;
    root["x_sample_begin"] = profile.x_begin;
    root["x_sample_end"] = profile.x_end;
    root["x_trans"] = profile.alignment_shift_x;
    root["z_trans"] = profile.alignment_shift_z;
    return utility::JsonToStdString(root, "");
}

bool TemplateMasterStore::ParseMasterText(const std::string& text, scan::ProfileData& profile) {
    Json::Value root;
    if (!utility::ParseJsonText(text, root, nullptr, false) || !root.isObject()) {
        return false;
    }
    std::vector<double> xs;
    std::vector<double> zs;
    if (!ReadNumbers(root["x_profile_data"], xs) || !ReadNumbers(root["z_profile_data"], zs) ||
        xs.size() != zs.size()) {
        return false;
    }
    const Json::Value& order = root["order"];
    const Json::Value& uniform = root["niform_sample"];
    if (!order.isBool() || !uniform.isBool() || !root["resolution"].isNumeric() ||
        !root["x_sample_begin"].isNumeric() || !root["x_sample_end"].isNumeric()) {
        return false;
    }
    double shift[2] = {0.0, 0.0};
    const char* optional[2] = {"x_trans", "z_trans"};
    for (int i = 0; i < 2; ++i) {
        if (root.isMember(optional[i])) {
            if (!root[optional[i]].isNumeric()) {
                return false;
            }
            shift[i] = root[optional[i]].asDouble();
        }
    }
    scan::ProfileData read;
    read.profile_data_x32 = std::move(xs);
    read.profile_data_z32 = std::move(zs);
    read.order_ = order.asBool();
    read.uniform_sampling = uniform.asBool();
    read.resolution = root["resolution"].asDouble();
    read.x_begin = root["x_sample_begin"].asDouble();
    read.x_end = root["x_sample_end"].asDouble();
    read.alignment_shift_x = shift[0];
    read.alignment_shift_z = shift[1];
    read.y_values.assign(read.profile_data_x32.size(), 0.0);
    profile = std::move(read);
    return true;
}

bool TemplateMasterStore::Write(int slot, const scan::ProfileData& profile) {
    if (!IsSlot(slot)) {
        return false;
    }
    auto& entry = Table()[static_cast<std::size_t>(slot)];
    if (entry.name.empty()) {
        return false;
    }
    utility::filesystem::MakeDirectoryHierarchy(Folder());
    if (!utility::filesystem::WriteFileAtomically(Folder() + entry.name, MasterText(profile))) {
        // Nothing on disk: the slot is free again.
        entry = Slot{};
        return false;
    }
    entry.profile = std::make_shared<scan::ProfileData>(profile);
    return true;
}

bool TemplateMasterStore::Load(int slot) {
    if (!IsSlot(slot)) {
        return false;
    }
    auto& entry = Table()[static_cast<std::size_t>(slot)];
    if (entry.profile) {
        return true;
    }
    std::string text;
    auto profile = std::make_shared<scan::ProfileData>();
    if (entry.name.empty() || !ReadText(Folder() + entry.name, text) || !ParseMasterText(text, *profile)) {
        return false;
    }
    entry.profile = profile;
    return true;
}

bool TemplateMasterStore::Remove(int slot) {
    if (!IsSlot(slot)) {
        return false;
    }
    auto& entry = Table()[static_cast<std::size_t>(slot)];
    if (entry.name.empty() || !utility::filesystem::RemoveFile(Folder() + entry.name)) {
        return false;
    }
    entry = Slot{};
    return true;
}

bool TemplateMasterStore::HasFreeSlot() {
    for (const auto& entry : Table()) {
        if (entry.name.empty()) {
            return true;
        }
    }
    return false;
}

bool TemplateMasterStore::HasNamedSlot() {
    return HighestNamedSlot() >= 0;
}

int TemplateMasterStore::HighestNamedSlot() {
    for (int slot = kSlotCount - 1; slot >= 0; --slot) {
        if (!Table()[static_cast<std::size_t>(slot)].name.empty()) {
            return slot;
        }
    }
    return -1;
}

const TemplateMasterStore::Slot* TemplateMasterStore::Get(int slot) {
    return IsSlot(slot) ? &Table()[static_cast<std::size_t>(slot)] : nullptr;
}

void TemplateMasterStore::Forget() {
    Table() = {};
    Scanned() = false;
}

}  // namespace Quorvane::tools
