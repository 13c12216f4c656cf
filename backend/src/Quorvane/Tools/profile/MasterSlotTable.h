#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Taught master profiles of one kind of tool on disk: up to 100 numbered
// files "<prefix><n>.pdat" in one folder below the working folder, and a
// slot table naming each file and holding its profile once loaded. Each
// kind keeps one table for the process; driven from the job's thread only.
class MasterSlotTable {
public:
    static constexpr int kSlotCount = 100;

    struct Slot {
        std::string name;  // empty: free
        std::shared_ptr<scan::ProfileData> profile;
    };

    // `folderName` is the folder below "<working folder>/Data/Vek/Tools/".
    // With `needsGrid` a master whose grid step is not finite and positive
    // is never loaded.
    MasterSlotTable(std::string folderName, std::string filePrefix, bool needsGrid);

    // The master folder below the current working folder, ending in "/".
    std::string Folder() const;
    // Fills the table from the folder the first time it is called (or after
    // Forget); creates the folder when it is missing.
    void Scan();
    // Names the lowest free slot whose file name nothing else on disk holds;
    // none when there is no such slot.
    std::optional<int> Reserve();
    // Writes the profile as the slot's master (replacing the file whole);
    // a failed write frees the slot again, is logged and says why in error.
    bool Write(int slot, const scan::ProfileData& profile, std::string* error = nullptr);
    // Reads the slot's file unless it is loaded; true when the slot holds a
    // profile afterwards.
    bool Load(int slot);
    // Deletes the slot's file; on success the slot is free.
    bool Remove(int slot);
    bool HasFreeSlot() const;
    bool HasNamedSlot() const;
    // -1 when no slot is named.
    int HighestNamedSlot() const;
    // Null outside 0..99.
    const Slot* Get(int slot) const;
    // Drops the table, so the next Scan reads the folder again.
    void Forget();

    // The slot of a ".pdat" name: the number (0 to 99) after its first "_",
    // whatever stands before it; none for any other name.
    std::optional<int> SlotOfFileName(const std::string& fileName) const;
    std::string FileNameOfSlot(int slot) const;
    // Reads a file of the master folder; empty for a missing, malformed or
    // incomplete file (and, with `needsGrid`, one without a usable grid step).
    std::shared_ptr<scan::ProfileData> ReadFile(const std::string& fileName) const;

    // The file form of a master, one JSON object on one line.
    static std::string MasterText(const scan::ProfileData& profile);
    // Reads the file form; false, with the profile unchanged, for text that
    // does not parse, a missing member, a member of the wrong JSON type or X
    // and Z lists of unequal length.
    static bool ParseMasterText(const std::string& text, scan::ProfileData& profile);

private:
    const std::string folder_name_;
    const std::string file_prefix_;
    const bool needs_grid_;
    std::array<Slot, kSlotCount> slots_;
    bool scanned_ = false;
};

// A kind of master's process-wide table, offered as class-level functions.
// `Kind` provides `static MasterSlotTable& Table()`.
template <class Kind>
class MasterSlots {
public:
    static constexpr int kSlotCount = MasterSlotTable::kSlotCount;
    using Slot = MasterSlotTable::Slot;

    static std::string Folder() { return Kind::Table().Folder(); }
    static void Scan() { Kind::Table().Scan(); }
    static std::optional<int> Reserve() { return Kind::Table().Reserve(); }
    static bool Write(int slot, const scan::ProfileData& profile, std::string* error = nullptr) {
        return Kind::Table().Write(slot, profile, error);
    }
    static bool Load(int slot) { return Kind::Table().Load(slot); }
    static bool Remove(int slot) { return Kind::Table().Remove(slot); }
    static bool HasFreeSlot() { return Kind::Table().HasFreeSlot(); }
    static bool HasNamedSlot() { return Kind::Table().HasNamedSlot(); }
    static int HighestNamedSlot() { return Kind::Table().HighestNamedSlot(); }
    static const Slot* Get(int slot) { return Kind::Table().Get(slot); }
    static void Forget() { Kind::Table().Forget(); }
    static std::optional<int> SlotOfFileName(const std::string& fileName) {
        return Kind::Table().SlotOfFileName(fileName);
    }
    static std::string FileNameOfSlot(int slot) { return Kind::Table().FileNameOfSlot(slot); }
    static std::string MasterText(const scan::ProfileData& profile) {
        return MasterSlotTable::MasterText(profile);
    }
    static bool ParseMasterText(const std::string& text, scan::ProfileData& profile) {
        return MasterSlotTable::ParseMasterText(text, profile);
    }
};

}  // namespace Quorvane::tools
