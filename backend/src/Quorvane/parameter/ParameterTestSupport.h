#pragma once

#include "Quorvane/parameter/StringTableManager.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <sys/resource.h>

#include <csignal>
#include <string>

namespace Quorvane::testing {

// A private working folder with the string table manager running on it, as
// the backend has while parameters are written.
class LocalizationScope {
public:
    LocalizationScope() {
        utility::filesystem::SetWorkingDirectory(folder_.Path());
        localization::StringTableManager::StartUp();
    }
    ~LocalizationScope() {
        if (localization::StringTableManager::IsStartedUp()) {
            localization::StringTableManager::ShutDown();
        }
        utility::filesystem::SetWorkingDirectory("");
    }
    LocalizationScope(const LocalizationScope&) = delete;
    LocalizationScope& operator=(const LocalizationScope&) = delete;

    const TestFolder& Folder() const { return folder_; }

private:
    TestFolder folder_;
};

// Makes every write beyond the given size fail (EFBIG), as a full disk or a
// power loss during the write would leave it, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::string content;
    utility::filesystem::ReadTextFile(path, content);
    return content;
}

}  // namespace Quorvane::testing
