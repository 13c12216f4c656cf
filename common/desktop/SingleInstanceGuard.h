#pragma once

// One running instance per user: a lock on a file in the user's runtime
// folder. The kernel drops the lock with the process, so a crashed instance
// never locks the program out. The file holds the holder's process id.

#include <string>

namespace Quorvane::ui {

class SingleInstanceGuard {
public:
    // Locks "<runtime folder>/<key>.lock"; IsHeld tells whether it worked.
    explicit SingleInstanceGuard(const std::string& key);
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    bool IsHeld() const { return fd_ >= 0; }
    // Gives the lock up early (before a new instance starts).
    void Release();
    const std::string& GetPath() const { return path_; }
    static std::string LockPath(const std::string& key);

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace Quorvane::ui
