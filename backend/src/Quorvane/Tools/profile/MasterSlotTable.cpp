/*
 * Keeps a table of numbered slots in step with a folder of JSON profile files. Scan takes the
 * names from the folder, Reserve claims a free slot in memory, Write puts a profile on disk under
 * the claimed name, and Load reads a file when its profile is first wanted. A slot counts as taken
 * once it has a name, whether or not its profile is loaded. Scan has to come first, because until
 * then files already in the folder are unknown to the table.
 */
#include "Quorvane/Tools/profile/MasterSlotTable.h"

#include "Quorvane/records/ProfileData.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr const char* kMasterExtension = "pdat";

// Guards the casts to size_t below, where a negative slot would turn into a huge index.
bool IsSlot(int slot) {
    return slot >= 0 && slot < MasterSlotTable::kSlotCount;
}

// A failure part way leaves the numbers read so far in out, so callers must drop the list when
// this returns false.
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

bool ReadWholeFile(const std::string& path, std::string& text) {
    // Only a regular file within the JSON text limit; nothing planted at the
    // path can block or exhaust the reader.
    return utility::filesystem::ReadTextFile(path, text, nullptr, utility::kMaxJsonTextBytes);
}

}  // namespace

MasterSlotTable::MasterSlotTable(std::string folderName, std::string filePrefix, bool needsGrid)
    : folder_name_(std::move(folderName)), file_prefix_(std::move(filePrefix)), needs_grid_(needsGrid) {}

// Built from the working directory at each call, while the table keeps what Scan found. After a
// change of directory the two agree again once Forget and Scan have run.
std::string MasterSlotTable::Folder() const {
    return utility::filesystem::GetWorkingDirectory() + "/Data/Vek/Tools/" + folder_name_ + "/";
}

// SlotOfFileName reads the number after the first underscore, so the prefix needs its one
// underscore at the end. With "m_" slot 7 reads back as 7; with "a_b_" the file a_b_7.pdat would
// read back as 0.
std::string MasterSlotTable::FileNameOfSlot(int slot) const {
    return file_prefix_ + std::to_string(slot) + "." + kMasterExtension;
}

// Examples: "m_12.PDAT" and "m_12b.pdat" give 12 and "m_x.pdat" gives 0, while "m_100.pdat",
// "m_-1.pdat" and "m7.pdat" give none.
std::optional<int> MasterSlotTable::SlotOfFileName(const std::string& fileName) const {
    const std::string name = utility::filesystem::GetFileNameWithoutDirectory(fileName);
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != kMasterExtension) {
        return std::nullopt;
    }
    // The number after the first "_", read from its start as a decimal
    // (leading blanks and a sign allowed, 0 when no digit comes first).
    const std::string base = utility::filesystem::GetFileNameWithoutExtension(name);
    const std::size_t underscore = base.find('_');
    if (underscore == std::string::npos || underscore + 1 >= base.size()) {
        return std::nullopt;
    }
    // Out of range (also past the long long) reads as a number no slot has.
    const long long value = std::strtoll(base.c_str() + underscore + 1, nullptr, 10);
    if (value < 0 || value >= kSlotCount) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

void MasterSlotTable::Scan() {
    if (scanned_) {
        return;
    }
    // Set before the folder is looked at, so a missing folder is not searched again on the next
    // call.
    scanned_ = true;
    const std::string folder = Folder();
    if (!utility::filesystem::DirectoryExists(folder)) {
        utility::filesystem::MakeDirectoryHierarchy(folder);
        return;
    }
    std::vector<std::string> files;
    utility::filesystem::ListFilesInDirectoryWithExtension(folder, kMasterExtension, files);
    // Names alone are taken; contents wait for Load. The name is kept as found, so a file with
    // another prefix stays in use under its own name. If two files carry the same number, the one
    // listed last gets the slot.
    for (const auto& file : files) {
        const std::string name = utility::filesystem::GetFileNameWithoutDirectory(file);
        if (const auto slot = SlotOfFileName(name)) {
            slots_[static_cast<std::size_t>(*slot)].name = name;
        }
    }
}

// The claim exists in memory alone until Write creates the file, and meanwhile the slot counts as
// named. With 0 and 1 named, the result is 2 unless its file name is taken on disk, in which case
// the search goes on to 3.
std::optional<int> MasterSlotTable::Reserve() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry.name.empty() && utility::filesystem::FileExists(Folder() + FileNameOfSlot(slot))) {
            // Something that is no master file (a directory, say) holds the
            // slot's name: it could never be written.
            spdlog::warn("master slot {} skipped: {} is taken by something else", slot,
                         Folder() + FileNameOfSlot(slot));
            continue;
        }
        if (entry.name.empty()) {
            entry.name = FileNameOfSlot(slot);
            entry.profile.reset();
            return slot;
        }
    }
    return std::nullopt;
}

bool MasterSlotTable::Write(int slot, const scan::ProfileData& profile, std::string* error) {
    std::string reason;
    // Logs before handing the text over, since the move leaves it unspecified.
    const auto fail = [&](std::string why) {
        spdlog::error("master slot {} of {} not written: {}", slot, Folder(), why);
        if (error != nullptr) {
            *error = std::move(why);
        }
        return false;
    };
    if (!IsSlot(slot)) {
        return fail("no such slot");
    }
    auto& entry = slots_[static_cast<std::size_t>(slot)];
    if (entry.name.empty()) {
        return fail("the slot is not reserved");
    }
    utility::filesystem::MakeDirectoryHierarchy(Folder());
    const bool written =
        utility::filesystem::WriteFileAtomically(Folder() + entry.name, MasterText(profile), &reason);
    // Asks the system to flush its buffers, so a finished write does not sit in memory alone when
    // power is lost.
    platform::DevicePlatform::RunSystemCommand("sync", "a master profile is written");
    if (!written) {
        // Nothing on disk: the slot is free again.
        entry = Slot{};
        return fail(reason);
    }
    // The table keeps its own copy, so later changes to the caller's profile do not reach it. Code
    // still holding the previous pointer keeps the previous profile.
    entry.profile = std::make_shared<scan::ProfileData>(profile);
    return true;
}

// A loaded profile is not read again, even if its file changes. A failed read leaves the slot
// named but empty, so the next call tries once more.
bool MasterSlotTable::Load(int slot) {
    if (!IsSlot(slot)) {
        return false;
    }
    auto& entry = slots_[static_cast<std::size_t>(slot)];
    if (!entry.profile && !entry.name.empty()) {
        entry.profile = ReadFile(entry.name);
    }
    return entry.profile != nullptr;
}

// The file goes first and the entry is cleared on success alone; a slot freed while its file
// remained would have its name blocked in Reserve and come back with the next Scan.
bool MasterSlotTable::Remove(int slot) {
    if (!IsSlot(slot)) {
        return false;
    }
    auto& entry = slots_[static_cast<std::size_t>(slot)];
    if (entry.name.empty()) {
        return false;
    }
    const bool removed = utility::filesystem::RemoveFile(Folder() + entry.name);
    platform::DevicePlatform::RunSystemCommand("sync", "a master profile is removed");
    if (!removed) {
        return false;
    }
    entry = Slot{};
    return true;
}

// Looks at names, not at the disk, so the result of Reserve is what tells whether a slot was
// obtained.
bool MasterSlotTable::HasFreeSlot() const {
    for (const auto& entry : slots_) {
        if (entry.name.empty()) {
            return true;
        }
    }
    return false;
}

bool MasterSlotTable::HasNamedSlot() const {
    return HighestNamedSlot() >= 0;
}

int MasterSlotTable::HighestNamedSlot() const {
    for (int slot = kSlotCount - 1; slot >= 0; --slot) {
        if (!slots_[static_cast<std::size_t>(slot)].name.empty()) {
            return slot;
        }
    }
    return -1;
}

// Points into the table itself: a free slot gives a non-null pointer with an empty name, and a
// later Write, Remove or Forget changes what it shows.
const MasterSlotTable::Slot* MasterSlotTable::Get(int slot) const {
    return IsSlot(slot) ? &slots_[static_cast<std::size_t>(slot)] : nullptr;
}

void MasterSlotTable::Forget() {
    slots_ = {};
    scanned_ = false;
}

// Leaves the table untouched. The finite test on the grid step is needed beside the comparison,
// because NaN <= 0 is false and would pass.
std::shared_ptr<scan::ProfileData> MasterSlotTable::ReadFile(const std::string& fileName) const {
    std::string text;
    auto profile = std::make_shared<scan::ProfileData>();
    if (!ReadWholeFile(Folder() + fileName, text) || !ParseMasterText(text, *profile)) {
        return nullptr;
    }
    // A grid step of zero, below zero or not a number is no grid.
    if (needs_grid_ && (!std::isfinite(profile->resolution) || profile->resolution <= 0.0)) {
        return nullptr;
    }
    return profile;
}

std::string MasterSlotTable::MasterText(const scan::ProfileData& profile) {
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
    // The key's spelling is part of the file format: ParseMasterText asks for the same one, and
    // files already on disk carry it.
    root["niform_sample"] = profile.uniform_sampling;
    root["resolution"] = profile.resolution;
    root["x_sample_begin"] = profile.x_begin;
    root["x_sample_end"] = profile.x_end;
    root["x_trans"] = profile.alignment_shift_x;
    root["z_trans"] = profile.alignment_shift_z;
    return utility::JsonToStdString(root, "");
}

bool MasterSlotTable::ParseMasterText(const std::string& text, scan::ProfileData& profile) {
    Json::Value root;
    if (!utility::ParseJsonText(text, root, nullptr, false) || !root.isObject()) {
        return false;
    }
    std::vector<double> xs;
    std::vector<double> zs;
    // A missing member comes back from operator[] as null and fails the type checks, so it needs
    // no test of its own. Two empty lists pass and give a profile without points.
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
    // The shifts may be absent and then stay 0, but one that is present and not a number rejects
    // the whole text.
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
    // Built aside and moved over at the end, which is what keeps the caller's profile unchanged on
    // a failure.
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
    // Y is not stored in the file, so three points get three zeros. The count comes from the new
    // profile because xs has been moved from.
    read.y_values.assign(read.profile_data_x32.size(), 0.0);
    profile = std::move(read);
    return true;
}

}  // namespace Quorvane::tools
