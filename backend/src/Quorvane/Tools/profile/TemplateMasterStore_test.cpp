/*
 * Runs the template master store against real files in a temporary folder. The usual path is Scan
 * to find named files, Reserve to claim a slot, Write to fill it and Load to read it back. The
 * store is reached through static calls and keeps its table between them, so the fixture clears it
 * around each test, and Forget followed by Scan plays a restart.
 */
#include "Quorvane/Tools/profile/TemplateMasterStore.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Quorvane::tools {
namespace {

using Store = TemplateMasterStore;

// A temporary data root for the store, the previous root and an empty
// table given back afterwards.
class TemplateMasterStoreTest : public ::testing::Test {
protected:
    // The master folder lies below the working folder, so the root is changed before any test
    // scans or writes.
    void SetUp() override {
        previous_ = utility::filesystem::GetWorkingDirectory();
        utility::filesystem::SetWorkingDirectory(root_.Path());
        Store::Forget();
    }
    // The static table outlives the test, so names found in this root must be dropped before the
    // old root returns. root_ is destroyed after this, when the working folder no longer points to
    // it.
    void TearDown() override {
        Store::Forget();
        utility::filesystem::SetWorkingDirectory(previous_);
    }
    // Goes round Store::Write to plant any name and text. The folder is created here because Put
    // may run before Scan, and the stream closes at the end of the statement, so the file is
    // complete when scanned.
    void Put(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(Store::Folder());
        std::ofstream(Store::Folder() + name) << text;
    }
    // Four samples at X 1.0 .. 2.5 with an invalid third one and a shift other than zero, two
    // things a careless round trip could lose.
    static scan::ProfileData Profile() {
        scan::ProfileData profile = testing::UniformProfile(1.0, 0.5, 4, [](double x) { return x * 2.0; });
        profile.profile_data_z32[2] = scan::InvalidValue;
        profile.alignment_shift_x = 0.25;
        return profile;
    }

    Quorvane::testing::TestFolder root_;
    std::string previous_;
};

TEST_F(TemplateMasterStoreTest, SaveRestartAndReloadGiveTheSameProfile) {
    Store::Scan();
    EXPECT_TRUE(std::filesystem::is_directory(root_.Path() + "/Data/Vek/Tools/TemplateMatch"));
    ASSERT_EQ(Store::Reserve(), 0);
    ASSERT_TRUE(Store::Write(0, Profile()));
    ASSERT_EQ(Store::Reserve(), 1);
    ASSERT_TRUE(Store::Write(1, Profile()));

    Store::Forget();  // as a new process would
    Store::Scan();
    EXPECT_EQ(Store::HighestNamedSlot(), 1);
    ASSERT_TRUE(Store::Load(0));
    const scan::ProfileData& read = *Store::Get(0)->profile;
    const scan::ProfileData written = Profile();
    EXPECT_EQ(read.profile_data_x32, written.profile_data_x32);
    EXPECT_EQ(read.profile_data_z32, written.profile_data_z32);
    EXPECT_EQ(read.resolution, written.resolution);
    EXPECT_EQ(read.x_begin, written.x_begin);
    EXPECT_EQ(read.x_end, written.x_end);
    EXPECT_TRUE(read.uniform_sampling);
    EXPECT_EQ(read.alignment_shift_x, 0.25);

    ASSERT_TRUE(Store::Remove(1));
    EXPECT_FALSE(std::filesystem::exists(Store::Folder() + "TemplateMatch_1.pdat"));
    EXPECT_EQ(Store::HighestNamedSlot(), 0);
}

// The number after the first "_" names the slot, whatever stands before it.
TEST_F(TemplateMasterStoreTest, ScanTakesTheNumberAfterTheFirstUnderscore) {
    // "x" holds no number and lands in slot 0, " 8b" gives 8 and "05" gives 5. Left out are 100
    // and -1 as out of range, the .txt file, the name without an underscore and the one with
    // nothing after it.
    for (const char* name :
         {"TemplateMatch_7.pdat", "TemplateMatch_99.pdat", "Other_12.pdat", "TemplateMatch_x.pdat",
          "TemplateMatch_100.pdat", "TemplateMatch_05.pdat", "TemplateMatch_-1.pdat",
          "TemplateMatch_ 8b.pdat", "TemplateMatch_3.txt", "notes.pdat", "x_.pdat"}) {
        Put(name, "{}");
    }
    Store::Scan();
    const std::map<int, std::string> expected = {{0, "TemplateMatch_x.pdat"}, {5, "TemplateMatch_05.pdat"},
                                                 {7, "TemplateMatch_7.pdat"}, {8, "TemplateMatch_ 8b.pdat"},
                                                 {12, "Other_12.pdat"},       {99, "TemplateMatch_99.pdat"}};
    for (int slot = 0; slot < Store::kSlotCount; ++slot) {
        const auto found = expected.find(slot);
        EXPECT_EQ(Store::Get(slot)->name, found == expected.end() ? std::string() : found->second) << slot;
    }
    // The file goes by the name found in the scan, not by one built from the slot number.
    ASSERT_TRUE(Store::Remove(12));
    EXPECT_FALSE(std::filesystem::exists(Store::Folder() + "Other_12.pdat"));
    EXPECT_FALSE(Store::Remove(-1));
    EXPECT_FALSE(Store::Remove(100));
    // Outside the range there is no slot at all, while an unused slot inside it is returned with
    // an empty name.
    EXPECT_EQ(Store::Get(100), nullptr);
}

// Reserve names a slot at once, so the 100 slots run out although no file is written.
TEST_F(TemplateMasterStoreTest, ReserveStopsWhenEverySlotIsNamed) {
    Store::Scan();
    for (int slot = 0; slot < Store::kSlotCount; ++slot) {
        ASSERT_EQ(Store::Reserve(), slot);
    }
    EXPECT_FALSE(Store::HasFreeSlot());
    EXPECT_EQ(Store::Reserve(), std::nullopt);
}

// A written or removed master reaches the disk before the step ends: each
// is followed by the system's "sync".
TEST_F(TemplateMasterStoreTest, WritesAndRemovalsAreFollowedBySync) {
    std::vector<std::string> commands;
    platform::DevicePlatform::SetSystemCommandHandler([&](const std::string& command, const std::string&) {
        commands.push_back(command);
        return 0;
    });
    Store::Scan();
    ASSERT_EQ(Store::Reserve(), 0);
    ASSERT_TRUE(Store::Write(0, Profile()));
    // A single entry also shows that Scan and Reserve run no command.
    EXPECT_EQ(commands, std::vector<std::string>{"sync"});
    ASSERT_TRUE(Store::Remove(0));
    EXPECT_EQ(commands, (std::vector<std::string>{"sync", "sync"}));
    // The handler refers to the local list, so it is taken back before the list goes out of scope.
    platform::DevicePlatform::ResetSystemCommandHandler();
}

TEST_F(TemplateMasterStoreTest, FailedWriteReleasesTheSlot) {
    Store::Scan();
    ASSERT_EQ(Store::Reserve(), 0);
    // The master folder replaced by a file: nothing can be written below it.
    std::filesystem::remove_all(Store::Folder());
    std::ofstream(root_.Path() + "/Data/Vek/Tools/TemplateMatch") << "x";
    std::string error;
    EXPECT_FALSE(Store::Write(0, Profile(), &error));
    EXPECT_FALSE(error.empty()) << "the failure says why";
    // The name given by Reserve is cleared again, so a failed write does not use up the slot, and
    // the next Reserve returns 0 once more.
    EXPECT_TRUE(Store::Get(0)->name.empty());
    EXPECT_EQ(Store::Reserve(), 0);
}

// Something planted under a slot's file name is no master and cannot be
// written over: the slot is never handed out.
TEST_F(TemplateMasterStoreTest, ReserveSkipsASlotWhoseNameSomethingElseHolds) {
    std::filesystem::create_directories(Store::Folder() + "TemplateMatch_0.pdat/inside");
    std::filesystem::create_directories(Store::Folder() + "TemplateMatch_2.pdat");
    Store::Scan();
    EXPECT_FALSE(Store::Load(0));
    ASSERT_EQ(Store::Reserve(), 1);
    ASSERT_TRUE(Store::Write(1, Profile()));
    EXPECT_EQ(Store::Reserve(), 3);
}

TEST_F(TemplateMasterStoreTest, UnreadableMastersLoadNothing) {
    const std::string good = Store::MasterText(Profile());
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    std::string noTrans = good;
    // The key is renamed, not cut out, which keeps the text valid JSON and leaves the missing
    // x_trans as the one difference.
    noTrans.replace(noTrans.find("\"x_trans\""), std::string("\"x_trans\"").size(), "\"other\"");
    // The hand-written objects each have one flaw and are otherwise complete, so a refusal can be
    // traced to it. The keys must stay spelled as they are, niform_sample included, or a case
    // would fail for another reason.
    const Case cases[] = {
        {"as written", good, true},
        {"without x_trans", noTrans, true},
        {"not JSON", "{\"x_profile_data\": [1,", false},
        {"not an object", "[1, 2]", false},
        {"order as text",
         "{\"x_profile_data\":[0,1],\"z_profile_data\":[0,1],\"order\":\"yes\",\"niform_sample\":true,"
         "\"resolution\":1,\"x_sample_begin\":0,\"x_sample_end\":2}",
         false},
        {"unequal lists",
         "{\"x_profile_data\":[0,1,2],\"z_profile_data\":[0,1],\"order\":true,\"niform_sample\":true,"
         "\"resolution\":1,\"x_sample_begin\":0,\"x_sample_end\":2}",
         false},
        {"text in a list",
         "{\"x_profile_data\":[0,\"1\"],\"z_profile_data\":[0,1],\"order\":true,\"niform_sample\":true,"
         "\"resolution\":1,\"x_sample_begin\":0,\"x_sample_end\":2}",
         false},
        {"no resolution",
         "{\"x_profile_data\":[0,1],\"z_profile_data\":[0,1],\"order\":true,\"niform_sample\":true,"
         "\"x_sample_begin\":0,\"x_sample_end\":2}",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous round left in slot 3; Put then overwrites the same file.
        Store::Forget();
        Put("TemplateMatch_3.pdat", c.text);
        Store::Scan();
        EXPECT_EQ(Store::Load(3), c.loads);
        // A refused file leaves the slot without a profile, so nothing half read can be picked up.
        EXPECT_EQ(Store::Get(3)->profile != nullptr, c.loads);
    }
}

}  // namespace
}  // namespace Quorvane::tools
