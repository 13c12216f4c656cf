#include "Quorvane/project/StoreFiles.h"

#include "Quorvane/core/FileSystem.h"
#include "common/utility/JsonText.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

}  // namespace

bool StoreFiles::Write(const std::string& path, const std::string& content) {
    std::string error;
    const bool written = CurrentWriter() ? CurrentWriter()(path, content, &error)
                                         : utility::filesystem::WriteFileAtomically(path, content, &error);
    if (!written) {
        spdlog::error("{} not saved, the previous file is kept: {}", path, error);
    }
    return written;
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
    if (size > utility::kMaxJsonTextBytes) {
        if (error != nullptr) {
            *error = std::to_string(size) + " bytes, more than any stored JSON text may have";
        }
        return false;
    }
    return utility::filesystem::ReadTextFile(path, content, error);
}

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
        spdlog::error("{} could not be kept aside: {}", path, std::strerror(errno));
        return {};
    }
    spdlog::error("{} could not be kept aside: {} earlier copies are in the way", path, kMaxAsideNames);
    return {};
}

}  // namespace Quorvane::project
