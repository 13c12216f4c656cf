/*
 * Reads a buffer of consecutive msgpack objects as a stream of tokens. Current() unpacks one
 * top-level object at a time into a reused zone, and a stack of frames records the position inside
 * each open array. Peek() describes the current object without moving, Take() steps into arrays
 * and past everything else, and Skip() passes a whole object. The caller's buffer must outlive the
 * cursor and the tokens, since string and bin tokens point into it.
 */
#include "common/utility/MsgPackCursor.h"

#include <msgpack.hpp>

#include <exception>
#include <limits>
#include <vector>

namespace Quorvane::utility {
namespace {

// Strings and bins are read where they lie: the caller's bytes outlive the
// cursor.
bool ReferenceInPlace(msgpack::type::object_type type, std::size_t, void*) {
    return type == msgpack::type::STR || type == msgpack::type::BIN;
}

}  // namespace

struct MsgPackCursor::State {
    // One open array: its elements, which belong to the loaded object, and the index of the next
    // one to read. Between calls next is below count, because Settle() removes finished frames.
    struct Frame {
        const msgpack::object* items;
        std::uint32_t count;
        std::uint32_t next;
    };

    const char* data;
    std::size_t size;
    std::size_t max_depth;
    // Where the next top-level object starts once the loaded one is taken.
    std::size_t offset = 0;
    bool loaded = false;
    // Stays set once unpacking fails, so the cursor does not try the same bytes again.
    bool failed = false;
    bool root_pending = false;
    // Start of the loaded object, kept because offset already points past it.
    std::size_t object_start = 0;
    // One zone for every object, cleared between them: the readers take many
    // small objects, and a fresh zone per object would cost an allocation
    // each.
    msgpack::zone zone;
    msgpack::object root;
    std::vector<Frame> frames;

    // The object Peek reports, loading the next top-level one when needed;
    // null at the end or on failure.
    const msgpack::object* Current() {
        if (!frames.empty()) {
            Frame& frame = frames.back();
            return &frame.items[frame.next];
        }
        if (loaded) {
            return &root;
        }
        if (failed || offset >= size) {
            return nullptr;
        }
        const std::size_t remaining = size - offset;
        // Counts are capped by the bytes left: an array element takes at least one byte and a map
        // entry at least two. With 10 bytes left, a header claiming 1000 elements is refused
        // before memory is set aside for them.
        const msgpack::unpack_limit limit(remaining, remaining / 2, remaining, remaining, remaining,
                                          max_depth);
        // Unpacking advances this copy, so offset stays at the start of an object that fails.
        std::size_t next = offset;
        bool referenced = false;
        try {
            // Frees the previous object's memory. Nothing refers to it by now, as this point is
            // reached only with no open frame and no loaded object.
            zone.clear();
            root = msgpack::unpack(zone, data, size, next, referenced, ReferenceInPlace, nullptr, limit);
        } catch (const std::exception&) {
            failed = true;
            return nullptr;
        }
        object_start = offset;
        offset = next;
        loaded = true;
        root_pending = true;
        return &root;
    }

    // Drops finished arrays, and the top-level object once all of it is taken.
    void Settle() {
        // A loop, because one element can finish several arrays: taking the 1 in [[1]] ends the
        // inner array and the outer one with it.
        while (!frames.empty() && frames.back().next >= frames.back().count) {
            frames.pop_back();
        }
        if (frames.empty() && loaded && !root_pending) {
            loaded = false;
        }
    }

    // Moves past the current object, or into it if enter is set and it is an array. At the end or
    // after a failure it does nothing.
    void Advance(bool enter) {
        const msgpack::object* object = Current();
        if (object == nullptr) {
            return;
        }
        if (!frames.empty()) {
            // The parent moves on before the child frame is pushed; after the push, back() would
            // be the child. When the child is finished, reading resumes at the element after it.
            ++frames.back().next;
        } else {
            root_pending = false;
        }
        if (enter && object->type == msgpack::type::ARRAY) {
            frames.push_back(Frame{object->via.array.ptr, object->via.array.size, 0});
        }
        // Also drops the frame just pushed for an empty array, which has no element for Current()
        // to return.
        Settle();
    }
};

// Returns false and leaves value untouched if the token is not an integer or does not fit. The
// negative side reaches one further: magnitude 9223372036854775808 fits only with the sign set.
bool MsgPackCursor::Token::Signed(std::int64_t& value) const {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (kind != Kind::Integer || magnitude > kLargest + (negative ? 1u : 0u)) {
        return false;
    }
    if (!negative) {
        value = static_cast<std::int64_t>(magnitude);
    } else if (magnitude == kLargest + 1u) {
        // This magnitude has no positive int64 counterpart, so it cannot be cast and negated like
        // the others.
        value = std::numeric_limits<std::int64_t>::min();
    } else {
        value = -static_cast<std::int64_t>(magnitude);
    }
    return true;
}

// Only stores the settings; the first object is unpacked when it is first asked for.
MsgPackCursor::MsgPackCursor(const char* data, std::size_t size, std::size_t maxDepth)
    : state_(std::make_unique<State>()) {
    state_->data = data;
    state_->size = size;
    state_->max_depth = maxDepth;
}

MsgPackCursor::~MsgPackCursor() = default;

MsgPackCursor::Token MsgPackCursor::Peek() {
    Token token;
    const msgpack::object* object = state_->Current();
    if (object == nullptr) {
        // Both cases give no object: Invalid means unpacking failed, End that the bytes were used
        // up.
        token.kind = state_->failed ? Kind::Invalid : Kind::End;
        return token;
    }
    switch (object->type) {
        case msgpack::type::NIL:
            token.kind = Kind::Nil;
            break;
        case msgpack::type::BOOLEAN:
            token.kind = Kind::Bool;
            token.boolean = object->via.boolean;
            break;
        case msgpack::type::POSITIVE_INTEGER:
            token.kind = Kind::Integer;
            token.magnitude = object->via.u64;
            break;
        case msgpack::type::NEGATIVE_INTEGER:
            token.kind = Kind::Integer;
            token.negative = object->via.i64 < 0;
            // Unsigned subtraction gives the magnitude without overflow, even for the smallest
            // int64: -5 converts to 2^64 - 5, and 0 minus that wraps to 5.
            token.magnitude =
                token.negative ? 0 - static_cast<std::uint64_t>(object->via.i64) : object->via.u64;
            break;
        case msgpack::type::FLOAT32:
            token.kind = Kind::Float32;
            // msgpack keeps a float32 widened in the f64 member, so both float kinds read the same
            // field.
            token.number = object->via.f64;
            break;
        case msgpack::type::FLOAT64:
            token.kind = Kind::Float64;
            token.number = object->via.f64;
            break;
        case msgpack::type::STR:
            token.kind = Kind::Str;
            token.bytes = object->via.str.ptr;
            token.size = object->via.str.size;
            break;
        case msgpack::type::BIN:
            token.kind = Kind::Bin;
            token.bytes = object->via.bin.ptr;
            token.size = object->via.bin.size;
            break;
        case msgpack::type::ARRAY:
            token.kind = Kind::Array;
            token.size = object->via.array.size;
            break;
        case msgpack::type::MAP:
            token.kind = Kind::Map;
            // This counts key-value pairs. Take() does not step into maps, so their contents are
            // not reported as tokens.
            token.size = object->via.map.size;
            break;
        case msgpack::type::EXT:
            token.kind = Kind::Extension;
            break;
    }
    return token;
}

void MsgPackCursor::Take() {
    state_->Advance(true);
}

// Unlike Take(), passes an array together with all its elements, and reports false when there was
// nothing to pass.
bool MsgPackCursor::Skip() {
    if (state_->Current() == nullptr) {
        return false;
    }
    state_->Advance(false);
    return true;
}

std::size_t MsgPackCursor::Remaining() const {
    // A loaded object counts in full until all of it is taken. If 4 of 10 bytes are used and the
    // next object is loaded, the result stays 6 while its elements are read.
    return state_->size - (state_->loaded ? state_->object_start : state_->offset);
}

}  // namespace Quorvane::utility
