#pragma once

// A quick reader for plain JSON text: the strict grammar only (no comments,
// no trailing commas, nothing after the value but white space), numbers read
// once each without a stream. What it reads it reads to the same values as
// the full reader; anything else it leaves to the full reader, which then
// reads it or gives the reason. Display batches of 100,000 points are where
// the difference shows (ParseLargeJsonText).

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::utility {

class JsonTextReader {
public:
    // True with the value read; false when the text is not plain JSON within
    // maxDepth levels (value is then unspecified).
    static bool Read(std::string_view text, Json::Value& value, std::size_t maxDepth);
    // Read on one of kLanes copies of the reader (lane taken modulo
    // kLanes), which read alike. Threads reading side by side each take
    // their own: in a build with coverage counters, one copy's counters
    // bumped from several threads cost a cache miss each, and the threads
    // then read hardly faster than one.
    static constexpr unsigned kLanes = 8;
    static bool Read(std::string_view text, Json::Value& value, std::size_t maxDepth, unsigned lane);

    // A list of number triples read without a node per number.
    struct HeldTriples {
        // Where the list stands in the value read; it holds [[0, 0, 0]] instead.
        Json::Value* slot = nullptr;
        // The list's own text, for reading it as Read would.
        std::string_view text;
        // Each number as Json::Value::asFloat converts it.
        std::vector<std::array<float, 3>> triples;
    };

    // Read, except that in each object element of the root object's member
    // listKey, a member memberKey whose value is a non-empty array of arrays
    // of three numbers is held aside (in text order); the value elsewhere,
    // and whether the text is read at all, are as Read has them. A cloud of
    // a hundred thousand points otherwise costs 400,000 nodes.
    static bool ReadHoldingTriples(std::string_view text, Json::Value& value, std::size_t maxDepth,
                                   std::string_view listKey, std::string_view memberKey,
                                   std::vector<HeldTriples>& held);

    // An object or array element left unread, to be read apart (on another
    // thread) into its slot by Read with its own depth limit.
    struct HeldElement {
        // Where the element stands in the value read; null until it is read.
        Json::Value* slot = nullptr;
        std::string_view text;
        std::size_t max_depth = 0;
    };

    // Read, except that the object and array elements of the array reached
    // from the root through the object members path are held aside (in text
    // order) with only their ends found. The value is then as Read has it
    // once each held element is read into its slot; a false Read of any of
    // them means Read of the whole text is false too. A project image's job
    // is most of its text, one tool an element.
    // Told of each element as it is held, so that it can be read while the
    // rest of the text is; Dropped comes before the slots of the elements
    // held so far go (a repeated member of the path) and must return only
    // once nothing reads into them any more.
    class HeldElementSink {
    public:
        virtual ~HeldElementSink() = default;
        virtual void Held(const HeldElement& element) = 0;
        virtual void Dropped() = 0;
    };

    static bool ReadHoldingElements(std::string_view text, Json::Value& value, std::size_t maxDepth,
                                    const std::vector<std::string_view>& path, std::vector<HeldElement>& held,
                                    HeldElementSink* sink = nullptr);
};

}  // namespace Quorvane::utility
