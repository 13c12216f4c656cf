#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// The taught master profiles of the advanced height tools: up to 100
// numbered files "AdvanceHeight_<n>.pdat" in the master folder below the
// working folder, and a process-wide slot table naming each file and
// holding its profile once loaded. Driven from the job's thread only.
class AdvancedHeightMasters {
public:
    static constexpr int kSlotCount = 100;

    struct Slot {
        std::string name;  // empty: free
        std::shared_ptr<scan::ProfileData> profile;
    };

    // The master folder below the current working folder, ending in "/".
    static std::string Folder();
    // Fills the table from the folder the first time it is called in the
    // process (or after Forget); creates the folder when it is missing.
    static void Scan();
    // Names the lowest free slot; none when all are named.
    static std::optional<int> Reserve();
    // Replaces the slot's file whole; only a written master is installed
    // in the table.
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
    // Null outside 0..99.
    static const Slot* Get(int slot);
    // Drops the table, so the next Scan reads the folder again.
    static void Forget();

    // The slot of a name of the form "AdvanceHeight_<0-99>.pdat", in plain
    // decimal; none for any other name.
    static std::optional<int> SlotOfFileName(const std::string& fileName);
    static std::string FileNameOfSlot(int slot);
};

// Reads a master file of the master folder; empty for a missing, malformed
// or incomplete file, for X and Z lists of unequal length and for a grid
// step that is not finite and positive.
std::shared_ptr<scan::ProfileData> ReadProfileFile(const std::string& fileName);

}  // namespace Quorvane::tools
