#include "CommonLib/protocol/PnetImStore.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "common/runtime/FileSystem.h"

#include <spdlog/spdlog.h>

#include <vector>

namespace Quorvane::outpro {
namespace {

// Three records of 60, 22 and 60 bytes; anything much larger is not ours.
constexpr std::size_t kMaxFileSize = 4096;

}  // namespace

std::string PnetImStore::DefaultPath() {
    return APPSettingManager::DataPath("/Data/Vek/ProfinetIm.bin");
}

std::optional<pnio::Im123> PnetImStore::Load() const {
    namespace fs = utility::filesystem;
    if (!fs::FileExists(path_)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    pnio::Im123 im;
    if (!fs::FReadToBuffer(path_, bytes, &error, kMaxFileSize)) {
        spdlog::warn("PROFINET I&M records not read from {}: {}; the defaults are served", path_, error);
        return std::nullopt;
    }
    if (!pnio::ParseImRecords(bytes.data(), bytes.size(), im)) {
        spdlog::warn("PROFINET I&M records in {} are not I&M1 to I&M3; the defaults are served", path_);
        return std::nullopt;
    }
    return im;
}

bool PnetImStore::Save(const pnio::Im123& im) const {
    namespace fs = utility::filesystem;
    const pnio::Bytes bytes = pnio::ImRecords(im);
    const std::string folder = fs::GetFileParentDirectory(path_);
    std::string error;
    if ((!folder.empty() && !fs::DirectoryExists(folder) && !fs::MakeDirectoryHierarchy(folder)) ||
        !fs::WriteFileAtomically(path_, std::string(bytes.begin(), bytes.end()), &error)) {
        spdlog::error("PROFINET I&M records not kept in {}: {}", path_, error.empty() ? "no folder" : error);
        return false;
    }
    return true;
}

}  // namespace Quorvane::outpro
