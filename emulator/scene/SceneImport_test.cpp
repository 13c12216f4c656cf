/*
 * Runs real imports between folders of a temporary directory and checks the scene root afterwards.
 * The fixture keeps the source under "export" and the scenes under "EmulatorScene", so an ordinary
 * source and its target do not overlap. Tests that expect a failure place an old file in the root
 * first and check that it is still there, since the old scene must survive anything short of a
 * complete copy.
 */
#include "emulator/scene/SceneImport.h"

#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Quorvane::emulator {
namespace {

namespace fs = std::filesystem;

// The scene root is not created here, so a test makes it by adding an old scene or leaves that to
// the import.
class SceneImportCopy : public ::testing::Test {
protected:
    fs::path Root() const { return root_ / "EmulatorScene"; }
    // Builds a folder with an archive, a marker, a nested file and a hidden file; the archive
    // takes its name from the folder, as in Demo_X7.zip.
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
    // Initialised from folder_, so it must stay declared after it: members are set up in the order
    // of their declaration.
    const fs::path root_{folder_.Path()};
};

TEST_F(SceneImportCopy, AnImportReplacesTheSceneWholeWithoutHiddenFilesAndCopiesWhatLinksLeadTo) {
    fs::create_directories(Root() / "Demo");
    // This file is not in the source, so its absence later proves that the scene was replaced and
    // not merged.
    std::ofstream(Root() / "Demo" / "old_only.txt") << "old";
    const fs::path source = MakeSource("Demo");
    std::ofstream(root_ / "outside") << "secret";
    fs::create_directories(root_ / "shared");
    std::ofstream(root_ / "shared" / "calibration") << "cal";
    fs::create_symlink(root_ / "outside", source / "link");
    // Both link targets lie outside the source, so their content can only reach the scene if the
    // links are followed.
    fs::create_directory_symlink(root_ / "shared", source / "dirlink");

    const SceneImportResult result = ImportSceneFolder(source, Root());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(fs::exists(Root() / "Demo" / "Demo_X7.zip"));
    EXPECT_TRUE(fs::exists(Root() / "Demo" / "sub" / "inner"));
    EXPECT_FALSE(fs::exists(Root() / "Demo" / "old_only.txt"));
    EXPECT_FALSE(fs::exists(Root() / "Demo" / ".hidden"));
    // A link is copied as the file or folder it leads to.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Root() / "Demo" / "link")));
    std::string text;
    std::ifstream(Root() / "Demo" / "link") >> text;
    EXPECT_EQ(text, "secret");
    // symlink_status does not follow links, so this would fail if the link itself had been copied.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(Root() / "Demo" / "dirlink")));
    EXPECT_TRUE(fs::is_regular_file(Root() / "Demo" / "dirlink" / "calibration"));
    // Only Demo may be left. A forgotten copy or a moved-aside old scene would raise the count to
    // two or more.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Root())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no work folder stays";
}

// A link back into a folder being copied would copy without end: the import
// fails and the old scene stays.
TEST_F(SceneImportCopy, ALinkBackIntoTheCopyFailsTheImport) {
    fs::create_directories(Root() / "Demo");
    std::ofstream(Root() / "Demo" / "old_only.txt") << "old";
    const fs::path source = MakeSource("Demo");
    // The copy enters sub while the source folder is still open, then meets back, which resolves
    // to that same source folder.
    fs::create_directory_symlink(source, source / "sub" / "back");
    const SceneImportResult result = ImportSceneFolder(source, Root());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("leads back"), std::string::npos) << result.message;
    EXPECT_TRUE(fs::exists(Root() / "Demo" / "old_only.txt"));
}

TEST_F(SceneImportCopy, ChoicesThatWouldTouchTheSceneFolderAreRefused) {
    fs::create_directories(Root() / "Keep");
    std::ofstream(Root() / "Keep" / "Keep_X7.zip") << "zip";
    fs::create_directories(root_ / "empty" / "Empty");
    std::ofstream(root_ / "empty" / "Empty" / ".only_hidden") << "h";
    // The cases stop at different checks: the dot paths and "/" have no usable name, the next
    // three clash with the target or the root, and the last two hold nothing visible or do not
    // exist.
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
    // The inner Keep must exist and hold a visible file; otherwise the "inside the target" case
    // would be refused by an earlier check and not by the path comparison.
    fs::create_directories(Root() / "Keep" / "Keep");
    std::ofstream(Root() / "Keep" / "Keep" / "f") << "f";
    for (const auto& [label, source] : cases) {
        SCOPED_TRACE(label);
        const SceneImportResult result = ImportSceneFolder(source, Root());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
        // Checked after every case, so a choice that damages the scene is reported under its own
        // label.
        EXPECT_TRUE(fs::exists(Root() / "Keep" / "Keep_X7.zip"));
    }
    // A folder with only a hidden file counts as empty. The exact text shows that this check, not
    // another one, refused it.
    EXPECT_EQ(ImportSceneFolder(root_ / "empty" / "Empty", Root()).message, "The imported folder is empty.");
}

TEST_F(SceneImportCopy, ACancelledImportKeepsTheOldScene) {
    fs::create_directories(Root() / "Demo");
    std::ofstream(Root() / "Demo" / "old_only.txt") << "old";
    // The flag is set before the call, so the copy stops at the first entry it meets and the
    // result does not depend on timing.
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
    // Here ".." would mean the parent of the temporary folder, and an empty name the folder
    // itself.
    EXPECT_FALSE(RemoveSceneFolder(temp, ".."));
    EXPECT_FALSE(RemoveSceneFolder(temp, ""));
    EXPECT_TRUE(RemoveSceneFolder(temp, "A"));
    EXPECT_FALSE(fs::exists(temp / "A"));
}

}  // namespace
}  // namespace Quorvane::emulator
