/*
 * Copies a chosen folder into a work folder below the scene root and swaps it in by renaming, so
 * an existing scene is moved only after the whole copy has succeeded. ImportSceneFolder first runs
 * checks that write nothing, then CopyVisibleTree, then the swap. The recursive copy shares one
 * CopyState, which carries the cancel flag, the file count and the folders still open. Work
 * folders carry kWorkFolderPrefix, which ScanScenes passes over, so a half-made copy is not listed
 * as a scene.
 */
#include "emulator/scene/SceneImport.h"

#include "common/desktop/scene/SceneArchive.h"
#include "emulator/scene/SceneTable.h"

#include <unistd.h>

#include <atomic>
#include <system_error>
#include <vector>

namespace Quorvane::emulator {

namespace fs = std::filesystem;

namespace {

bool IsHidden(const fs::path& entry) {
    const std::string name = entry.filename().string();
    return !name.empty() && name.front() == '.';
}

// a equals b or lies below it (both normalised, absolute).
bool IsWithin(const fs::path& a, const fs::path& b) {
    // Compares whole path parts, not characters, so /r/Demo2 does not count as lying below
    // /r/Demo.
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) {
            continue;
        }
        // If a runs out first, it lies above b and is not within it.
        if (ai == a.end() || *ai != *bi) {
            return false;
        }
    }
    return true;
}

// Resolves links and ".." so that two spellings of one folder compare equal in IsWithin.
// weakly_canonical also accepts a path whose last parts do not exist yet, as with a scene root
// before the first import.
fs::path Normalised(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) {
        return fs::absolute(path).lexically_normal();
    }
    return canonical;
}

// The process id keeps two running programs apart and the counter keeps two calls in one process
// apart. The folder lies directly below root so that the final step can be a rename instead of a
// second copy.
fs::path WorkFolder(const fs::path& root, const std::string& purpose, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    return root / (std::string(kWorkFolderPrefix) + purpose + "-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++) + "-" + name);
}

// One instance serves a whole import. It holds the progress function by reference, so the caller's
// function must outlive the copy.
struct CopyState {
    const std::atomic<bool>* cancel;
    const std::function<void(int)>& progress;
    int files = 0;
    // Tells a cancel from a failure, since CopyVisibleTree returns false for both and sets no
    // failure text on a cancel.
    bool cancelled = false;
    // The folders being copied, as the links resolve them: a link back to one
    // of them would copy without end.
    std::vector<fs::path> open_folders;
};

// Copies depth first. On false the partly filled target stays on disk and open_folders keeps its
// entries, so the caller must remove the target and drop the state.
bool CopyVisibleTree(const fs::path& source, const fs::path& target, CopyState& state, std::string& failure) {
    std::error_code error;
    const fs::path resolved = fs::canonical(source, error);
    if (error) {
        failure = "cannot read " + source.string() + ": " + error.message();
        return false;
    }
    for (const fs::path& open : state.open_folders) {
        if (open == resolved) {
            failure = "the link " + source.string() + " leads back into a folder being copied";
            return false;
        }
    }
    // create_directory also returns false for a folder that already exists, so the copy never
    // merges into one.
    if (!fs::create_directory(target, error)) {
        failure = "cannot create " + target.string();
        return false;
    }
    // Only the folders on the current path down are kept. Two links to the same outside folder are
    // therefore both copied, while a link to a parent is caught.
    state.open_folders.push_back(resolved);
    // A folder that cannot be opened gives an end iterator with error set: the loop is skipped and
    // the check after it reports the failure.
    for (fs::directory_iterator it(source, error), end; it != end; it.increment(error)) {
        if (error) {
            break;
        }
        if (state.cancel != nullptr && state.cancel->load()) {
            state.cancelled = true;
            return false;
        }
        const fs::path entry = it->path();
        if (IsHidden(entry)) {
            continue;
        }
        // Links are copied as what they lead to.
        const fs::file_status status = it->status(error);
        if (error) {
            failure = "cannot read " + entry.string() + ": " + error.message();
            return false;
        }
        if (fs::is_directory(status)) {
            if (!CopyVisibleTree(entry, target / entry.filename(), state, failure)) {
                return false;
            }
        } else if (fs::is_regular_file(status)) {
            if (!fs::copy_file(entry, target / entry.filename(), fs::copy_options::none, error)) {
                failure = "cannot copy " + entry.string() + ": " + error.message();
                return false;
            }
            // The count runs on through the recursion, so progress sees one rising number for the
            // whole import.
            ++state.files;
            if (state.progress) {
                state.progress(state.files);
            }
        }
        // Devices and pipes are left behind.
    }
    if (error) {
        failure = "cannot read " + source.string() + ": " + error.message();
        return false;
    }
    state.open_folders.pop_back();
    return true;
}

}  // namespace

std::string SceneNameOfFolder(const fs::path& chosen) {
    std::string text = chosen.string();
    // A trailing slash would leave an empty last part: "/a/Demo/" becomes "/a/Demo" and gives
    // "Demo". A lone "/" is kept and gives an empty name.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    const std::size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name == "." || name == "..") {
        return {};
    }
    return name;
}

bool FolderHasVisibleEntries(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsHidden(it->path())) {
            return true;
        }
    }
    return false;
}

SceneImportResult ImportSceneFolder(const fs::path& source, const fs::path& root,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(int)>& progress) {
    SceneImportResult result;
    const std::string name = SceneNameOfFolder(source);
    // A scene stored under the work prefix would be ignored by ScanScenes, so such a name is
    // refused.
    if (name.empty() || name.rfind(kWorkFolderPrefix, 0) == 0) {
        result.message = "The chosen folder has no usable scene name.";
        return result;
    }
    std::error_code error;
    // The status is taken without following a final link, so a path that names a link is refused,
    // although links inside the folder are followed.
    if (!fs::is_directory(fs::symlink_status(source, error))) {
        result.message = "The chosen path is no folder.";
        return result;
    }
    if (!FolderHasVisibleEntries(source)) {
        result.message = "The imported folder is empty.";
        return result;
    }
    const fs::path sourcePath = Normalised(source);
    const fs::path rootPath = Normalised(root);
    const fs::path target = rootPath / name;
    // With root /r, the source /r/Demo is its own target, and /r/Keep/Keep lies inside the target
    // /r/Keep. A source that holds /r would have the work folder copied into itself.
    if (IsWithin(sourcePath, target) || IsWithin(rootPath, sourcePath)) {
        result.message = "The chosen folder is the scene folder itself or holds it.";
        return result;
    }
    // The error is not looked at here: without a root, creating the work folder fails and that
    // failure is reported.
    fs::create_directories(rootPath, error);
    const fs::path work = WorkFolder(rootPath, "import", name);
    CopyState state{cancel, progress, 0, false, {}};
    std::string failure;
    if (!CopyVisibleTree(sourcePath, work, state, failure)) {
        fs::remove_all(work, error);
        result.cancelled = state.cancelled;
        result.message = state.cancelled ? "The import was cancelled." : "The import failed: " + failure;
        return result;
    }
    // The old scene goes only once the new one is complete.
    const fs::path old = WorkFolder(rootPath, "old", name);
    const bool hadOld = fs::exists(fs::symlink_status(target, error));
    if (hadOld) {
        // A rename cannot replace a folder that has entries, so the old scene is moved aside
        // first.
        fs::rename(target, old, error);
        if (error) {
            fs::remove_all(work, error);
            result.message = "The old scene cannot be replaced.";
            return result;
        }
    }
    fs::rename(work, target, error);
    if (error) {
        if (hadOld) {
            std::error_code ignored;
            // Puts the old scene back. The separate error code keeps this step from overwriting
            // the one that was just tested.
            fs::rename(old, target, ignored);
        }
        fs::remove_all(work, error);
        result.message = "The imported scene cannot be put in place.";
        return result;
    }
    if (hadOld) {
        // The new scene is already in place, so a failure here does not change the result. What
        // remains still bears the work prefix.
        fs::remove_all(old, error);
    }
    result.ok = true;
    return result;
}

bool RemoveSceneFolder(const fs::path& root, const std::string& name) {
    // The name must be a single path part: ".." would lead to the parent of root, and a name with
    // a leading slash would replace root in the join below.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return false;
    }
    const fs::path folder = root / name;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        return false;
    }
    // On failure remove_all returns the largest unsigned value, which is also above 0, so the
    // error has to be tested as well.
    return fs::remove_all(folder, error) > 0 && !error;
}

}  // namespace Quorvane::emulator
