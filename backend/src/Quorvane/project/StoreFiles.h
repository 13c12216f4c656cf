#pragma once

#include <functional>
#include <string>

namespace Quorvane::project {

// How the project store puts its files (project, records, history) on disk.
// Every save goes through Write: the whole text, written beside the target
// and renamed over it, so a failed save leaves the old file as it was.
class StoreFiles {
public:
    using Writer = std::function<bool(const std::string& path, const std::string& content, std::string* error)>;

    // False, with one log line, when the file could not be replaced.
    static bool Write(const std::string& path, const std::string& content);
    // An empty writer restores the atomic one; tests put a failing one in.
    static void SetWriter(Writer writer);

    // The whole file, refused (false, error says why) when it is missing,
    // unreadable or longer than any JSON text the store reads.
    static bool Read(const std::string& path, std::string& content, std::string* error);

    // The project file has more than one owner thread: a job switch saves it
    // on the core thread, a layout change retires it on the logic thread.
    // These take the same lock as Write. SetAside moves a regular file at
    // path to path + ".aside" (nothing there is fine) and closes path to
    // Write until RestoreAside or DropAside; false, with error, when
    // something else stands at path or the move failed.
    static bool SetAside(const std::string& path, std::string* error);
    // Moves the file back and opens path again.
    static bool RestoreAside(const std::string& path);
    // Deletes the file set aside; path stays closed to Write until the
    // process ends (a restart follows a retired project).
    static void DropAside(const std::string& path);

    // A file the store refuses to read is renamed beside itself
    // ("<name>.refused", then ".refused.1", ...) before anything could write
    // over it. The new name, or empty when it could not be moved.
    static std::string KeepAside(const std::string& path);
};

}  // namespace Quorvane::project
