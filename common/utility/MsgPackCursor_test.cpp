/*
 * Builds short MessagePack inputs by hand and checks what the cursor reports for them, with
 * nesting bounded at 8. The tests cover the Peek and Take walk, skipping a whole value, conversion
 * to a signed 64-bit integer, and refusal of malformed or oversized input. Each input string is a
 * named object that outlives its cursor, because strings and bins are read in place.
 */
#include "common/utility/MsgPackCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Quorvane::utility::MsgPackCursor;
using Kind = MsgPackCursor::Kind;

// Takes ints because a value such as 0x93 in a braced list of char would be a narrowing error
// where char is signed. Appending one by one also keeps zero bytes, at which a C string would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

TEST(MsgPackCursor, WalksNestedArraysInDocumentOrderAndCountsWhatRemains) {
    // 7, [1, [2, "ab"], -3], true
    const std::string bytes = Bytes({0x07, 0x93, 0x01, 0x92, 0x02, 0xa2, 'a', 'b', 0xfd, 0xc3});
    MsgPackCursor cursor(bytes.data(), bytes.size(), 8);
    const std::vector<Kind> expected{Kind::Integer, Kind::Array,   Kind::Integer, Kind::Array, Kind::Integer,
                                     Kind::Str,     Kind::Integer, Kind::Bool,    Kind::End};
    std::vector<Kind> walked;
    EXPECT_EQ(cursor.Remaining(), bytes.size());
    // The last round peeks End and still calls Take, so taking at the end must leave Remaining at
    // 0.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const MsgPackCursor::Token token = cursor.Peek();
        walked.push_back(token.kind);
        if (token.kind == Kind::Str) {
            EXPECT_EQ(std::string(token.bytes, token.size), "ab");
        }
        // Remaining stays at 9 inside the array, counted from its header, and drops to 1 once -3,
        // its last element, is taken.
        if (token.kind == Kind::Integer && token.negative) {
            EXPECT_EQ(token.magnitude, 3u);
            // The array is taken whole: only the last object is left.
            cursor.Take();
            EXPECT_EQ(cursor.Remaining(), 1u);
            continue;
        }
        cursor.Take();
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(cursor.Remaining(), 0u);
}

TEST(MsgPackCursor, SkipStepsOverAWholeArray) {
    // This is [[1], 2], false. Had Skip taken only the outer header, Peek would report Array
    // instead of Bool.
    const std::string bytes = Bytes({0x92, 0x91, 0x01, 0x02, 0xc2});
    MsgPackCursor cursor(bytes.data(), bytes.size(), 8);
    EXPECT_TRUE(cursor.Skip());
    EXPECT_EQ(cursor.Peek().kind, Kind::Bool);
}

TEST(MsgPackCursor, SignedTakesEveryInt64AndNothingBeyond) {
    struct Case {
        std::string bytes;
        bool fits;
        std::int64_t value;
    };
    // The edges are magnitude 2^63, which fits only when negative, and 2^63 - 1, the largest
    // positive that fits. A bool is refused as no integer.
    const std::vector<Case> cases{
        {Bytes({0xff}), true, -1},
        {Bytes({0xd3, 0x80, 0, 0, 0, 0, 0, 0, 0}), true, std::numeric_limits<std::int64_t>::min()},
        {Bytes({0xcf, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), true,
         std::numeric_limits<std::int64_t>::max()},
        {Bytes({0xcf, 0x80, 0, 0, 0, 0, 0, 0, 0}), false, 0},
        {Bytes({0xc3}), false, 0},
    };
    for (const Case& c : cases) {
        MsgPackCursor cursor(c.bytes.data(), c.bytes.size(), 8);
        std::int64_t value = 0;
        EXPECT_EQ(cursor.Peek().Signed(value), c.fits) << ::testing::PrintToString(c.bytes);
        if (c.fits) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Counts and lengths no bytes back, and nesting past the bound, are refused
// before anything is set aside for them.
TEST(MsgPackCursor, RefusesHostileCountsLengthsAndNesting) {
    const std::vector<std::string> cases{
        Bytes({0xdd, 0xff, 0xff, 0xff, 0xff}),                                // array of 2^32-1
        Bytes({0xdf, 0x7f, 0xff, 0xff, 0xff}),                                // map of 2^31-1
        Bytes({0xdb, 0xff, 0xff, 0xff, 0xf0, 'a'}),                           // str past the end
        Bytes({0xc6, 0x00, 0x10, 0x00, 0x00, 0x00}),                          // bin past the end
        Bytes({0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x01}),  // nine deep
        Bytes({0xc1}),                                                        // never used
        Bytes({0xcb, 0x00, 0x00}),                                            // cut float64
    };
    for (const std::string& bytes : cases) {
        MsgPackCursor cursor(bytes.data(), bytes.size(), 8);
        EXPECT_EQ(cursor.Peek().kind, Kind::Invalid) << ::testing::PrintToString(bytes);
        // Skip must also fail after Peek has already reported Invalid.
        EXPECT_FALSE(cursor.Skip());
    }
}

}  // namespace
