/*
 * Writes small files into a test folder and checks the status and error text that ReadSettingsFile
 * gives for each, including deeply nested JSON and a path with no file.
 */
#include "Quorvane/parameter/SettingsFile.h"

#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>

namespace {

using Quorvane::setting::ReadSettingsFile;
using Quorvane::setting::SettingsFileStatus;
using Quorvane::testing::TestFolder;

// Whatever a settings file holds, reading it answers with a status; a file
// nested deeper than the reader allows is malformed, not fatal.
TEST(SettingsFile, ReadingReportsEveryKindOfFile) {
    struct Case {
        const char* name;
        std::string content;
        SettingsFileStatus status;
    };
    // The deep cases vary the nesting: closed arrays at the root, arrays inside an object, and
    // objects that never close.
    const Case cases[] = {
        {"object with a comment", "{\"a\": 1 // one\n}", SettingsFileStatus::Loaded},
        {"truncated", "{\"a\":", SettingsFileStatus::Malformed},
        {"a thousand levels", std::string(1000, '[') + std::string(1000, ']'), SettingsFileStatus::Malformed},
        {"twenty thousand levels", "{\"a\":" + std::string(20000, '[') + std::string(20000, ']') + "}",
         SettingsFileStatus::Malformed},
        {"unclosed deep", std::string(20000, '{') + "\"a\":", SettingsFileStatus::Malformed},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "Settings.json";
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the read. Opening it also truncates the previous case's file.
        std::ofstream(path) << c.content;
        Json::Value value;
        std::string error;
        EXPECT_EQ(ReadSettingsFile(path, value, error), c.status);
        // An error text must be present exactly when the status is not Loaded.
        EXPECT_EQ(error.empty(), c.status == SettingsFileStatus::Loaded) << error;
    }
    Json::Value value;
    std::string error;
    EXPECT_EQ(ReadSettingsFile(folder / "absent.json", value, error), SettingsFileStatus::Missing);
}

}  // namespace
