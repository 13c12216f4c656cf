#pragma once

// Import of a scene folder: a copy below the scene root that replaces a scene
// of the same name only once it is complete.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace Quorvane::emulator {

struct SceneImportResult {
    bool ok = false;
    bool cancelled = false;
    // For the user when not ok.
    std::string message;
};

// The scene name of a chosen folder: its last path part; empty when that is
// empty, "." or "..".
std::string SceneNameOfFolder(const std::filesystem::path& chosen);

// True when the folder holds a file or folder that is not hidden.
bool FolderHasVisibleEntries(const std::filesystem::path& folder);

// Copies the visible files and folders of source (hidden entries left out,
// links copied as the file or folder they lead to) to root/<scene name>.
// Refuses a source that is, holds or lies inside the target, and fails on a
// link that leads back into a folder being copied. cancel is polled between
// files; progress gets the number of files copied so far.
SceneImportResult ImportSceneFolder(const std::filesystem::path& source, const std::filesystem::path& root,
                                    const std::atomic<bool>* cancel = nullptr,
                                    const std::function<void(int)>& progress = {});

// Deletes root/<name> when it is a scene folder; false when nothing was removed.
bool RemoveSceneFolder(const std::filesystem::path& root, const std::string& name);

}  // namespace Quorvane::emulator
