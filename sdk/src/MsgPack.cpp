#include "MsgPack.h"

#include "common/utility/MsgPackCursor.h"

#include <msgpack.hpp>

#include <cstring>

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

namespace {

using Cursor = Quorvane::utility::MsgPackCursor;
using Kind = MsgPackReader::Kind;

// Nothing the sensor sends nests deeper than a list of points.
constexpr std::size_t kMaxDepth = 16;

Kind KindOf(Cursor::Kind kind) {
    switch (kind) {
        case Cursor::Kind::End:
            return Kind::End;
        case Cursor::Kind::Nil:
            return Kind::Nil;
        case Cursor::Kind::Bool:
            return Kind::Bool;
        case Cursor::Kind::Integer:
            return Kind::Integer;
        case Cursor::Kind::Float32:
        case Cursor::Kind::Float64:
            return Kind::Float;
        case Cursor::Kind::Str:
        case Cursor::Kind::Bin:
            return Kind::Text;
        case Cursor::Kind::Array:
            return Kind::Array;
        case Cursor::Kind::Map:
            return Kind::Map;
        case Cursor::Kind::Extension:
            return Kind::Extension;
        case Cursor::Kind::Invalid:
            break;
    }
    return Kind::Invalid;
}

}  // namespace

using Token = Cursor::Token;

MsgPackReader::MsgPackReader(const void* data, std::size_t size)
    : cursor_(std::make_unique<Cursor>(static_cast<const char*>(data), size, kMaxDepth)) {}

MsgPackReader::~MsgPackReader() = default;

std::size_t MsgPackReader::Remaining() const {
    return failed_ ? 0 : cursor_->Remaining();
}

MsgPackReader::Kind MsgPackReader::Peek() {
    return failed_ ? Kind::Invalid : KindOf(cursor_->Peek().kind);
}

template <class TokenType>
bool MsgPackReader::Take(Kind kind, TokenType& token) {
    if (failed_) {
        return false;
    }
    token = cursor_->Peek();
    if (KindOf(token.kind) != kind) {
        return Fail();
    }
    cursor_->Take();
    return true;
}

bool MsgPackReader::ReadUnsigned(std::uint64_t max, std::uint64_t& value) {
    Token token;
    if (!Take(Kind::Integer, token) || token.negative || token.magnitude > max) {
        return Fail();
    }
    value = token.magnitude;
    return true;
}

bool MsgPackReader::ReadSigned(std::int64_t min, std::int64_t max, std::int64_t& value) {
    Token token;
    if (!Take(Kind::Integer, token)) {
        return false;
    }
    if (!token.Signed(value) || value < min || value > max) {
        return Fail();
    }
    return true;
}

bool MsgPackReader::ReadNumber(double& value) {
    if (failed_) {
        return false;
    }
    const Token token = cursor_->Peek();
    const Kind kind = KindOf(token.kind);
    if (kind != Kind::Float && kind != Kind::Integer) {
        return Fail();
    }
    cursor_->Take();
    if (kind == Kind::Float) {
        value = token.number;
    } else {
        value = token.negative ? -static_cast<double>(token.magnitude) : static_cast<double>(token.magnitude);
    }
    return true;
}

bool MsgPackReader::ReadBool(bool& value) {
    Token token;
    if (!Take(Kind::Bool, token)) {
        return false;
    }
    value = token.boolean;
    return true;
}

bool MsgPackReader::ReadBytes(std::string& value) {
    Token token;
    if (!Take(Kind::Text, token)) {
        return false;
    }
    value.assign(token.bytes, token.size);
    return true;
}

bool MsgPackReader::ReadArrayHeader(std::uint32_t& count) {
    Token token;
    if (!Take(Kind::Array, token)) {
        return false;
    }
    count = token.size;
    return true;
}

bool MsgPackReader::Skip() {
    if (failed_ || !cursor_->Skip()) {
        return Fail();
    }
    return true;
}

}  // namespace velnor::com
