/*
 * Fixes the results callers can rely on from the path, directory and file helpers and from CFile.
 * The name, path and error-text tests compare strings alone; those that touch the disk each build
 * what they need in a TestFolder of their own. State that outlives a single test is the working
 * directory, which relative paths are resolved against. Output arguments are often filled with old
 * content beforehand, because whether a call clears, keeps or appends to them is part of what is
 * checked.
 */
#include "common/runtime/FileSystem.h"
#include "common/testing/RefusedFileTestSupport.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using namespace Quorvane::utility::filesystem;
using Quorvane::testing::TestFolder;

// The working directory outlives the test that sets it. Doing this in a destructor covers the
// early return of a failed assertion too, so "/data/" does not leak into later tests.
struct WorkingDirectoryGuard {
    ~WorkingDirectoryGuard() { SetWorkingDirectory(""); }
};

TEST(FileSystemPaths, NameHelpers) {
    struct Case {
        std::string path, withoutExtension, withoutDirectory, parent, extension;
    };
    // The first row shows that the name without extension is cut at the last dot of the whole
    // path, even one in a folder name, while the extension helper finds none there. The two
    // results therefore need not add up to the path. Both kinds of slash separate folders.
    const Case cases[] = {
        {"dir.v1/file", "dir", "file", "dir.v1/", ""},
        {"A.TXT", "A", "A.TXT", "", "txt"},
        {"a/b/c.txt", "a/b/c", "c.txt", "a/b/", "txt"},
        {"a\\b", "a\\b", "b", "a\\", ""},
        {"noext", "noext", "noext", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileNameWithoutExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(GetFileNameWithoutDirectory(c.path), c.withoutDirectory) << c.path;
        EXPECT_EQ(GetFileParentDirectory(c.path), c.parent) << c.path;
        EXPECT_EQ(GetFileExtensionInLowerCase(c.path), c.extension) << c.path;
    }
    // An empty name becomes the root, and a name that already ends in either kind of slash stays
    // as it is.
    EXPECT_EQ(GetRegularizedDirectoryName(""), "/");
    EXPECT_EQ(GetRegularizedDirectoryName("a"), "a/");
    EXPECT_EQ(GetRegularizedDirectoryName("a\\"), "a\\");
}

TEST(FileSystemPaths, PathComponents) {
    WorkingDirectoryGuard guard;
    using V = std::vector<std::string>;
    EXPECT_EQ(GetWorkingDirectory(), "./");
    // "." is dropped and ".." takes the entry before it away: "/", "a", "b" loses "b" and then
    // gains "c".
    EXPECT_EQ(GetPathComponents("/a/./b/../c"), (V{"/", "a", "c"}));
    // A drive letter stands in for the root, so no "/" entry comes first, and ".." removes "x".
    EXPECT_EQ(GetPathComponents("C:\\x\\..\\y"), (V{"C:", "y"}));
    // A relative path is put behind the working directory "./", whose own "." stays in the result
    // although one inside a path is dropped.
    EXPECT_EQ(GetPathComponents("m/n"), (V{"/", ".", "m", "n"}));
    EXPECT_EQ(GetPathComponents("/"), (V{"/"}));
    EXPECT_EQ(GetPathComponents("/.."), (V{})) << "\"..\" above the root removes the root entry";
    SetWorkingDirectory("/data/");
    EXPECT_EQ(GetPathComponents("m/n"), (V{"/", "data", "m", "n"}));
}

TEST(FileSystemDirectories, HierarchyAndListing) {
    TestFolder folder;
    const std::string deep = folder / "x/y";
    ASSERT_TRUE(MakeDirectoryHierarchy(deep));
    EXPECT_TRUE(DirectoryExists(folder / "x/"));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(MakeDirectoryHierarchy(deep)) << "existing folders are fine";

    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before the folder is listed.
    std::ofstream(folder / "x/a.TXT") << "1";
    std::ofstream(folder / "x/b.bin") << "2";
    std::ofstream(folder / "x/.hidden") << "3";

    std::vector<std::string> subdirectories, files;
    ASSERT_TRUE(ListDirectory(folder / "x", subdirectories, files));
    // The second identical call brings out the difference between the two outputs: one grows, the
    // other starts afresh.
    ASSERT_TRUE(ListDirectory(folder / "x", subdirectories, files));
    EXPECT_EQ(subdirectories, (std::vector<std::string>{folder / "x/y", folder / "x/y"}))
        << "subdirectories are appended, not cleared";
    EXPECT_EQ(files.size(), 2u) << "files are cleared and hidden entries skipped";

    std::vector<std::string> text{"stale"};
    // The extension is compared without regard to case, as "txt" finds "a.TXT", and the stale
    // entry is gone.
    ASSERT_TRUE(ListFilesInDirectoryWithExtension(folder / "x", "txt", text));
    EXPECT_EQ(text, (std::vector<std::string>{folder / "x/a.TXT"}));

    // A folder that cannot be listed leaves the file list as it was, so callers must look at the
    // return value and not at the list.
    std::vector<std::string> untouched{"kept"};
    EXPECT_FALSE(ListDirectory(folder / "missing", subdirectories, untouched));
    EXPECT_EQ(untouched, (std::vector<std::string>{"kept"}));
    EXPECT_FALSE(ListDirectory("", subdirectories, untouched));

    EXPECT_FALSE(DeleteDirectory(folder / "x")) << "not empty";
    EXPECT_TRUE(DeleteDirectory(deep));
    EXPECT_FALSE(DirectoryExists(deep));
}

TEST(FileSystemFiles, ReadToBuffer) {
    TestFolder folder;
    // Starts filled to show that a failed read empties the buffer.
    std::vector<std::uint8_t> bytes{9};
    std::string error;
    EXPECT_FALSE(FReadToBuffer(folder / "missing", bytes, &error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(error, "No such file or directory");

    // The explicit length 3 is needed because a plain literal would end at the embedded zero byte.
    std::ofstream(folder / "data", std::ios::binary) << std::string("a\0b", 3);
    ASSERT_TRUE(FReadToBuffer(folder / "data", bytes, &error));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 0, 'b'}));
    // The text left by the failed read above is cleared by a successful one.
    EXPECT_TRUE(error.empty());

    std::ofstream(folder / "empty");
    // An empty file is a success, so an empty buffer alone does not mean failure. The error
    // argument may be left out.
    ASSERT_TRUE(FReadToBuffer(folder / "empty", bytes));
    EXPECT_TRUE(bytes.empty());
}

// Whatever stands at the path, the read returns at once with a reason and
// allocates nothing beyond the limit.
TEST(FileSystemFiles, ReadToBufferRefusesWhatIsNoRegularFileWithinTheLimit) {
    using Quorvane::testing::RefusedFile;
    TestFolder folder;
    const std::string path = folder / "Settings.json";
    // Every kind is planted at the same path, and the limit of 1u << 20 is 1048576 bytes.
    for (RefusedFile kind :
         {RefusedFile::Directory, RefusedFile::Fifo, RefusedFile::Oversized, RefusedFile::SymlinkLoop}) {
        SCOPED_TRACE(Quorvane::testing::RefusedFileName(kind));
        ASSERT_TRUE(Quorvane::testing::PlantRefusedFile(path, kind));
        std::vector<std::uint8_t> bytes{1};
        std::string error;
        EXPECT_FALSE(FReadToBuffer(path, bytes, &error, 1u << 20));
        EXPECT_TRUE(bytes.empty());
        EXPECT_FALSE(error.empty());
        std::string text = "x";
        EXPECT_FALSE(ReadTextFile(path, text, &error, 1u << 20));
    }
    // The symlink loop planted last is still there. Opening the path for writing would follow it
    // and fail, whereas remove() takes away the link itself.
    std::filesystem::remove(path);
    std::ofstream(path) << "12345";
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(FReadToBuffer(path, bytes, &error, 5)) << "a file of exactly the limit is read";
    EXPECT_EQ(bytes.size(), 5u);
    // Five bytes against a limit of four: refused, and the message gives the file's size.
    EXPECT_FALSE(FReadToBuffer(path, bytes, &error, 4));
    EXPECT_NE(error.find("5 bytes"), std::string::npos) << error;
}

TEST(FileSystemFiles, ErrorStrings) {
    // Numbers with a text of their own give that text, which can differ from the system's wording;
    // others fall back to the generic form with the number in it.
    EXPECT_EQ(GetIOErrorString(2), "No such file or directory");
    EXPECT_EQ(GetIOErrorString(20), "Bad path");
    EXPECT_EQ(GetIOErrorString(122), "Over quota");
    EXPECT_EQ(GetIOErrorString(99), "IO error 99 (see sys/errno.h)");
}

TEST(FileSystemFiles, AtomicWriteReplacesWholeFile) {
    TestFolder folder;
    const std::string target = folder / "Settings.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "old", &error)) << error;
    ASSERT_TRUE(WriteFileAtomically(target, "new content", &error)) << error;
    std::string content;
    ASSERT_TRUE(ReadTextFile(target, content));
    EXPECT_EQ(content, "new content");

    std::vector<std::string> files;
    ListFilesInDirectory(folder.Path(), files);
    EXPECT_EQ(files.size(), 1u) << "no temporary file is left behind";
}

TEST(FileSystemFiles, FailedAtomicWriteKeepsOldFile) {
    TestFolder folder;
    const std::string target = folder / "Settings.json";
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    std::string error;
    // The target's folder does not exist, so nothing can be written, and the error names the path.
    EXPECT_FALSE(WriteFileAtomically(folder / "missing/Settings.json", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);

    // A target that is a directory cannot be replaced by a file: the rename fails.
    ASSERT_TRUE(MakeDirectory(folder / "dir"));
    EXPECT_FALSE(WriteFileAtomically(folder / "dir", "x", &error));
    EXPECT_TRUE(DirectoryExists(folder / "dir"));
    std::vector<std::string> files;
    ListFilesInDirectory(folder.Path(), files);
    EXPECT_EQ(files, (std::vector<std::string>{target})) << "temporary file removed after the failure";

    std::string content;
    ASSERT_TRUE(ReadTextFile(target, content));
    EXPECT_EQ(content, "old");
}

TEST(CFile, ReadsLinesAndReportsMisuse) {
    TestFolder folder;
    std::ofstream(folder / "lines") << "first\nsecond";
    CFile file;
    // Using a closed file is a programming error and throws; a file that cannot be opened is an
    // expected case and gives false with a text.
    EXPECT_THROW(file.CurPos(), std::runtime_error);
    EXPECT_FALSE(file.Open(folder / "missing", "r"));
    EXPECT_EQ(file.GetError(), "No such file or directory");

    ASSERT_TRUE(file.Open(folder / "lines", "r"));
    // "first\n" and "second" are 6 bytes each.
    EXPECT_EQ(file.GetFileSize(), 12);
    EXPECT_EQ(file.CurPos(), 0) << "size query restores the position";
    EXPECT_EQ(file.ReadLine(), std::optional<std::string>("first\n"));
    // A last line without a newline is still returned; only the call after it reports the end.
    EXPECT_EQ(file.ReadLine(), std::optional<std::string>("second"));
    EXPECT_EQ(file.ReadLine(), std::nullopt);
    file.Close();
    EXPECT_THROW(file.ReadLine(), std::runtime_error);
}

TEST(CFile, LineOfBufferLengthIsRefused) {
    TestFolder folder;
    // With the newline this line has 1023 characters, one more than ReadLine() takes; the other
    // has 1022 and just fits.
    std::ofstream(folder / "long") << std::string(1022, 'x') << "\n";
    std::ofstream(folder / "fits") << std::string(1021, 'x') << "\n";
    CFile file;
    ASSERT_TRUE(file.Open(folder / "long", "r"));
    try {
        file.ReadLine();
        FAIL() << "expected the line-too-long error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("CFile::ReadLine() encountered a line longer than 1022"),
                  std::string::npos);
    }
    // The same object is opened again without Close() in between.
    ASSERT_TRUE(file.Open(folder / "fits", "r"));
    EXPECT_EQ(file.ReadLine()->size(), 1022u);
}

}  // namespace
