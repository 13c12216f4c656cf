#include "Quorvane/Tools/profile/AdvancedHeightMasters.h"

#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/core/FileSystem.h"
#include "Quorvane/records/ProfileData.h"
#include "common/utility/JsonText.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr const char* g_advance_height_pre_fix = "AdvanceHeight_";
constexpr const char* g_advance_height_pos_fix = "pdat";

bool IsSlot(int slot) {
    return slot >= 0 && slot < AdvancedHeightMasters::kSlotCount;
}

std::array<AdvancedHeightMasters::Slot, AdvancedHeightMasters::kSlotCount>& Table() {
    static std::array<AdvancedHeightMasters::Slot, AdvancedHeightMasters::kSlotCount> table;
    return table;
}

bool& Scanned() {
    static bool scanned = false;
    return scanned;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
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

std::string AdvancedHeightMasters::Folder() {
    return utility::filesystem::GetWorkingDirectory() + "/Data/Vek/Tools/AdvanceHeight/";
}

std::string AdvancedHeightMasters::FileNameOfSlot(int slot) {
    return std::string(g_advance_height_pre_fix) + std::to_string(slot) + "." + g_advance_height_pos_fix;
}

std::optional<int> AdvancedHeightMasters::SlotOfFileName(const std::string& fileName) {
    const std::string prefix = g_advance_height_pre_fix;
    const std::string suffix = std::string(".") + g_advance_height_pos_fix;
    if (fileName.size() <= prefix.size() + suffix.size() || fileName.compare(0, prefix.size(), prefix) != 0 ||
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    // Only names this tool writes: a foreign file is never used or deleted.
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) {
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

void AdvancedHeightMasters::Scan() {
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
    utility::filesystem::ListFilesInDirectoryWithExtension(folder, g_advance_height_pos_fix, files);
    for (const auto& file : files) {
        const std::string name = utility::filesystem::GetFileNameWithoutDirectory(file);
        if (const auto slot = SlotOfFileName(name)) {
            Table()[static_cast<std::size_t>(*slot)].name = name;
        }
    }
}

std::optional<int> AdvancedHeightMasters::Reserve() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto& entry = Table()[static_cast<std::size_t>(slot)];
        if (entry.name.empty()) {
            entry.name = FileNameOfSlot(slot);
            entry.profile.reset();
            return slot;
        }
    }
    return std::nullopt;
}

bool AdvancedHeightMasters::Write(int slot, const scan::ProfileData& profile) {
    if (!IsSlot(slot)) {
        return false;
    }
    auto& entry = Table()[static_cast<std::size_t>(slot)];
    if (entry.name.empty()) {
        return false;
    }
    utility::filesystem::MakeDirectoryHierarchy(Folder());
    if (!utility::filesystem::WriteFileAtomically(Folder() + entry.name, TemplateMasterStore::MasterText(profile))) {
        // Nothing on disk: the slot is free again.
        entry = Slot{};
        return false;
    }
    entry.profile = std::make_shared<scan::ProfileData>(profile);
    return true;
}

bool AdvancedHeightMasters::Load(int slot) {
    if (!IsSlot(slot)) {
        return false;
    }
    auto& entry = Table()[static_cast<std::size_t>(slot)];
    if (!entry.profile && !entry.name.empty()) {
        entry.profile = ReadProfileFile(entry.name);
    }
    return entry.profile != nullptr;
}

bool AdvancedHeightMasters::Remove(int slot) {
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

bool AdvancedHeightMasters::HasFreeSlot() {
    for (const auto& entry : Table()) {
        if (entry.name.empty()) {
            return true;
        }
    }
    return false;
}

bool AdvancedHeightMasters::HasNamedSlot() {
    return HighestNamedSlot() >= 0;
}

int AdvancedHeightMasters::HighestNamedSlot() {
    for (int slot = kSlotCount - 1; slot >= 0; --slot) {
        if (!Table()[static_cast<std::size_t>(slot)].name.empty()) {
            return slot;
        }
    }
    return -1;
}

const AdvancedHeightMasters::Slot* AdvancedHeightMasters::Get(int slot) {
    return IsSlot(slot) ? &Table()[static_cast<std::size_t>(slot)] : nullptr;
}

void AdvancedHeightMasters::Forget() {
    Table() = {};
    Scanned() = false;
}

std::shared_ptr<scan::ProfileData> ReadProfileFile(const std::string& fileName) {
    std::string text;
    auto profile = std::make_shared<scan::ProfileData>();
    if (!ReadWholeFile(AdvancedHeightMasters::Folder() + fileName, text) ||
        !TemplateMasterStore::ParseMasterText(text, *profile)) {
        return nullptr;
    }
    // A grid step of zero, below zero or not a number is no grid: no master.
    if (!std::isfinite(profile->resolution) || profile->resolution <= 0.0) {
        return nullptr;
    }
    return profile;
}

}  // namespace Quorvane::tools
