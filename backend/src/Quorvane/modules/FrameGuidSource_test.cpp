/*
 * Checks that generated identifiers are well-formed and distinct, both within one source and
 * between two sources whose system seed is the same. The second test redirects the process-wide
 * path of the system source to a fixed file.
 */
#include "Quorvane/modules/FrameGuidSource.h"

#include "common/runtime/DevicePlatform.h"
#include "common/runtime/UUID.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>

namespace {

using Quorvane::FrameGuidSource;
using Quorvane::platform::DevicePlatform;

// 36 lower-case characters that read back as a random (version 4) identifier.
bool IsVersion4Text(const std::string& id) {
    std::uint8_t bytes[16];
    return id.size() == 36 && uuid_from_string(id.c_str(), bytes) == 1 && uuid_type(bytes) == 4 &&
           std::none_of(id.begin(), id.end(),
                        [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
}

TEST(FrameGuidSource, ManyFramesNeverShareAnIdentity) {
    FrameGuidSource source;
    std::set<std::string> seen;
    std::string guid;
    for (int n = 0; n < 100000; ++n) {
        source.Next(guid);
        // The format is sampled, at 0, 997, 1994 and so on, while uniqueness covers all 100000.
        if (n % 997 == 0) {
            EXPECT_TRUE(IsVersion4Text(guid)) << guid;
        }
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100000u);
}

TEST(FrameGuidSource, SourcesSeededFromARepeatingSystemSourceStillDiffer) {
    Quorvane::testing::TestFolder folder;
    const std::string previous = DevicePlatform::GetUuidSourcePath();
    std::ofstream(folder / "fixed-uuid") << "0f0e0d0c-0b0a-4908-8706-050403020100\n";
    DevicePlatform::SetUuidSourcePath(folder / "fixed-uuid");
    // Seeding happens in the first Next, not on construction, so the redirected path must stay in
    // place until both calls are done. Only the random device, or the clock in its place, then
    // separates the two.
    FrameGuidSource first, second;
    std::string a, b;
    first.Next(a);
    second.Next(b);
    DevicePlatform::SetUuidSourcePath(previous);
    EXPECT_TRUE(IsVersion4Text(a)) << a;
    EXPECT_TRUE(IsVersion4Text(b)) << b;
    EXPECT_NE(a, b);
    EXPECT_NE(a, "0f0e0d0c-0b0a-4908-8706-050403020100");
}

}  // namespace
