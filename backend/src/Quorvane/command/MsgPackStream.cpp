#include "Quorvane/command/MsgPackStream.h"

#include <cstring>

namespace Quorvane::command {

void MsgPackWriter::BigEndian(std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        Byte(static_cast<std::uint8_t>(value >> shift));
    }
}

void MsgPackWriter::Str(const std::string& text) {
    const std::size_t size = text.size();
    if (size < 32) {
        Byte(static_cast<std::uint8_t>(0xa0 | size));
    } else if (size < 256) {
        Byte(0xd9);
        BigEndian(size, 1);
    } else if (size < 65536) {
        Byte(0xda);
        BigEndian(size, 2);
    } else {
        Byte(0xdb);
        BigEndian(size, 4);
    }
    out_.append(text);
}

void MsgPackWriter::Bin(const std::uint8_t* bytes, std::size_t size) {
    if (size < 256) {
        Byte(0xc4);
        BigEndian(size, 1);
    } else if (size < 65536) {
        Byte(0xc5);
        BigEndian(size, 2);
    } else {
        Byte(0xc6);
        BigEndian(size, 4);
    }
    out_.append(reinterpret_cast<const char*>(bytes), size);
}

void MsgPackWriter::UInt(std::uint64_t value) {
    if (value < 128) {
        Byte(static_cast<std::uint8_t>(value));
    } else if (value < 256) {
        Byte(0xcc);
        BigEndian(value, 1);
    } else if (value < 65536) {
        Byte(0xcd);
        BigEndian(value, 2);
    } else if (value <= 0xffffffffull) {
        Byte(0xce);
        BigEndian(value, 4);
    } else {
        Byte(0xcf);
        BigEndian(value, 8);
    }
}

void MsgPackWriter::Int(std::int64_t value) {
    if (value >= 0) {
        UInt(static_cast<std::uint64_t>(value));
    } else if (value >= -32) {
        Byte(static_cast<std::uint8_t>(value));
    } else if (value >= -128) {
        Byte(0xd0);
        BigEndian(static_cast<std::uint64_t>(value), 1);
    } else if (value >= -32768) {
        Byte(0xd1);
        BigEndian(static_cast<std::uint64_t>(value), 2);
    } else if (value >= -2147483648LL) {
        Byte(0xd2);
        BigEndian(static_cast<std::uint64_t>(value), 4);
    } else {
        Byte(0xd3);
        BigEndian(static_cast<std::uint64_t>(value), 8);
    }
}

void MsgPackWriter::ArrayHeader(std::size_t count) {
    if (count < 16) {
        Byte(static_cast<std::uint8_t>(0x90 | count));
    } else if (count < 65536) {
        Byte(0xdc);
        BigEndian(count, 2);
    } else {
        Byte(0xdd);
        BigEndian(count, 4);
    }
}

void MsgPackWriter::Float32(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Byte(0xca);
    BigEndian(bits, 4);
}

void MsgPackWriter::Float64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Byte(0xcb);
    BigEndian(bits, 8);
}

bool MsgPackReader::Take(std::size_t count, const char*& at) {
    if (count > Remaining()) {
        return false;
    }
    at = bytes_ + position_;
    position_ += count;
    return true;
}

std::uint64_t MsgPackReader::BigEndian(const char* at, int bytes) const {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | static_cast<std::uint8_t>(at[i]);
    }
    return value;
}

// A length in a fix form (marker & ~fixMask == fixBase) or in the 8, 16 and
// 32-bit forms whose markers follow "one"; the position moves past it.
bool MsgPackReader::Length(std::uint8_t marker, std::uint8_t fixBase, std::uint8_t fixMask, std::uint8_t one,
                           std::size_t& length) {
    const std::size_t start = position_;
    const char* at = nullptr;
    if (fixMask != 0 && (marker & static_cast<std::uint8_t>(~fixMask)) == fixBase) {
        length = marker & fixMask;
        return true;
    }
    for (int form = 0; form < 3; ++form) {
        if (one != 0 && marker == one + form) {
            const int bytes = 1 << form;
            if (!Take(static_cast<std::size_t>(bytes), at)) {
                position_ = start;
                return false;
            }
            length = static_cast<std::size_t>(BigEndian(at, bytes));
            return true;
        }
    }
    return false;
}

bool MsgPackReader::Str(std::string& text) {
    const std::size_t start = position_;
    const char* at = nullptr;
    std::size_t length = 0;
    if (!Take(1, at) || !Length(static_cast<std::uint8_t>(*at), 0xa0, 0x1f, 0xd9, length) || !Take(length, at)) {
        position_ = start;
        return false;
    }
    text.assign(at, length);
    return true;
}

bool MsgPackReader::Bin(std::string& bytes) {
    const std::size_t start = position_;
    const char* at = nullptr;
    std::size_t length = 0;
    if (!Take(1, at) || !Length(static_cast<std::uint8_t>(*at), 0, 0, 0xc4, length) || !Take(length, at)) {
        position_ = start;
        return false;
    }
    bytes.assign(at, length);
    return true;
}

bool MsgPackReader::UInt(std::uint64_t& value) {
    std::int64_t signedValue = 0;
    const std::size_t start = position_;
    const char* at = nullptr;
    if (!Take(1, at)) {
        return false;
    }
    const auto marker = static_cast<std::uint8_t>(*at);
    if (marker == 0xcf) {
        if (!Take(8, at)) {
            position_ = start;
            return false;
        }
        value = BigEndian(at, 8);
        return true;
    }
    position_ = start;
    if (!Int(signedValue) || signedValue < 0) {
        position_ = start;
        return false;
    }
    value = static_cast<std::uint64_t>(signedValue);
    return true;
}

bool MsgPackReader::Int(std::int64_t& value) {
    const std::size_t start = position_;
    const char* at = nullptr;
    if (!Take(1, at)) {
        return false;
    }
    const auto marker = static_cast<std::uint8_t>(*at);
    if (marker < 0x80) {
        value = marker;
        return true;
    }
    if (marker >= 0xe0) {
        value = static_cast<std::int8_t>(marker);
        return true;
    }
    int bytes = 0;
    bool isSigned = false;
    switch (marker) {
        case 0xcc: bytes = 1; break;
        case 0xcd: bytes = 2; break;
        case 0xce: bytes = 4; break;
        case 0xd0: bytes = 1; isSigned = true; break;
        case 0xd1: bytes = 2; isSigned = true; break;
        case 0xd2: bytes = 4; isSigned = true; break;
        case 0xd3: bytes = 8; isSigned = true; break;
        default: position_ = start; return false;
    }
    if (!Take(static_cast<std::size_t>(bytes), at)) {
        position_ = start;
        return false;
    }
    const std::uint64_t raw = BigEndian(at, bytes);
    if (!isSigned) {
        value = static_cast<std::int64_t>(raw);
    } else if (bytes == 8) {
        std::memcpy(&value, &raw, sizeof value);
    } else {
        // Sign-extend from the form's width.
        const std::uint64_t sign = 1ull << (8 * bytes - 1);
        value = static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
    }
    return true;
}

bool MsgPackReader::ArrayHeader(std::size_t& count, std::size_t minEntryBytes) {
    const std::size_t start = position_;
    const char* at = nullptr;
    if (!Take(1, at)) {
        return false;
    }
    const auto marker = static_cast<std::uint8_t>(*at);
    std::size_t length = 0;
    bool read = false;
    if ((marker & 0xf0) == 0x90) {
        length = marker & 0x0f;
        read = true;
    } else if (marker == 0xdc || marker == 0xdd) {
        const int bytes = marker == 0xdc ? 2 : 4;
        read = Take(static_cast<std::size_t>(bytes), at);
        length = read ? static_cast<std::size_t>(BigEndian(at, bytes)) : 0;
    }
    // A count the remaining bytes cannot hold is refused before anything is
    // reserved for it.
    if (!read || (minEntryBytes != 0 && length > Remaining() / minEntryBytes)) {
        position_ = start;
        return false;
    }
    count = length;
    return true;
}

bool MsgPackReader::Float64(double& value) {
    const std::size_t start = position_;
    const char* at = nullptr;
    if (!Take(1, at) || static_cast<std::uint8_t>(*at) != 0xcb || !Take(8, at)) {
        position_ = start;
        return false;
    }
    const std::uint64_t bits = BigEndian(at, 8);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

}  // namespace Quorvane::command
