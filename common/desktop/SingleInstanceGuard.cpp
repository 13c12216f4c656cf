/*
 * Takes an exclusive flock on a file named after the key and keeps the descriptor open for as long
 * as the lock is wanted. An fd_ of -1 means not held, whether opening failed or another holder was
 * found.
 */
#include "common/desktop/SingleInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace Quorvane::ui {

std::string SingleInstanceGuard::LockPath(const std::string& key) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromStdString(key) + ".lock").toStdString();
}

SingleInstanceGuard::SingleInstanceGuard(const std::string& key) : path_(LockPath(key)) {
    // Close-on-exec: a restarted instance must not inherit the lock.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    // LOCK_NB makes a second instance fail at once instead of waiting for the first to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Written after the lock is won, so a loser never overwrites the holder's id. Truncating first
    // matters: "99" written over "12345" would leave old digits behind. A failed write does not
    // cost the lock.
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
}

SingleInstanceGuard::~SingleInstanceGuard() {
    Release();
}

void SingleInstanceGuard::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        // Makes a second call do nothing, so the destructor can follow an explicit Release.
        fd_ = -1;
    }
}

}  // namespace Quorvane::ui
