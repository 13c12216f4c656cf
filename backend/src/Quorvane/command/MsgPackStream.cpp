#include "Quorvane/command/MsgPackStream.h"

#include <msgpack.hpp>

#include <limits>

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
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((bits >> shift) & 0xFFu));
    }
}

}  // namespace

void MsgPackWriter::Str(const std::string& text) {
    Write(out_, [&](auto& packer) {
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
    std::memcpy(&bits, &value, sizeof(bits));
    WriteFloatingBits(out_, 0xca, bits, 4);
}

void MsgPackWriter::Float64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteFloatingBits(out_, 0xcb, bits, 8);
}

struct MsgPackReader::Token {
    enum class Kind { Invalid, Str, Bin, Integer, Float32, Float64, Array, Other } kind = Kind::Invalid;
    // An integer: its value when it fits a signed 64-bit one, and the
    // unsigned value above that.
    bool fits_signed = true;
    std::int64_t signed_value = 0;
    std::uint64_t unsigned_value = 0;
    double number = 0;
    const char* bytes = nullptr;  // of a str or bin, in place
    std::size_t size = 0;         // bytes of a str or bin, entries of an array
};

namespace {

using Kind = MsgPackReader::Token::Kind;

// Reports the first value, or stops right after an array's header so that
// the caller reads the entries one by one.
class TokenVisitor : public msgpack::null_visitor {
public:
    void init() {}
    void Reset(MsgPackReader::Token& token) { token_ = &token; }
    bool visit_nil() { return Set(Kind::Other); }
    bool visit_boolean(bool) { return Set(Kind::Other); }
    bool visit_positive_integer(std::uint64_t value) {
        token_->unsigned_value = value;
        token_->fits_signed = value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        token_->signed_value = token_->fits_signed ? static_cast<std::int64_t>(value) : 0;
        return Set(Kind::Integer);
    }
    bool visit_negative_integer(std::int64_t value) {
        token_->signed_value = value;
        return Set(Kind::Integer);
    }
    bool visit_float32(float value) {
        token_->number = value;
        return Set(Kind::Float32);
    }
    bool visit_float64(double value) {
        token_->number = value;
        return Set(Kind::Float64);
    }
    bool visit_str(const char* bytes, std::uint32_t size) { return SetBytes(Kind::Str, bytes, size); }
    bool visit_bin(const char* bytes, std::uint32_t size) { return SetBytes(Kind::Bin, bytes, size); }
    bool visit_ext(const char*, std::uint32_t) { return Set(Kind::Other); }
    bool start_array(std::uint32_t count) {
        token_->size = count;
        Set(Kind::Array);
        return false;
    }
    bool start_map(std::uint32_t) { return Set(Kind::Other); }

private:
    bool Set(Kind kind) {
        token_->kind = kind;
        return true;
    }
    bool SetBytes(Kind kind, const char* bytes, std::uint32_t size) {
        token_->bytes = bytes;
        token_->size = size;
        return Set(kind);
    }

    MsgPackReader::Token* token_ = nullptr;
};

// msgpack-c's parser over the bytes in place. msgpack::parse sets up a fresh
// parser (and allocates its stack) for every object; the readers parse many
// small objects, so each thread keeps one parser and resets it per object.
class TokenParser : public msgpack::detail::context<TokenParser> {
public:
    TokenVisitor& visitor() { return visitor_; }
    msgpack::parse_return Parse(const char* data, std::size_t size, std::size_t& offset) {
        init();
        return execute(data, size, offset);
    }

private:
    TokenVisitor visitor_;
};

}  // namespace

bool MsgPackReader::Next(Token& token) {
    token = Token{};
    if (position_ >= size_) {
        return false;
    }
    thread_local TokenParser parser;
    parser.visitor().Reset(token);
    std::size_t parsed = position_;
    const msgpack::parse_return result = parser.Parse(bytes_, size_, parsed);
    if (token.kind == Kind::Array && result == msgpack::PARSE_STOP_VISITOR) {
        // A parse stopped at a header leaves the offset on its last byte.
        position_ = parsed + 1;
        return true;
    }
    if (result != msgpack::PARSE_SUCCESS || token.kind == Kind::Invalid || token.kind == Kind::Array) {
        return false;
    }
    position_ = parsed;
    return true;
}

bool MsgPackReader::Str(std::string& text) {
    const std::size_t start = position_;
    Token token;
    if (!Next(token) || token.kind != Kind::Str) {
        position_ = start;
        return false;
    }
    text.assign(token.bytes, token.size);
    return true;
}

bool MsgPackReader::Bin(std::string& bytes) {
    const std::size_t start = position_;
    Token token;
    if (!Next(token) || token.kind != Kind::Bin) {
        position_ = start;
        return false;
    }
    bytes.assign(token.bytes, token.size);
    return true;
}

bool MsgPackReader::UInt(std::uint64_t& value) {
    const std::size_t start = position_;
    Token token;
    if (!Next(token) || token.kind != Kind::Integer || (token.fits_signed && token.signed_value < 0)) {
        position_ = start;
        return false;
    }
    value = token.fits_signed ? static_cast<std::uint64_t>(token.signed_value) : token.unsigned_value;
    return true;
}

bool MsgPackReader::Int(std::int64_t& value) {
    const std::size_t start = position_;
    Token token;
    if (!Next(token) || token.kind != Kind::Integer || !token.fits_signed) {
        position_ = start;
        return false;
    }
    value = token.signed_value;
    return true;
}

bool MsgPackReader::ArrayHeader(std::size_t& count, std::size_t minEntryBytes) {
    const std::size_t start = position_;
    Token token;
    // A count the remaining bytes cannot hold is refused before anything is
    // reserved for it.
    if (!Next(token) || token.kind != Kind::Array ||
        (minEntryBytes != 0 && token.size > Remaining() / minEntryBytes)) {
        position_ = start;
        return false;
    }
    count = token.size;
    return true;
}

bool MsgPackReader::Float64(double& value) {
    const std::size_t start = position_;
    Token token;
    if (!Next(token) || token.kind != Kind::Float64) {
        position_ = start;
        return false;
    }
    value = token.number;
    return true;
}

}  // namespace Quorvane::command
