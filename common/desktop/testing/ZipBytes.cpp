/*
 * Builds a ZIP archive in memory, byte by byte, with every entry stored uncompressed. One pass
 * over the entries writes each local header and its data to the output while collecting the
 * matching central directory records in a second string, which is appended at the end and followed
 * by the end record. Sizes and checksums come from the entry's real data, except the uncompressed
 * size, which an entry may override.
 */
#include "common/desktop/testing/ZipBytes.h"

#include <array>
#include <fstream>

namespace Quorvane::testing {

namespace {

// The table-driven CRC-32 that ZIP uses, low bit first. The table is built on the first call and
// reused; empty data gives 0, as the start value and the final inversion cancel out.
std::uint32_t Crc32(const std::string& data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : data) {
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Low byte first, as ZIP wants its numbers: Put32 of 0x04034b50 comes out as 50 4b 03 04, which
// begins with the letters "PK".
void Put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::string ZipBytes(const std::vector<ZipEntrySpec>& entries) {
    std::string out;
    std::string directory;
    for (const ZipEntrySpec& entry : entries) {
        // Taken before the local header is written, because the directory record must point at
        // that header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(entry.data);
        const auto size = static_cast<std::uint32_t>(entry.data.size());
        // Goes into both headers as the uncompressed size, so the two agree with each other even
        // when they disagree with the data.
        const std::uint32_t claimed = entry.claimed_size.value_or(size);
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, 0);  // stored
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, crc);
        Put32(out, size);
        Put32(out, claimed);
        Put16(out, static_cast<unsigned>(entry.name.size()));
        Put16(out, 0);
        out += entry.name;
        out += entry.data;

        Put32(directory, 0x02014b50);
        Put16(directory, (3u << 8) | 20u);  // made on Unix
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, claimed);
        Put16(directory, static_cast<unsigned>(entry.name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        // Unix mode bits sit in the upper half of the external attributes: octal 100644 (0x81A4)
        // becomes 0x81A40000.
        Put32(directory, static_cast<std::uint32_t>(entry.mode) << 16);
        Put32(directory, offset);
        directory += entry.name;
    }
    // Must be read before the directory is appended. Without entries it is 0 and the archive is
    // just the 22-byte end record.
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(entries.size() & 0xFFFF));
    Put16(out, static_cast<unsigned>(entries.size() & 0xFFFF));
    Put32(out, static_cast<std::uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

bool WriteZip(const std::string& path, const std::vector<ZipEntrySpec>& entries) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = ZipBytes(entries);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one check after the
    // flush covers them all.
    return static_cast<bool>(out.flush());
}

}  // namespace Quorvane::testing
