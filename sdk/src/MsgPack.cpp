#include "MsgPack.h"

#include <msgpack.hpp>

#include <cstring>
#include <limits>

namespace velnor::com {

namespace {

// The sink msgpack-c's packer writes through: appends to the message.
class StringSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void write(const char* data, std::size_t size) { out_.append(data, size); }

private:
    std::string& out_;
};

// msgpack-c writes every value in its shortest form, as the channels expect.
template <class Pack>
void Write(std::string& out, Pack pack) {
    StringSink sink(out);
    msgpack::packer<StringSink> packer(sink);
    pack(packer);
}

// msgpack-c writes an integral float or double as an integer; the readers of
// these buffers take float32 and float64 where a value is floating, so those
// two forms are written here.
void WriteFloatingBits(std::string& out, std::uint8_t marker, std::uint64_t bits, int bytes) {
    out.push_back(static_cast<char>(marker));
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((bits >> shift) & 0xFFu));
    }
}

}  // namespace

void MsgPackWriter::PackString(const std::string& text) {
    Write(out_, [&](auto& packer) {
        packer.pack_str(static_cast<std::uint32_t>(text.size()));
        packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
    });
}

void MsgPackWriter::PackBinary(const std::string& bytes) {
    Write(out_, [&](auto& packer) {
        packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
        packer.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    });
}

void MsgPackWriter::PackUnsigned(std::uint64_t value) {
    Write(out_, [&](auto& packer) { packer.pack_uint64(value); });
}

void MsgPackWriter::PackSigned(std::int64_t value) {
    Write(out_, [&](auto& packer) { packer.pack_int64(value); });
}

void MsgPackWriter::PackBool(bool value) {
    Write(out_, [&](auto& packer) { value ? packer.pack_true() : packer.pack_false(); });
}

void MsgPackWriter::PackFloat(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteFloatingBits(out_, 0xca, bits, 4);
}

void MsgPackWriter::PackDouble(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteFloatingBits(out_, 0xcb, bits, 8);
}

void MsgPackWriter::PackArrayHeader(std::uint32_t count) {
    Write(out_, [&](auto& packer) { packer.pack_array(count); });
}

std::uint64_t MsgPackReader::BigEndianAt(std::size_t offset, int bytes) const {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | data_[offset + i];
    }
    return value;
}

MsgPackReader::Kind MsgPackReader::Peek() const {
    if (failed_) {
        return Kind::Invalid;
    }
    if (offset_ >= size_) {
        return Kind::End;
    }
    const std::uint8_t tag = data_[offset_];
    if (tag <= 0x7f || tag >= 0xe0 || (tag >= 0xcc && tag <= 0xd3)) {
        return Kind::Integer;
    }
    if ((tag & 0xe0) == 0xa0 || (tag >= 0xd9 && tag <= 0xdb) || (tag >= 0xc4 && tag <= 0xc6)) {
        return Kind::Text;
    }
    if ((tag & 0xf0) == 0x90 || tag == 0xdc || tag == 0xdd) {
        return Kind::Array;
    }
    if ((tag & 0xf0) == 0x80 || tag == 0xde || tag == 0xdf) {
        return Kind::Map;
    }
    switch (tag) {
        case 0xc0:
            return Kind::Nil;
        case 0xc2:
        case 0xc3:
            return Kind::Bool;
        case 0xca:
        case 0xcb:
            return Kind::Float;
        case 0xc7:
        case 0xc8:
        case 0xc9:
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8:
            return Kind::Extension;
        default:
            return Kind::Invalid;
    }
}

bool MsgPackReader::ReadInteger(bool& negative, std::uint64_t& magnitude) {
    if (!Need(1)) {
        return Fail();
    }
    const std::uint8_t tag = data_[offset_];
    negative = false;
    if (tag <= 0x7f) {
        magnitude = tag;
        offset_ += 1;
        return true;
    }
    if (tag >= 0xe0) {
        negative = true;
        magnitude = static_cast<std::uint64_t>(-static_cast<std::int64_t>(static_cast<std::int8_t>(tag)));
        offset_ += 1;
        return true;
    }
    if (tag >= 0xcc && tag <= 0xcf) {
        const int bytes = 1 << (tag - 0xcc);
        if (!Need(1 + bytes)) {
            return Fail();
        }
        magnitude = BigEndianAt(offset_ + 1, bytes);
        offset_ += 1 + bytes;
        return true;
    }
    if (tag >= 0xd0 && tag <= 0xd3) {
        const int bytes = 1 << (tag - 0xd0);
        if (!Need(1 + bytes)) {
            return Fail();
        }
        const std::uint64_t raw = BigEndianAt(offset_ + 1, bytes);
        const int shift = 64 - bytes * 8;
        // Sign-extend the stored width to 64 bits.
        const std::int64_t value =
            shift == 0 ? static_cast<std::int64_t>(raw) : static_cast<std::int64_t>(raw << shift) >> shift;
        offset_ += 1 + bytes;
        negative = value < 0;
        magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        return true;
    }
    return Fail();
}

bool MsgPackReader::ReadUnsigned(std::uint64_t max, std::uint64_t& value) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!ReadInteger(negative, magnitude) || (negative && magnitude != 0) || magnitude > max) {
        return Fail();
    }
    value = magnitude;
    return true;
}

bool MsgPackReader::ReadSigned(std::int64_t min, std::int64_t max, std::int64_t& value) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!ReadInteger(negative, magnitude)) {
        return false;
    }
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1u) {
            return Fail();
        }
        value = magnitude == static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1u
                    ? std::numeric_limits<std::int64_t>::min()
                    : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return Fail();
        }
        value = static_cast<std::int64_t>(magnitude);
    }
    if (value < min || value > max) {
        return Fail();
    }
    return true;
}

bool MsgPackReader::ReadNumber(double& value) {
    if (!Need(1)) {
        return Fail();
    }
    const std::uint8_t tag = data_[offset_];
    if (tag == 0xca) {
        if (!Need(5)) {
            return Fail();
        }
        const auto bits = static_cast<std::uint32_t>(BigEndianAt(offset_ + 1, 4));
        float single = 0;
        std::memcpy(&single, &bits, sizeof(single));
        value = single;
        offset_ += 5;
        return true;
    }
    if (tag == 0xcb) {
        if (!Need(9)) {
            return Fail();
        }
        const std::uint64_t bits = BigEndianAt(offset_ + 1, 8);
        std::memcpy(&value, &bits, sizeof(value));
        offset_ += 9;
        return true;
    }
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!ReadInteger(negative, magnitude)) {
        return false;
    }
    value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return true;
}

bool MsgPackReader::ReadBool(bool& value) {
    if (!Need(1) || (data_[offset_] != 0xc2 && data_[offset_] != 0xc3)) {
        return Fail();
    }
    value = data_[offset_] == 0xc3;
    offset_ += 1;
    return true;
}

bool MsgPackReader::ReadBytes(std::string& value) {
    if (!Need(1)) {
        return Fail();
    }
    const std::uint8_t tag = data_[offset_];
    std::size_t header = 1;
    std::uint64_t length = 0;
    if ((tag & 0xe0) == 0xa0) {
        length = tag & 0x1f;
    } else if (tag == 0xd9 || tag == 0xc4) {
        header = 2;
    } else if (tag == 0xda || tag == 0xc5) {
        header = 3;
    } else if (tag == 0xdb || tag == 0xc6) {
        header = 5;
    } else {
        return Fail();
    }
    if (!Need(header)) {
        return Fail();
    }
    if (header > 1) {
        length = BigEndianAt(offset_ + 1, static_cast<int>(header - 1));
    }
    if (!Need(header + length)) {
        return Fail();
    }
    value.assign(reinterpret_cast<const char*>(data_ + offset_ + header), length);
    offset_ += header + length;
    return true;
}

bool MsgPackReader::ReadArrayHeader(std::uint32_t& count) {
    if (!Need(1)) {
        return Fail();
    }
    const std::uint8_t tag = data_[offset_];
    std::size_t header = 1;
    if ((tag & 0xf0) == 0x90) {
        count = tag & 0x0f;
    } else if (tag == 0xdc || tag == 0xdd) {
        header = tag == 0xdc ? 3 : 5;
        if (!Need(header)) {
            return Fail();
        }
        count = static_cast<std::uint32_t>(BigEndianAt(offset_ + 1, static_cast<int>(header - 1)));
    } else {
        return Fail();
    }
    offset_ += header;
    if (count > size_ - offset_) {
        return Fail();
    }
    return true;
}

bool MsgPackReader::Skip() {
    return SkipAtDepth(0);
}

bool MsgPackReader::SkipAtDepth(int depth) {
    // Deeper nesting than any sensor message has is refused, not recursed into.
    constexpr int kMaxDepth = 32;
    if (depth > kMaxDepth) {
        return Fail();
    }
    switch (Peek()) {
        case Kind::Nil:
        case Kind::Bool:
            offset_ += 1;
            return true;
        case Kind::Integer: {
            bool negative = false;
            std::uint64_t magnitude = 0;
            return ReadInteger(negative, magnitude);
        }
        case Kind::Float: {
            double ignored = 0;
            return ReadNumber(ignored);
        }
        case Kind::Text: {
            std::string ignored;
            return ReadBytes(ignored);
        }
        case Kind::Array: {
            std::uint32_t count = 0;
            if (!ReadArrayHeader(count)) {
                return false;
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!SkipAtDepth(depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case Kind::Map: {
            const std::uint8_t tag = data_[offset_];
            std::size_t header = 1;
            std::uint64_t count = tag & 0x0f;
            if (tag == 0xde || tag == 0xdf) {
                header = tag == 0xde ? 3 : 5;
                if (!Need(header)) {
                    return Fail();
                }
                count = BigEndianAt(offset_ + 1, static_cast<int>(header - 1));
            }
            offset_ += header;
            if (count > (size_ - offset_) / 2) {
                return Fail();
            }
            for (std::uint64_t i = 0; i < 2 * count; ++i) {
                if (!SkipAtDepth(depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case Kind::Extension: {
            const std::uint8_t tag = data_[offset_];
            std::size_t header = 2;
            std::uint64_t length = 0;
            if (tag >= 0xd4 && tag <= 0xd8) {
                length = 1ull << (tag - 0xd4);
            } else {
                header = tag == 0xc7 ? 3 : tag == 0xc8 ? 4 : 6;
                if (!Need(header)) {
                    return Fail();
                }
                length = BigEndianAt(offset_ + 1, static_cast<int>(header - 2));
            }
            if (!Need(header + length)) {
                return Fail();
            }
            offset_ += header + length;
            return true;
        }
        default:
            return Fail();
    }
}

}  // namespace velnor::com
