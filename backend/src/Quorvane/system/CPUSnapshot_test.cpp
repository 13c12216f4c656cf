#include "Quorvane/system/CPUSnapshot.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

TEST(CPUSnapshot, ReadsEveryProcessorLineInFileOrder) {
    const CPUSnapshot snapshot(
        "cpu  10 20 30 40 50 60 70 80 90 100\n"
        "cpu0 1 2 3 4 5 6 7\n"
        "cpu1 5000000000 0 0 9000000000 0 0 0 0 0 0\n"
        "cpu2 1 x 3\n"
        "cpu3 1 1 1 1 1 1 1 1 1 1\n"
        "intr 1 2 3\n"
        "ctxt 99\n"
        "procs_running 2\n");
    const auto& entries = snapshot.Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(snapshot.HasAggregate());
    EXPECT_EQ(entries[CPUSnapshot::INDEX_TOT].label, "tot");
    EXPECT_EQ(entries[0].times, (std::array<std::uint64_t, 10>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(entries[1].label, "0");
    EXPECT_EQ(entries[1].times, (std::array<std::uint64_t, 10>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0}))
        << "an older kernel's seven columns";
    EXPECT_EQ(entries[2].times[0], 5000000000u) << "times beyond 32 bits";
    EXPECT_EQ(entries[2].times[3], 9000000000u);
    EXPECT_EQ(entries[3].times, (std::array<std::uint64_t, 10>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "reading stops at a word that is no number";
    EXPECT_EQ(entries[4].label, "3");
}

TEST(CPUSnapshot, NoAggregateLineIsSaid) {
    EXPECT_FALSE(CPUSnapshot("").HasAggregate());
    EXPECT_FALSE(CPUSnapshot("intr 1\n").HasAggregate());
    const CPUSnapshot coresOnly("cpu0 1 2 3\n");
    ASSERT_EQ(coresOnly.Entries().size(), 1u);
    EXPECT_FALSE(coresOnly.HasAggregate());
}

}  // namespace
}  // namespace Quorvane
