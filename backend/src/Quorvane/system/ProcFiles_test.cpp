#include "Quorvane/system/ProcFiles.h"

#include "Quorvane/system/SystemFiguresTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Quorvane {
namespace {

using ProcFilesRoot = testing::SystemFilesRoot;

TEST_F(ProcFilesRoot, AFileIsReadWholeUpToTheCapWithoutACapSizedBuffer) {
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t expected;
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"one line", 17, 17},
        {"several reads long", 3 * 4096 + 7, 3 * 4096 + 7},
        {"exactly the cap", procfiles::kMaxProcFileBytes, procfiles::kMaxProcFileBytes},
        {"beyond the cap", procfiles::kMaxProcFileBytes + 5000, procfiles::kMaxProcFileBytes},
    };
    for (const Case& c : cases) {
        std::string text(c.size, 'x');
        for (std::size_t i = 0; i < text.size(); i += 61) {
            text[i] = static_cast<char>('a' + i % 26);
        }
        Put("/proc/test", text);
        const std::string read = procfiles::ReadSystemFile("/proc/test");
        EXPECT_EQ(read.size(), c.expected) << c.what;
        EXPECT_EQ(read, text.substr(0, c.expected)) << c.what;
        if (c.size < 64 * 1024) {
            EXPECT_LT(read.capacity(), 64u * 1024u) << c.what << ": a small file takes a small buffer";
        }
    }
    EXPECT_EQ(procfiles::ReadSystemFile("/proc/missing"), "");
}

// The kernel's own files report a size of 0; they are read all the same.
TEST_F(ProcFilesRoot, AKernelFileThatReportsSizeZeroIsReadWhole) {
    ASSERT_EQ(std::filesystem::file_size("/proc/version"), 0u);
    std::filesystem::create_directories(root_.Path() + "/proc");
    std::filesystem::create_symlink("/proc/version", root_.Path() + "/proc/version");
    std::ifstream direct("/proc/version", std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(direct), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(procfiles::ReadSystemFile("/proc/version"), expected);
}

}  // namespace
}  // namespace Quorvane
