#include "common/desktop/scene/SceneArchive.h"

#include "common/testing/TestFolder.h"
#include "common/desktop/testing/ZipBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace Quorvane::emulator {
namespace {

namespace fs = std::filesystem;
using testing::ZipEntrySpec;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<ZipEntrySpec> GoodScene() {
    return {{"Data/", "", 040755},
            {"Data/Vek/", "", 040755},
            {"Data/Vek/Settings.json", "{}"},
            {"Data/Vek/DeviceInfo.json", R"({"device_type":"emulator"})"},
            {"Data/master/Master", "#!/bin/sh\n"}};
}

class SceneArchiveUnpack : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "Data" / "Vek");
        std::ofstream(root_ / "Data" / "Vek" / "old.txt") << "old";
    }
    fs::path Archive() const { return root_ / "scene.zip"; }
    bool OldDataIntact() const {
        return ReadText(root_ / "Data" / "Vek" / "old.txt") == "old" &&
               !fs::exists(root_ / "Data" / "Vek" / "Settings.json");
    }
    std::size_t FolderCount() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(root_)) {
            count += entry.is_directory() ? 1 : 0;
        }
        return count;
    }
    testing::TestFolder folder_;
    // One level down: an entry that escapes lands in this test's own folder,
    // not in the shared temporary one where another program may keep an "x".
    const fs::path root_{fs::path(folder_.Path()) / "scene"};
};

TEST_F(SceneArchiveUnpack, AGoodArchiveReplacesTheDataFolderWhole) {
    ASSERT_TRUE(testing::WriteZip(Archive(), GoodScene()));
    int lastProgress = -1;
    const UnpackResult result =
        UnpackSceneArchive(Archive(), root_, nullptr, [&](int p) { lastProgress = p; });
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(ReadText(root_ / "Data" / "Vek" / "DeviceInfo.json"), R"({"device_type":"emulator"})");
    EXPECT_FALSE(fs::exists(root_ / "Data" / "Vek" / "old.txt"));
    EXPECT_NE(fs::status(root_ / "Data" / "master" / "Master").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_EQ(lastProgress, 1000);
    EXPECT_EQ(FolderCount(), 1u) << "no scratch folder stays";
}

TEST_F(SceneArchiveUnpack, BadArchivesAreRefusedAndLeaveTheOldData) {
    std::vector<ZipEntrySpec> many;
    for (int i = 0; i < 10001; ++i) {
        many.push_back({"Data/f" + std::to_string(i), ""});
    }
    const std::string good = testing::ZipBytes(GoodScene());
    const std::vector<std::pair<const char*, std::string>> cases{
        {"entry outside Data", testing::ZipBytes({{"Data/a", "x"}, {"Vek", "x"}})},
        {"dot dot", testing::ZipBytes({{"Data/../x", "x"}})},
        {"bare dot dot", testing::ZipBytes({{"../x", "x"}})},
        {"absolute", testing::ZipBytes({{"/tmp/x", "x"}})},
        {"link", testing::ZipBytes({{"Data/Vek", "/etc", 0120777}})},
        {"device", testing::ZipBytes({{"Data/dev", "", 020644}})},
        {"10001 entries", testing::ZipBytes(many)},
        {"size claim over the bound",
         testing::ZipBytes({{"Data/a", "x", 0100644, 0xC0000000u}, {"Data/b", "x", 0100644, 0xC0000000u}})},
        {"longer than claimed", testing::ZipBytes({{"Data/a", "xxxx", 0100644, 2u}})},
        {"cut", good.substr(0, good.size() / 2)},
        {"no zip", "not an archive at all"},
        {"back slash", testing::ZipBytes({{"Data\\..\\x", "x"}})},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        {
            std::ofstream out(Archive(), std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        const UnpackResult result = UnpackSceneArchive(Archive(), root_);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(OldDataIntact());
        EXPECT_EQ(FolderCount(), 1u);
        EXPECT_FALSE(fs::exists(root_.parent_path() / "x"));
    }
}

TEST_F(SceneArchiveUnpack, AMissingArchiveOrACancelLeavesTheOldData) {
    EXPECT_FALSE(UnpackSceneArchive(Archive(), root_).ok);
    EXPECT_TRUE(OldDataIntact());
    ASSERT_TRUE(testing::WriteZip(Archive(), GoodScene()));
    std::atomic<bool> cancel{true};
    const UnpackResult result = UnpackSceneArchive(Archive(), root_, &cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(OldDataIntact());
    EXPECT_EQ(FolderCount(), 1u);
}

TEST(SceneArchivePlan, SizesAndNamesOfAGoodPlan) {
    std::string error;
    const auto plan = PlanExtraction({{"Data/", ArchiveEntry::Kind::Directory},
                                      {"Data/a/b", ArchiveEntry::Kind::File, 5},
                                      {"Data/c", ArchiveEntry::Kind::File, 7}},
                                     error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->total_bytes, 12u);
    EXPECT_EQ(plan->directories, std::vector<std::string>{"Data"});
    ASSERT_EQ(plan->files.size(), 2u);
    EXPECT_FALSE(
        PlanExtraction({{"Data/a", ArchiveEntry::Kind::File}, {"Data/a", ArchiveEntry::Kind::File}}, error));
    EXPECT_FALSE(PlanExtraction({}, error));
    EXPECT_FALSE(PlanExtraction({{"Data//a", ArchiveEntry::Kind::File}}, error));
    EXPECT_FALSE(PlanExtraction({{"Data/./a", ArchiveEntry::Kind::File}}, error));
}

}  // namespace
}  // namespace Quorvane::emulator
