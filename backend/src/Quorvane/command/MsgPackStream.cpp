/*
 * Writes and reads a flat run of msgpack objects. The writer appends each value to the caller's
 * string, through msgpack-c for text, bytes, integers and array headers and by hand for the two
 * floating forms. The reader peeks at the next object, checks its kind, copies the value out and
 * only then takes it. No field names are written, so the reading calls must follow the order of
 * the writing ones.
 */
#include "Quorvane/command/MsgPackStream.h"

#include <msgpack.hpp>

#include <cstring>

namespace Quorvane::command {

namespace {

// The sink msgpack-c's packer writes through: appends to the buffer.
class StringSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void write(const char* data, std::size_t size) { out_.append(data, size); }

private:
    std::string& out_;
};

// msgpack-c writes every value in its shortest form, as the readers expect.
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
    // The highest byte goes first, as msgpack's big-endian numbers require, whatever the host's
    // byte order. With 4 bytes the shifts are 24, 16, 8 and 0, so 1.0f, whose bits are 0x3F800000,
    // is written as CA 3F 80 00 00.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((bits >> shift) & 0xFFu));
    }
}

}  // namespace

void MsgPackWriter::Str(const std::string& text) {
    Write(out_, [&](auto& packer) {
        // The header carries the length in bytes, not characters, and has to match the body that
        // follows, or every later object would be read from the wrong place.
        packer.pack_str(static_cast<std::uint32_t>(text.size()));
        packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
    });
}

void MsgPackWriter::Bin(const std::uint8_t* bytes, std::size_t size) {
    Write(out_, [&](auto& packer) {
        packer.pack_bin(static_cast<std::uint32_t>(size));
        packer.pack_bin_body(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(size));
    });
}

void MsgPackWriter::UInt(std::uint64_t value) {
    Write(out_, [&](auto& packer) { packer.pack_uint64(value); });
}

void MsgPackWriter::Int(std::int64_t value) {
    Write(out_, [&](auto& packer) { packer.pack_int64(value); });
}

void MsgPackWriter::ArrayHeader(std::size_t count) {
    Write(out_, [&](auto& packer) { packer.pack_array(static_cast<std::uint32_t>(count)); });
}

void MsgPackWriter::Float32(float value) {
    std::uint32_t bits = 0;
    // memcpy takes the bit pattern as it is; a cast would convert 1.5 to the integer 1.
    std::memcpy(&bits, &value, sizeof(bits));
    WriteFloatingBits(out_, 0xca, bits, 4);
}

void MsgPackWriter::Float64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteFloatingBits(out_, 0xcb, bits, 8);
}

namespace {

using Kind = utility::MsgPackCursor::Kind;

// The deepest the buffers nest: a list of points, each an array.
constexpr std::size_t kMaxDepth = 8;

}  // namespace

MsgPackReader::MsgPackReader(const char* bytes, std::size_t size) : cursor_(bytes, size, kMaxDepth) {}

bool MsgPackReader::Str(std::string& text) {
    const auto token = cursor_.Peek();
    if (token.kind != Kind::Str) {
        return false;
    }
    text.assign(token.bytes, token.size);
    cursor_.Take();
    return true;
}

bool MsgPackReader::Bin(std::string& bytes) {
    const auto token = cursor_.Peek();
    if (token.kind != Kind::Bin) {
        return false;
    }
    bytes.assign(token.bytes, token.size);
    cursor_.Take();
    return true;
}

bool MsgPackReader::UInt(std::uint64_t& value) {
    const auto token = cursor_.Peek();
    // The cursor keeps sign and magnitude apart, so a negative integer has to be refused here or
    // its magnitude would pass for a positive value.
    if (token.kind != Kind::Integer || token.negative) {
        return false;
    }
    value = token.magnitude;
    cursor_.Take();
    return true;
}

bool MsgPackReader::Int(std::int64_t& value) {
    if (!cursor_.Peek().Signed(value)) {
        return false;
    }
    cursor_.Take();
    return true;
}

bool MsgPackReader::ArrayHeader(std::size_t& count, std::size_t minEntryBytes) {
    const auto token = cursor_.Peek();
    // Dividing what remains avoids the overflow that multiplying a claimed count could cause. With
    // 90 bytes left and entries of at least 9, a count of 10 passes and 11 is refused before a
    // caller reserves room for it. A minimum of 0 skips the check and with it the division by
    // zero.
    if (token.kind != Kind::Array || (minEntryBytes != 0 && token.size > Remaining() / minEntryBytes)) {
        return false;
    }
    count = token.size;
    cursor_.Take();
    return true;
}

bool MsgPackReader::Float64(double& value) {
    const auto token = cursor_.Peek();
    // An integer object is refused rather than converted, which is why the writer keeps even a
    // whole number such as 2.0 in floating form.
    if (token.kind != Kind::Float64) {
        return false;
    }
    value = token.number;
    cursor_.Take();
    return true;
}

}  // namespace Quorvane::command
