#pragma once

// Unpacking of a scene archive into the launcher's "Data" folder. The whole
// archive is checked before anything is written; it is extracted into a
// scratch folder that replaces "Data" only when everything came out whole.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane::emulator {

// Folder names the launcher itself uses below the scene root while it swaps a scene.
constexpr std::string_view kWorkFolderPrefix = ".quorvane-";

constexpr std::size_t kMaxArchiveEntries = 10000;
constexpr std::uint64_t kMaxUnpackedBytes = 4ull * 1024 * 1024 * 1024;

struct ArchiveEntry {
    enum class Kind { File, Directory, Link, Special };
    std::string name;
    Kind kind = Kind::File;
    std::uint64_t size = 0;
    // Unix permission bits the archive carries, 0 when none.
    unsigned mode = 0;
    // Where the entry's local header starts.
    std::uint64_t local_offset = 0;
};

struct ExtractionPlan {
    std::vector<std::string> directories;
    std::vector<ArchiveEntry> files;
    std::uint64_t total_bytes = 0;
};

// The plan for the entries, or none with the reason in error.
std::optional<ExtractionPlan> PlanExtraction(const std::vector<ArchiveEntry>& entries, std::string& error);

// The archive's central directory, read within the archive's own length (no
// size a header claims is allocated); none (reason in error) for bytes that
// are no readable zip archive, for zip64, encrypted or unknown methods and
// for more than kMaxArchiveEntries entries.
std::optional<std::vector<ArchiveEntry>> ReadArchiveEntries(std::istream& archive, std::string& error);

struct UnpackResult {
    bool ok = false;
    bool cancelled = false;
    std::string message;
};

// Extracts the archive's "Data" into base/Data. cancel is polled between
// blocks; progress gets per mille of the planned bytes.
UnpackResult UnpackSceneArchive(const std::filesystem::path& archive, const std::filesystem::path& base,
                                const std::atomic<bool>* cancel = nullptr,
                                const std::function<void(int)>& progress = {});

}  // namespace Quorvane::emulator
