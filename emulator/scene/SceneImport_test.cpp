#include "emulator/scene/SceneImport.h"

#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Quorvane::emulator {
namespace {

namespace fs = std::filesystem;

class SceneImportCopy : public ::testing::Test {
protected:
    fs::path Root() const { return root_ / "EmulatorScene"; }
    fs::path MakeSource(const std::string& name) {
        const fs::path source = root_ / "export" / name;
        fs::create_directories(source / "sub");
        std::ofstream(source / (name + "_X7.zip")) << "zip";
        std::ofstream(source / "S.txt") << "new";
        std::ofstream(source / "sub" / "inner") << "inner";
        std::ofstream(source / ".hidden") << "h";
        return source;
    }
    testing::TestFolder folder_;
    const fs::path root_{folder_.Path()};
};

TEST_F(SceneImportCopy, AnImportReplacesTheSceneWholeWithoutHiddenFilesOrLinks) {
    fs::create_directories(Root() / "Demo");
    std::ofstream(Root() / "Demo" / "old_only.txt") << "old";
    const fs::path source = MakeSource("Demo");
    std::ofstream(root_ / "outside") << "secret";
    fs::create_symlink(root_ / "outside", source / "link");
    fs::create_directory_symlink(root_, source / "dirlink");

    const SceneImportResult result = ImportSceneFolder(source, Root());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(fs::exists(Root() / "Demo" / "Demo_X7.zip"));
    EXPECT_TRUE(fs::exists(Root() / "Demo" / "sub" / "inner"));
    EXPECT_FALSE(fs::exists(Root() / "Demo" / "old_only.txt"));
    EXPECT_FALSE(fs::exists(Root() / "Demo" / ".hidden"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Root() / "Demo" / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Root() / "Demo" / "dirlink")));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Root())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no work folder stays";
}

TEST_F(SceneImportCopy, ChoicesThatWouldTouchTheSceneFolderAreRefused) {
    fs::create_directories(Root() / "Keep");
    std::ofstream(Root() / "Keep" / "Keep_X7.zip") << "zip";
    fs::create_directories(root_ / "empty" / "Empty");
    std::ofstream(root_ / "empty" / "Empty" / ".only_hidden") << "h";
    const std::vector<std::pair<const char*, fs::path>> cases{
        {"dot", Root() / "Keep" / "."},
        {"dot dot", Root() / "Keep" / ".."},
        {"root of the file system", "/"},
        {"the target itself", Root() / "Keep"},
        {"holds the scene folder", root_},
        {"inside the target", Root() / "Keep" / "Keep"},
        {"empty folder", root_ / "empty" / "Empty"},
        {"missing folder", root_ / "missing"},
    };
    fs::create_directories(Root() / "Keep" / "Keep");
    std::ofstream(Root() / "Keep" / "Keep" / "f") << "f";
    for (const auto& [label, source] : cases) {
        SCOPED_TRACE(label);
        const SceneImportResult result = ImportSceneFolder(source, Root());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(fs::exists(Root() / "Keep" / "Keep_X7.zip"));
    }
    EXPECT_EQ(ImportSceneFolder(root_ / "empty" / "Empty", Root()).message, "The imported folder is empty.");
}

TEST_F(SceneImportCopy, ACancelledImportKeepsTheOldScene) {
    fs::create_directories(Root() / "Demo");
    std::ofstream(Root() / "Demo" / "old_only.txt") << "old";
    const std::atomic<bool> cancel{true};
    const SceneImportResult result = ImportSceneFolder(MakeSource("Demo"), Root(), &cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(fs::exists(Root() / "Demo" / "old_only.txt"));
}

TEST(SceneImportNames, NameOfTheChosenFolderAndRemoval) {
    EXPECT_EQ(SceneNameOfFolder("/a/b/Demo"), "Demo");
    EXPECT_EQ(SceneNameOfFolder("/a/b/Demo/"), "Demo");
    EXPECT_EQ(SceneNameOfFolder("/a/b/."), "");
    EXPECT_EQ(SceneNameOfFolder("/"), "");
    testing::TestFolder folder;
    const fs::path temp(folder.Path());
    fs::create_directories(temp / "A");
    EXPECT_FALSE(RemoveSceneFolder(temp, ".."));
    EXPECT_FALSE(RemoveSceneFolder(temp, ""));
    EXPECT_TRUE(RemoveSceneFolder(temp, "A"));
    EXPECT_FALSE(fs::exists(temp / "A"));
}

}  // namespace
}  // namespace Quorvane::emulator
