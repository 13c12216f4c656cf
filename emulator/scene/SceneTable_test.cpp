/*
 * Builds scene folders with set file ages in a temporary directory, scans them and compares the
 * resulting table. The main test writes all its cases below one root and scans once, so the cases
 * also show that folders do not affect each other. The other tests cover a second scan into the
 * same table, the size limit of marker texts and the treatment of links.
 */
#include "emulator/scene/SceneTable.h"

#include "common/desktop/scene/SceneArchive.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace Quorvane::emulator {
namespace {

namespace fs = std::filesystem;

struct SceneFile {
    std::string name;
    std::string text;
    // Seconds before now; larger is older.
    int age = 0;
};

// The expected values are compared only when listed is true; otherwise the folder must be missing
// from the table.
struct ScanCase {
    const char* label;
    std::string folder;
    std::vector<SceneFile> files;
    bool listed;
    SceneInfo expected;
};

void WriteSceneFolder(const fs::path& root, const ScanCase& c) {
    const fs::path folder = root / c.folder;
    fs::create_directories(folder);
    // Taken once per folder, so two files differ by exactly their ages, however long the writing
    // takes.
    const auto now = fs::file_time_type::clock::now();
    for (const SceneFile& file : c.files) {
        // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the
        // statement, so the time set next is not changed by a late write.
        std::ofstream(folder / file.name, std::ios::binary) << file.text;
        fs::last_write_time(folder / file.name, now - std::chrono::seconds(file.age));
    }
}

// Covers how a name splits into scene and model, how markers are joined and chosen, and which
// folders are left out. The key is the folder's name, so the renamed folder is found as "Renamed"
// although its archive says "Original".
TEST(SceneTableScan, ListsSceneFoldersByTheirArchiveAndMarker) {
    const std::vector<ScanCase> cases{
        {"standalone",
         "Demo",
         {{"Demo_X7.zip", "z"}, {"S.txt", "first\nsecond\n"}},
         true,
         {false, "firstsecond", "X7"}},
        {"CRLF lines", "Crlf", {{"Crlf_X7.zip", "z"}, {"S.txt", "a\r\nb\r\n"}}, true, {false, "ab", "X7"}},
        {"multi",
         "Line",
         {{"Line_A7.zip", "z"}, {"M.txt", "two sensors"}},
         true,
         {true, "two sensors", "A7"}},
        {"several underscores", "Line_A", {{"Line_A_X7.zip", "z"}}, true, {false, "", "X7"}},
        // The newer archive without "_" comes first and stops the folder.
        {"archive name without underscore",
         "Plain",
         {{"plain.zip", "z", 1}, {"S.txt", "never read", 2}, {"Plain_X7.zip", "z", 3}},
         false,
         {}},
        // Newest first: the older marker, met last, decides.
        {"both markers",
         "Both",
         {{"Both_X7.zip", "z", 1}, {"S.txt", "newer", 2}, {"M.txt", "older", 3}},
         true,
         {true, "older", "X7"}},
        {"no archive", "Bare", {{"S.txt", "only a marker"}}, false, {}},
        {"renamed folder", "Renamed", {{"Original_X7.zip", "z"}}, true, {false, "", "X7"}},
    };
    testing::TestFolder folder;
    const fs::path temp(folder.Path());
    for (const ScanCase& c : cases) {
        WriteSceneFolder(temp, c);
    }
    // Holds a well-formed archive, so only the prefix of its name can keep it out of the table.
    fs::create_directories(temp / (std::string(kWorkFolderPrefix) + "import-1-Demo"));
    std::ofstream(temp / (std::string(kWorkFolderPrefix) + "import-1-Demo") / "Demo_X7.zip") << "z";

    SceneTable table;
    ScanScenes(temp, table);
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto found = table.find(c.folder);
        // Stops the test on a mismatch, so the iterator is not read below when nothing was found.
        ASSERT_EQ(found != table.end(), c.listed);
        if (c.listed) {
            EXPECT_EQ(found->second.multi, c.expected.multi);
            EXPECT_EQ(found->second.description, c.expected.description);
            EXPECT_EQ(found->second.model, c.expected.model);
        }
    }
    // Of the eight cases, "Plain" and "Bare" yield no model, which leaves six. A listed work
    // folder would make it seven.
    EXPECT_EQ(table.size(), 6u) << "the launcher's own work folders are no scenes";
}

TEST(SceneTableScan, ARescanKeepsEntriesOfRemovedFoldersAndOverwritesTheOthers) {
    testing::TestFolder folder;
    const fs::path temp(folder.Path());
    // The label and the expected values stay unused here; only the folder name and the files
    // matter to WriteSceneFolder.
    WriteSceneFolder(temp, {"", "A", {{"A_X7.zip", "z"}, {"S.txt", "old"}}, true, {}});
    WriteSceneFolder(temp, {"", "B", {{"B_X7.zip", "z"}}, true, {}});
    SceneTable table;
    ScanScenes(temp, table);
    // The table is not cleared between the scans, so B must remain from the first one while A is
    // read again.
    fs::remove_all(temp / "B");
    std::ofstream(temp / "A" / "S.txt") << "new";
    ScanScenes(temp, table);
    EXPECT_EQ(table.count("B"), 1u);
    EXPECT_EQ(table["A"].description, "new");
}

TEST(SceneTableMarker, TextIsCutAtTheBoundAndAMissingFileIsEmpty) {
    // Ten bytes over the limit and without line ends, so the result has exactly the limit's
    // length.
    EXPECT_EQ(MarkerTextFromBytes(std::string(kMaxMarkerBytes + 10, 'a')).size(), kMaxMarkerBytes);
    EXPECT_EQ(ReadMarkerText("/nonexistent/S.txt"), "");
}

TEST(SceneTableListing, LinksAreLeftOutAndNoFolderGivesNothing) {
    testing::TestFolder folder;
    const fs::path temp(folder.Path());
    std::ofstream(temp / "file") << "x";
    // The link leads to a regular file, so it would be listed if links were followed.
    fs::create_symlink(temp / "file", temp / "link");
    const auto entries = ListFolderEntries(temp);
    // Must hold before the first element is read.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].filename(), "file");
    EXPECT_TRUE(ListFolderEntries(temp / "file").empty());
}

}  // namespace
}  // namespace Quorvane::emulator
