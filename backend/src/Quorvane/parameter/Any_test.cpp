/*
 * Exercises Any through googletest: cloning through the holder, assignment of the same and of
 * another type, checked typed access and heap alignment. Ownership is checked with Tracked, whose
 * counter lives in the test body and has to outlive each holder that points at it.
 */
#include "Quorvane/parameter/Any.h"

#include <gtest/gtest.h>
#include <Eigen/Core>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Quorvane::utility::Any;

// Counts live copies, to see each holder destroyed exactly once.
struct Tracked {
    explicit Tracked(int* live) : live(live) { ++*live; }
    // Declaring the copy constructor suppresses the implicit move, so moving a Tracked copies it
    // as well and the count stays exact.
    Tracked(const Tracked& other) : live(other.live) { ++*live; }
    ~Tracked() { --*live; }
    int* live;
};

TEST(Any, CloneIsIndependent) {
    Any source(std::string("abc"));
    std::unique_ptr<Any::DataBase> clone = source.Holder()->clone();
    static_cast<Any::Data<std::string>&>(*clone).value = "changed";
    EXPECT_EQ(source.Get<std::string>(), "abc");
}

TEST(Any, AssignmentReplacesAndDestroysTheOldHolderOnce) {
    int live = 0;
    {
        auto any = std::make_shared<Any>(Tracked(&live));
        EXPECT_EQ(live, 1);
        *any = Tracked(&live);
        EXPECT_EQ(live, 1);
        *any = 2.5f;
        EXPECT_EQ(live, 0);
        EXPECT_FLOAT_EQ(any->Get<float>(), 2.5f);
        *any = 4.0f;
        EXPECT_FLOAT_EQ(any->Get<float>(), 4.0f);
        *any = Tracked(&live);
    }
    EXPECT_EQ(live, 0) << "the last shared owner releases the value";
    {
        auto any = std::make_shared<Any>(std::vector<Tracked>(3, Tracked(&live)));
        // The prototype element is a temporary that is already gone here, which leaves the three
        // copies inside the vector.
        EXPECT_EQ(live, 3);
    }
    EXPECT_EQ(live, 0) << "the last shared owner releases a vector's elements";
}

TEST(Any, TypedAccessIsInPlaceAndChecked) {
    Any any(std::int32_t{3});
    any.Get<std::int32_t>() = 7;
    EXPECT_EQ(any.Get<std::int32_t>(), 7);
    EXPECT_TRUE(any.Holds<std::int32_t>());
    // Both types are 32 bits wide, but Holds compares typeid, so signedness alone makes the access
    // throw.
    EXPECT_THROW(any.Get<std::uint32_t>(), std::logic_error);
    EXPECT_TRUE(Any().Empty());
    EXPECT_THROW(Any().Get<int>(), std::logic_error);
}

TEST(Any, OverAlignedValuesAreAligned) {
    for (int i = 0; i < 16; ++i) {
        Any any(Eigen::Vector4i(1, 2, 3, 4));
        const auto address = reinterpret_cast<std::uintptr_t>(&any.Get<Eigen::Vector4i>());
        EXPECT_EQ(address % alignof(Eigen::Vector4i), 0u);
    }
}

}  // namespace
