// The single-instance lock in the private runtime folder of the test.

#include "common/desktop/SingleInstanceGuard.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

using Quorvane::ui::SingleInstanceGuard;

TEST(SingleInstanceGuardLock, OneHolderAtATimeAndReleasedOnRequestOrEnd) {
    // The process id in the key keeps test runs going on at the same time from locking each other
    // out.
    const std::string key = "guard_test_" + std::to_string(::getpid());
    {
        SingleInstanceGuard first(key);
        ASSERT_TRUE(first.IsHeld());
        EXPECT_EQ(first.GetPath(),
                  QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString() + "/" +
                      key + ".lock");
        // Reading works while the lock is held, because flock is advisory and does not block other
        // opens.
        QFile file(QString::fromStdString(first.GetPath()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().trimmed().toLongLong(), ::getpid());

        // flock belongs to the open file, not the process, so a second guard in this same process
        // is refused as another program would be.
        SingleInstanceGuard second(key);
        EXPECT_FALSE(second.IsHeld());
        SingleInstanceGuard other(key + "_other");
        EXPECT_TRUE(other.IsHeld()) << "another key is another program";

        first.Release();
        EXPECT_FALSE(first.IsHeld());
        // second still exists here but holds nothing, so third can take the lock.
        SingleInstanceGuard third(key);
        EXPECT_TRUE(third.IsHeld());
    }
    // The block ended with third still holding the lock, so this covers release by the destructor.
    SingleInstanceGuard afterEnd(key);
    EXPECT_TRUE(afterEnd.IsHeld()) << "a guard's end gives the lock up";
}

}  // namespace
