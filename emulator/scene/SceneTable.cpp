/*
 * Turns the folders below the scene root into table entries by reading file names and marker
 * texts. ScanScenes lists the root and then each scene folder through ListFolderEntries, whose
 * newest-first order decides which file wins when several match. Archives are judged by name only
 * and are not opened here.
 */
#include "emulator/scene/SceneTable.h"

#include "common/desktop/scene/SceneArchive.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace Quorvane::emulator {

namespace fs = std::filesystem;

std::vector<fs::path> ListFolderEntries(const fs::path& folder) {
    struct Entry {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Entry> entries;
    std::error_code error;
    // A link is not followed, so a path that is itself a link to a folder also gives an empty
    // list.
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        return {};
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error || fs::is_symlink(status) || !(fs::is_regular_file(status) || fs::is_directory(status))) {
            // One unreadable entry is only skipped; an error left set would end the loop and lose
            // the rest.
            error.clear();
            continue;
        }
        // If the time cannot be read, last_write_time gives the smallest time value, so the entry
        // is kept and sorts as the oldest.
        entries.push_back({fs::absolute(it->path(), error), it->last_write_time(error)});
        error.clear();
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.time != b.time ? a.time > b.time : a.path < b.path;
    });
    std::vector<fs::path> paths;
    paths.reserve(entries.size());
    for (auto& entry : entries) {
        paths.push_back(std::move(entry.path));
    }
    return paths;
}

std::string MarkerTextFromBytes(std::string_view bytes) {
    std::string text;
    text.reserve(std::min(bytes.size(), kMaxMarkerBytes));
    // The cut is made before line ends are dropped, so they count towards the limit.
    for (const char c : bytes.substr(0, kMaxMarkerBytes)) {
        if (c != '\n' && c != '\r') {
            text.push_back(c);
        }
    }
    return text;
}

std::string ReadMarkerText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string bytes(kMaxMarkerBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer is the usual case; gcount gives the bytes really read, and
    // the unused zeros are cut off.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return MarkerTextFromBytes(bytes);
}

void ScanScenes(const fs::path& root, SceneTable& table) {
    for (const fs::path& folder : ListFolderEntries(root)) {
        const std::string name = folder.filename().string();
        if (name.rfind(kWorkFolderPrefix, 0) == 0) {
            continue;
        }
        std::error_code error;
        // The listing also returns plain files, which cannot be scenes.
        if (!fs::is_directory(fs::symlink_status(folder, error))) {
            continue;
        }
        SceneInfo info;
        // Names decide, not whole paths: the base folder may hold any text.
        for (const fs::path& entry : ListFolderEntries(folder)) {
            const std::string file = entry.filename().string();
            // The text may stand anywhere in the name. Later matches overwrite earlier ones, so
            // with several markers or archives the oldest decides.
            if (file.find("M.txt") != std::string::npos) {
                info.description = ReadMarkerText(entry);
                info.multi = true;
            } else if (file.find("S.txt") != std::string::npos) {
                info.description = ReadMarkerText(entry);
                info.multi = false;
            } else if (file.find(".zip") != std::string::npos) {
                const std::size_t underscore = file.rfind('_');
                if (underscore == std::string::npos) {
                    // Ends the search in this folder: older entries are not looked at, but what
                    // newer ones gave is kept.
                    break;
                }
                const std::string tail = file.substr(underscore + 1);
                // "Line_A_X7.zip" gives the tail "X7.zip" and the model "X7". The minimum covers a
                // tail without ".zip", which is then taken whole.
                info.model = tail.substr(0, std::min(tail.rfind(".zip"), tail.size()));
            }
        }
        if (!info.model.empty()) {
            table[name] = info;
        }
    }
}

}  // namespace Quorvane::emulator
