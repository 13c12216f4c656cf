#pragma once

// Zip archives made byte by byte for the tests and the fuzz seeds: stored
// entries with any name, Unix mode and size claim, so that bad archives can
// be written as easily as good ones.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::testing {

struct ZipEntrySpec {
    std::string name;
    std::string data;
    // Unix mode with the file type (0100644 a file, 040755 a folder, 0120777 a link).
    unsigned mode = 0100644;
    // The uncompressed size the directory claims, when not the data's.
    std::optional<std::uint32_t> claimed_size{};
};

std::string ZipBytes(const std::vector<ZipEntrySpec>& entries);
bool WriteZip(const std::string& path, const std::vector<ZipEntrySpec>& entries);

}  // namespace Quorvane::testing
