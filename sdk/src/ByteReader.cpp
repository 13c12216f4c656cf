#include "ByteReader.h"

#include <cstring>

namespace velnor::com {

const std::uint8_t* ByteReader::Take(std::size_t count) {
    if (failed_ || count > size_ - offset_) {
        failed_ = true;
        return nullptr;
    }
    const std::uint8_t* start = data_ + offset_;
    offset_ += count;
    return start;
}

bool ByteReader::ReadBigEndian(std::uint64_t& value, std::size_t bytes) {
    const std::uint8_t* start = Take(bytes);
    if (start == nullptr) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value = (value << 8) | start[i];
    }
    return true;
}

bool ByteReader::ReadBool(bool& value) {
    std::uint8_t byte = 0;
    if (!ReadU8(byte)) {
        return false;
    }
    value = byte != 0;
    return true;
}

bool ByteReader::ReadU8(std::uint8_t& value) {
    const std::uint8_t* start = Take(1);
    if (start == nullptr) {
        return false;
    }
    value = *start;
    return true;
}

bool ByteReader::ReadI16(std::int16_t& value) {
    std::uint64_t raw = 0;
    if (!ReadBigEndian(raw, 2)) {
        return false;
    }
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
    return true;
}

bool ByteReader::ReadU32(std::uint32_t& value) {
    std::uint64_t raw = 0;
    if (!ReadBigEndian(raw, 4)) {
        return false;
    }
    value = static_cast<std::uint32_t>(raw);
    return true;
}

bool ByteReader::ReadU64(std::uint64_t& value) {
    return ReadBigEndian(value, 8);
}

bool ByteReader::ReadI64(std::int64_t& value) {
    std::uint64_t raw = 0;
    if (!ReadBigEndian(raw, 8)) {
        return false;
    }
    value = static_cast<std::int64_t>(raw);
    return true;
}

bool ByteReader::ReadDouble(double& value) {
    const std::uint8_t* start = Take(sizeof(double));
    if (start == nullptr) {
        return false;
    }
    std::memcpy(&value, start, sizeof(double));
    return true;
}

bool ByteReader::ReadText(std::string& value) {
    std::uint32_t length = 0;
    if (!ReadU32(length)) {
        return false;
    }
    const std::uint8_t* start = Take(length);
    if (start == nullptr) {
        return false;
    }
    value.assign(reinterpret_cast<const char*>(start), length);
    return true;
}

}  // namespace velnor::com
