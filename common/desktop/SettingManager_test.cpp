/*
 * Checks the built-in version table through a whole start and shutdown of the module, and that
 * copies of an ErrorObject keep their content.
 */
#include "common/desktop/SettingManager.h"

#include "common/desktop/ErrorObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Quorvane::settings {
namespace {

TEST(DesktopSettingManager, VersionTableAndItsJoinedKeys) {
    // Expects the built-in texts, so no test in this process may register other program versions
    // before it.
    SettingManager::StartUp();
    const SettingManager& settings = SettingManager::Instance();
    EXPECT_EQ(settings.GetVersion(), "2.6.0.1");
    EXPECT_EQ(settings.GetVersionText(SettingManager::kVersionDate), "20250827");
    EXPECT_EQ(settings.GetVersionText(SettingManager::kFullVersion), "2.6.0.1.41915.20250827");
    EXPECT_EQ(settings.GetFullCompatVersion(), "0.9.0.1.10001");
    try {
        // Keys run from 0 to 6, so 7 is the first one absent from the table.
        settings.GetVersionText(7);
        ADD_FAILURE() << "key 7 read";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }
    SettingManager::ShutDown();
    // After the shutdown, asking for the instance must throw instead of returning a stale object.
    EXPECT_THROW(SettingManager::Instance(), std::logic_error);
}

TEST(DesktopErrorObject, CopiesCarryLevelAndText) {
    const error::ErrorObject original(1, "line");
    error::ErrorObject copy(original);
    EXPECT_EQ(copy.GetLevel(), 1);
    EXPECT_EQ(copy.GetText(), "line");
    // Starts from a default object, so the text can come from the assignment alone.
    error::ErrorObject assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetText(), "line");
}

}  // namespace
}  // namespace Quorvane::settings
