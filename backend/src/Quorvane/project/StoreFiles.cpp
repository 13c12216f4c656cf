/*
 * Replaces, reads and moves aside the files of the project store. Write, SetAside, RestoreAside
 * and DropAside share one mutex and a set of closed paths, which lets one thread retire a file
 * while another may be saving it. SetAside comes first and is followed by either RestoreAside or
 * DropAside; Read and KeepAside take no lock.
 */
#include "Quorvane/project/StoreFiles.h"

#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

namespace Quorvane::project {

namespace {

// Set on the core actor's thread at start-up or by tests, never while a
// save runs.
StoreFiles::Writer& CurrentWriter() {
    static StoreFiles::Writer writer;
    return writer;
}

constexpr int kMaxAsideNames = 100;

std::mutex& PathsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Paths that Write must not touch, guarded by PathsMutex.
std::set<std::string>& ClosedPaths() {
    static std::set<std::string> paths;
    return paths;
}

// SetAside, RestoreAside and DropAside must agree on this name, as it is stored nowhere.
std::string AsideName(const std::string& path) {
    return path + ".aside";
}

}  // namespace

bool StoreFiles::Write(const std::string& path, const std::string& content) {
    // Held until the file is written, so SetAside cannot move the file in the middle of a save.
    const std::lock_guard<std::mutex> lock(PathsMutex());
    // Paths are compared as text: callers must spell a path the same way when closing and when
    // writing it.
    if (ClosedPaths().count(path) != 0) {
        spdlog::error("{} not saved: it is retired until the restart", path);
        return false;
    }
    std::string error;
    const bool written = CurrentWriter() ? CurrentWriter()(path, content, &error)
                                         : utility::filesystem::WriteFileAtomically(path, content, &error);
    if (!written) {
        spdlog::error("{} not saved, the previous file is kept: {}", path, error);
    }
    return written;
}

bool StoreFiles::SetAside(const std::string& path, std::string* error) {
    const std::lock_guard<std::mutex> lock(PathsMutex());
    std::error_code code;
    // symlink_status does not follow links, so a symbolic link is refused instead of moved. A
    // failed query also yields a type other than regular and is refused with the system's message.
    const auto status = std::filesystem::symlink_status(path, code);
    if (status.type() != std::filesystem::file_type::not_found) {
        if (status.type() != std::filesystem::file_type::regular) {
            if (error != nullptr) {
                *error = code ? code.message() : "it is no regular file";
            }
            return false;
        }
        if (std::rename(path.c_str(), AsideName(path).c_str()) != 0) {
            if (error != nullptr) {
                *error = std::strerror(errno);
            }
            return false;
        }
    }
    // Reached only when the file was moved or none stood there, so a failure leaves path open. An
    // absent file closes it too, which keeps a late save from creating one.
    ClosedPaths().insert(path);
    return true;
}

bool StoreFiles::RestoreAside(const std::string& path) {
    const std::lock_guard<std::mutex> lock(PathsMutex());
    ClosedPaths().erase(path);
    const std::string aside = AsideName(path);
    // Nothing set aside counts as success, since SetAside also accepts a path without a file.
    if (!utility::filesystem::FileExists(aside)) {
        return true;
    }
    if (std::rename(aside.c_str(), path.c_str()) != 0) {
        spdlog::error("{} could not be put back from {}: {}", path, aside, std::strerror(errno));
        return false;
    }
    return true;
}

// Does not take path out of the closed set, unlike RestoreAside. A missing file is no error.
void StoreFiles::DropAside(const std::string& path) {
    const std::lock_guard<std::mutex> lock(PathsMutex());
    const std::string aside = AsideName(path);
    if (utility::filesystem::FileExists(aside) && !utility::filesystem::RemoveFile(aside)) {
        spdlog::error("{} could not be deleted: {}", aside, std::strerror(errno));
    }
}

void StoreFiles::SetWriter(Writer writer) { CurrentWriter() = std::move(writer); }

bool StoreFiles::Read(const std::string& path, std::string& content, std::string* error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        if (error != nullptr) {
            *error = code.message();
        }
        return false;
    }
    // Checked before reading, so an oversized file is refused without being loaded. The limit is
    // passed on as well, since the file may grow in between.
    if (size > utility::kMaxJsonTextBytes) {
        if (error != nullptr) {
            *error = std::to_string(size) + " bytes, more than any stored JSON text may have";
        }
        return false;
    }
    return utility::filesystem::ReadTextFile(path, content, error, utility::kMaxJsonTextBytes);
}

// Takes the first free name: with ".refused" and ".refused.1" present, the file becomes
// ".refused.2". The last name tried ends in ".99".
std::string StoreFiles::KeepAside(const std::string& path) {
    for (int number = 0; number < kMaxAsideNames; ++number) {
        const std::string aside = path + ".refused" + (number == 0 ? "" : "." + std::to_string(number));
        if (utility::filesystem::FileExists(aside)) {
            continue;
        }
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            spdlog::warn("{} could not be used; it is kept as {}", path, aside);
            return aside;
        }
        // A failed rename ends the search at once; only a name already taken leads to the next
        // number.
        spdlog::error("{} could not be kept aside: {}", path, std::strerror(errno));
        return {};
    }
    spdlog::error("{} could not be kept aside: {} earlier copies are in the way", path, kMaxAsideNames);
    return {};
}

}  // namespace Quorvane::project
