#pragma once

// Things a reader may find where it expects a regular file: each must be
// refused with a reason, never crash, block or exhaust the memory.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Quorvane::testing {

enum class RefusedFile { Directory, Fifo, Oversized, SymlinkLoop };

inline const char* RefusedFileName(RefusedFile kind) {
    switch (kind) {
        case RefusedFile::Directory:
            return "directory";
        case RefusedFile::Fifo:
            return "FIFO";
        case RefusedFile::Oversized:
            return "oversized";
        case RefusedFile::SymlinkLoop:
            return "unreadable";
    }
    return "?";
}

// A sparse file of this size takes no disk space but more memory than a
// reader may ask for.
constexpr std::int64_t kOversizedFileBytes = std::int64_t{2} << 30;

// Replaces whatever stands at path by the given kind; false if that failed.
inline bool PlantRefusedFile(const std::string& path, RefusedFile kind) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    switch (kind) {
        case RefusedFile::Directory:
            return std::filesystem::create_directory(path, ignored);
        case RefusedFile::Fifo:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case RefusedFile::Oversized: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const bool sized = fd >= 0 && ::ftruncate(fd, kOversizedFileBytes) == 0;
            if (fd >= 0)
                ::close(fd);
            return sized;
        }
        case RefusedFile::SymlinkLoop:
            // Unreadable even for root, unlike a file without permissions.
            return ::symlink(std::filesystem::path(path).filename().c_str(), path.c_str()) == 0;
    }
    return false;
}

}  // namespace Quorvane::testing
