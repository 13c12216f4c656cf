#pragma once

// The profile buffer: what the strip capture device hands over and the
// strip callback receives. Records follow each other from offset 0; the
// record count sits in a little-endian trailer at the end of the buffer.
// Both sides of the format live here: the stream's walk and the writer that
// the simulated FPGA uses, so the two always agree.

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the profile buffer is read in place");

namespace QuorvaneSDK {

constexpr size_t kProfileRecordHeaderBytes = 32;
// Write-memory mode 1 (sampled data): 4-byte count trailer and 4-byte points.
constexpr uint32_t kSampledWriteMemMode = 1;
constexpr uint32_t kSampledBytes = 4;
// Both trailer forms are cleared by zeroing the buffer's last 64-bit word.
constexpr size_t kCountTrailerClearBytes = 8;

struct ProfileRecordHeader {
    uint64_t frame_key = 0;
    uint64_t time_key = 0;
    int64_t encoder_key = 0;
    uint64_t point_count = 0;
};

inline uint32_t ReadLe32(const uint8_t* data) {
    uint32_t value;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

inline uint64_t ReadLe64(const uint8_t* data) {
    uint64_t value;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

inline void WriteLe64(uint8_t* data, uint64_t value) {
    std::memcpy(data, &value, sizeof(value));
}

inline ProfileRecordHeader ReadProfileRecordHeader(const uint8_t* data) {
    ProfileRecordHeader header;
    header.frame_key = ReadLe64(data);
    header.time_key = ReadLe64(data + 8);
    header.encoder_key = static_cast<int64_t>(ReadLe64(data + 16));
    header.point_count = ReadLe64(data + 24);
    return header;
}

inline void WriteProfileRecordHeader(uint8_t* data, const ProfileRecordHeader& header) {
    WriteLe64(data, header.frame_key);
    WriteLe64(data + 8, header.time_key);
    WriteLe64(data + 16, static_cast<uint64_t>(header.encoder_key));
    WriteLe64(data + 24, header.point_count);
}

// Bytes of one record of n points of p bytes; 0 when that overflows.
inline uint64_t ProfileRecordBytes(uint64_t point_count, uint32_t point_bytes) {
    if (point_bytes != 0 && point_count > (UINT64_MAX - kProfileRecordHeaderBytes) / point_bytes) {
        return 0;
    }
    return kProfileRecordHeaderBytes + point_count * point_bytes;
}

// Where the count trailer of a buffer of `buffer_bytes` starts.
inline size_t CountTrailerOffset(size_t buffer_bytes, uint32_t trailer_bytes) {
    return buffer_bytes - trailer_bytes;
}

struct ProfileWalk {
    uint32_t records = 0;  // records that lie wholly inside the buffer
    uint32_t length = 0;   // bytes they occupy from offset 0
    bool corrupt = false;  // the count or a point count ran past the buffer
};

// Walks up to `count` records, never reading at or past `limit` bytes: a
// count or point count that would leave the buffer ends the walk there.
// visit(index, header) runs for each whole record.
template <class Visit>
ProfileWalk WalkProfileRecords(const uint8_t* data, size_t limit, uint32_t count, uint32_t point_bytes,
                               Visit&& visit) {
    ProfileWalk walk;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (offset + kProfileRecordHeaderBytes > limit) {
            walk.corrupt = true;
            break;
        }
        const ProfileRecordHeader header = ReadProfileRecordHeader(data + offset);
        const uint64_t record = ProfileRecordBytes(header.point_count, point_bytes);
        if (record == 0 || record > limit - offset) {
            walk.corrupt = true;
            break;
        }
        visit(i, header);
        offset += record;
        ++walk.records;
    }
    walk.length = static_cast<uint32_t>(offset);
    return walk;
}

}  // namespace QuorvaneSDK
