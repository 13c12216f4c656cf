#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velnor::com {

// Reads the packet encoding of the SDK channels: integers of 16, 32 and 64
// bits big-endian, bools and bytes as one byte, doubles as their eight
// little-endian bytes, texts as a 32-bit big-endian count and the bytes.
// Every read is checked against the bytes that remain; the first read that
// does not fit fails, and so does every read after it.
class ByteReader {
public:
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    bool ReadBool(bool& value);
    bool ReadU8(std::uint8_t& value);
    bool ReadI16(std::int16_t& value);
    bool ReadU32(std::uint32_t& value);
    bool ReadU64(std::uint64_t& value);
    bool ReadI64(std::int64_t& value);
    bool ReadDouble(double& value);
    bool ReadText(std::string& value);
    // A view of the next count bytes, or null when they are not all there.
    const std::uint8_t* Take(std::size_t count);

    std::size_t Remaining() const { return failed_ ? 0 : size_ - offset_; }
    bool Ok() const { return !failed_; }

private:
    bool ReadBigEndian(std::uint64_t& value, std::size_t bytes);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

}  // namespace velnor::com
