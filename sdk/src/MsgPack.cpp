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

struct MsgPackReader::Token {
    Kind kind = Kind::Invalid;
    bool negative = false;
    std::uint64_t magnitude = 0;  // of an integer
    double number = 0;            // of a float
    bool boolean = false;
    const char* bytes = nullptr;  // of a str or bin, in place
    std::uint32_t size = 0;       // bytes of a str or bin, elements of an array
};

namespace {

using Kind = MsgPackReader::Kind;

// Reports the first value, or stops right after an array's or map's header,
// so that the caller reads the elements one by one.
class TokenVisitor : public msgpack::null_visitor {
public:
    void init() {}
    void Reset(MsgPackReader::Token& token) { token_ = &token; }
    bool visit_nil() { return Set(Kind::Nil); }
    bool visit_boolean(bool value) {
        token_->boolean = value;
        return Set(Kind::Bool);
    }
    bool visit_positive_integer(std::uint64_t value) {
        token_->magnitude = value;
        return Set(Kind::Integer);
    }
    bool visit_negative_integer(std::int64_t value) {
        token_->negative = value < 0;
        token_->magnitude = token_->negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        return Set(Kind::Integer);
    }
    bool visit_float32(float value) {
        token_->number = value;
        return Set(Kind::Float);
    }
    bool visit_float64(double value) {
        token_->number = value;
        return Set(Kind::Float);
    }
    bool visit_str(const char* bytes, std::uint32_t size) { return SetBytes(bytes, size); }
    bool visit_bin(const char* bytes, std::uint32_t size) { return SetBytes(bytes, size); }
    bool visit_ext(const char*, std::uint32_t) { return Set(Kind::Extension); }
    bool start_array(std::uint32_t count) {
        token_->size = count;
        Set(Kind::Array);
        return false;
    }
    bool start_map(std::uint32_t count) {
        token_->size = count;
        Set(Kind::Map);
        return false;
    }
    void parse_error(std::size_t, std::size_t) { token_->kind = Kind::Invalid; }
    void insufficient_bytes(std::size_t, std::size_t) { token_->kind = Kind::Invalid; }

private:
    bool Set(Kind kind) {
        token_->kind = kind;
        return true;
    }
    bool SetBytes(const char* bytes, std::uint32_t size) {
        token_->bytes = bytes;
        token_->size = size;
        return Set(Kind::Text);
    }

    MsgPackReader::Token* token_ = nullptr;
};

// msgpack-c's parser over bytes in place. msgpack::parse sets up a fresh
// parser (and allocates its stack) for every object; the readers parse many
// small objects, so each thread keeps one parser and resets it per object.
template <class Visitor>
class InPlaceParser : public msgpack::detail::context<InPlaceParser<Visitor>> {
public:
    Visitor& visitor() { return visitor_; }
    // Parses one object from offset, or up to where the visitor stops;
    // offset then points past what was parsed.
    msgpack::parse_return Parse(const char* data, std::size_t size, std::size_t& offset) {
        this->init();
        return this->execute(data, size, offset);
    }

private:
    Visitor visitor_;
};

class SkipVisitor : public msgpack::null_visitor {
public:
    void init() {}
};

}  // namespace

bool MsgPackReader::Next(Token& token, std::size_t& next) const {
    token = Token{};
    if (failed_) {
        return false;
    }
    if (offset_ >= size_) {
        token.kind = Kind::End;
        return false;
    }
    thread_local InPlaceParser<TokenVisitor> parser;
    parser.visitor().Reset(token);
    std::size_t parsed = offset_;
    const msgpack::parse_return result = parser.Parse(data_, size_, parsed);
    const bool header = token.kind == Kind::Array || token.kind == Kind::Map;
    if (header ? result != msgpack::PARSE_STOP_VISITOR : result != msgpack::PARSE_SUCCESS) {
        token.kind = Kind::Invalid;
        return false;
    }
    // A parse stopped at a header leaves the offset on the header's last byte.
    next = header ? parsed + 1 : parsed;
    return true;
}

bool MsgPackReader::Take(Kind kind, Token& token) {
    std::size_t next = 0;
    if (!Next(token, next) || token.kind != kind) {
        return Fail();
    }
    offset_ = next;
    return true;
}

MsgPackReader::Kind MsgPackReader::Peek() const {
    Token token;
    std::size_t next = 0;
    Next(token, next);
    return token.kind;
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
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (token.negative) {
        if (token.magnitude > kLargest + 1u) {
            return Fail();
        }
        value = token.magnitude == kLargest + 1u ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(token.magnitude);
    } else {
        if (token.magnitude > kLargest) {
            return Fail();
        }
        value = static_cast<std::int64_t>(token.magnitude);
    }
    if (value < min || value > max) {
        return Fail();
    }
    return true;
}

bool MsgPackReader::ReadNumber(double& value) {
    Token token;
    std::size_t next = 0;
    if (!Next(token, next) || (token.kind != Kind::Float && token.kind != Kind::Integer)) {
        return Fail();
    }
    offset_ = next;
    if (token.kind == Kind::Float) {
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
    if (count > size_ - offset_) {
        return Fail();
    }
    return true;
}

bool MsgPackReader::Skip() {
    // The parser walks the whole object in place, nesting included, on its
    // own stack (no recursion).
    thread_local InPlaceParser<SkipVisitor> parser;
    std::size_t parsed = offset_;
    if (failed_ || offset_ >= size_ || parser.Parse(data_, size_, parsed) != msgpack::PARSE_SUCCESS) {
        return Fail();
    }
    offset_ = parsed;
    return true;
}

}  // namespace velnor::com
