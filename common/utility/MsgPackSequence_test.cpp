#include "common/utility/MsgPackSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Quorvane::utility::MsgPackSequence;

std::string SequenceBytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

TEST(MsgPackSequence, TakesObjectsOneAfterTheOtherAndCountsWhatRemains) {
    // 7, [1, [2, "ab"], -3], true
    const std::string bytes = SequenceBytes({0x07, 0x93, 0x01, 0x92, 0x02, 0xa2, 'a', 'b', 0xfd, 0xc3});
    MsgPackSequence objects(bytes.data(), bytes.size(), 8);
    EXPECT_EQ(objects.Read<int>(), 7);
    EXPECT_EQ(objects.Peek().type, msgpack::type::ARRAY);
    EXPECT_EQ(objects.Remaining(), bytes.size() - 1);
    const msgpack::object_array& list = MsgPackSequence::Elements(objects.Next());
    ASSERT_EQ(list.size, 3u);
    const msgpack::object_array& inner = MsgPackSequence::Elements(list.ptr[1]);
    // Texts stay in the caller's bytes.
    EXPECT_EQ(inner.ptr[1].via.str.ptr, bytes.data() + 6);
    EXPECT_EQ(list.ptr[2].as<int>(), -3);
    EXPECT_EQ(objects.Remaining(), 1u);
    EXPECT_TRUE(objects.Read<bool>());
    EXPECT_TRUE(objects.AtEnd());
    EXPECT_THROW(objects.Next(), msgpack::insufficient_bytes);
}

// Counts and lengths no bytes back, and nesting past the bound, are refused
// before anything is set aside for them; so are values of another type or
// range than asked for.
TEST(MsgPackSequence, RefusesHostileCountsLengthsNestingAndWrongValues) {
    const std::vector<std::string> hostile{
        SequenceBytes({0xdd, 0xff, 0xff, 0xff, 0xff}),                                // array of 2^32-1
        SequenceBytes({0xdf, 0x7f, 0xff, 0xff, 0xff}),                                // map of 2^31-1
        SequenceBytes({0xdb, 0xff, 0xff, 0xff, 0xf0, 'a'}),                           // str past the end
        SequenceBytes({0xc6, 0x00, 0x10, 0x00, 0x00, 0x00}),                          // bin past the end
        SequenceBytes({0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x01}),  // nine deep
        SequenceBytes({0xc1}),                                                        // never used
        SequenceBytes({0xcb, 0x00, 0x00}),                                            // cut float64
    };
    for (const std::string& bytes : hostile) {
        MsgPackSequence objects(bytes.data(), bytes.size(), 8);
        EXPECT_ANY_THROW(objects.Next()) << ::testing::PrintToString(bytes);
    }
    const std::string tooLarge = SequenceBytes({0xcd, 0x01, 0x00});  // 256
    EXPECT_THROW(MsgPackSequence(tooLarge.data(), tooLarge.size(), 8).Read<std::uint8_t>(),
                 msgpack::type_error);
    const std::string negative = SequenceBytes({0xff});  // -1
    EXPECT_THROW(MsgPackSequence(negative.data(), negative.size(), 8).Read<std::uint64_t>(),
                 msgpack::type_error);
    const std::string flag = SequenceBytes({0xc3});
    EXPECT_THROW(MsgPackSequence::Elements(MsgPackSequence(flag.data(), flag.size(), 8).Next()),
                 msgpack::type_error);
}

}  // namespace
