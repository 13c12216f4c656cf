#pragma once

// The imported scenes: one folder per scene below the scene root, holding the
// scene archive "<name>_<model>.zip" and a marker "M.txt" (multi-sensor) or
// "S.txt" (standalone) whose text describes the scene.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quorvane::emulator {

struct SceneInfo {
    bool multi = false;
    std::string description;
    std::string model;
};

using SceneTable = std::unordered_map<std::string, SceneInfo>;

// Markers are short texts typed in the export dialog; longer files are cut here.
constexpr std::size_t kMaxMarkerBytes = 64 * 1024;

// The folder's files and folders, links left out, newest first (then by
// name); none for a path that is no folder.
std::vector<std::filesystem::path> ListFolderEntries(const std::filesystem::path& folder);

// The marker's lines joined with nothing between them (line ends dropped).
std::string MarkerTextFromBytes(std::string_view bytes);
// Empty for a file that cannot be read.
std::string ReadMarkerText(const std::filesystem::path& file);

// Adds and overwrites the entries of the scene folders found below root;
// entries whose folders are gone stay.
void ScanScenes(const std::filesystem::path& root, SceneTable& table);

}  // namespace Quorvane::emulator
