#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// The taught master profiles of the template matching tools: up to 100
// numbered files "TemplateMatch_<n>.pdat" in the master folder below the
// data root, and a process-wide slot table naming each file and holding its
// profile once loaded. Driven from the job's thread only, one step at a time.
class TemplateMasterStore {
public:
    static constexpr int kSlotCount = 100;

    struct Slot {
        std::string name;  // empty: free
        std::shared_ptr<scan::ProfileData> profile;
    };

    // The master folder below the current data root, ending in "/".
    static std::string Folder();
    // Fills the table from the folder the first time it is called in the
    // process (or after Forget); creates the folder when it is missing.
    static void Scan();
    // Names the lowest free slot; none when all are named.
    static std::optional<int> Reserve();
    // Writes the profile as the slot's master (replacing the file whole);
    // a failed write frees the slot again.
    static bool Write(int slot, const scan::ProfileData& profile);
    // Reads the slot's file unless it is loaded; true when the slot holds a
    // profile afterwards.
    static bool Load(int slot);
    // Deletes the slot's file; on success the slot is free.
    static bool Remove(int slot);
    static bool HasFreeSlot();
    static bool HasNamedSlot();
    // -1 when no slot is named.
    static int HighestNamedSlot();
    static const Slot* Get(int slot);
    // Drops the table, so the next Scan reads the folder again.
    static void Forget();

    // The file form of a master, one JSON object on one line.
    static std::string MasterText(const scan::ProfileData& profile);
    // Reads the file form; false, with the profile unchanged, for text that
    // does not parse, a missing member, a member of the wrong JSON type or X
    // and Z lists of unequal length.
    static bool ParseMasterText(const std::string& text, scan::ProfileData& profile);
    // The slot number of a file name of the form "TemplateMatch_<0-99>.pdat".
    static std::optional<int> SlotOfFileName(const std::string& fileName);

private:
    static std::array<Slot, kSlotCount>& Table();
    static bool& Scanned();
};

}  // namespace Quorvane::tools
