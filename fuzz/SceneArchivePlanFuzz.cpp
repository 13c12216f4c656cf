// A scene archive as the emulator launcher checks it before unpacking: the
// zip directory read into entries and turned into an extraction plan. A
// plan never names a path outside "Data/", a link, more entries or more
// bytes than the bounds.

#include "common/desktop/scene/SceneArchive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

bool HasDotPart(const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return true;
        }
        start = slash + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvane::emulator;
    std::istringstream archive(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    const auto entries = ReadArchiveEntries(archive, error);
    if (!entries) {
        return 0;
    }
    const auto plan = PlanExtraction(*entries, error);
    if (!plan) {
        return 0;
    }
    if (plan->files.size() + plan->directories.size() > kMaxArchiveEntries ||
        plan->total_bytes > kMaxUnpackedBytes) {
        __builtin_trap();
    }
    for (const ArchiveEntry& file : plan->files) {
        if (file.name.rfind("Data/", 0) != 0 || HasDotPart(file.name) ||
            file.kind != ArchiveEntry::Kind::File) {
            __builtin_trap();
        }
    }
    return 0;
}
