#pragma once

#include "common/utility/Module.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::project {

// The history of tool kinds whose stored data changed between program
// versions ("HistoryVersion.json" in the data folder), the program's own
// version and the version of the project being read; a kind changed between
// the two keeps its built-in settings when a project is read. Used on the
// core actor's thread only. While started, the tools ask it through
// tools::ToolJobAccess.
class ModificationManager : public utility::Module<ModificationManager> {
public:
    // Before a project is read: the program's version, the history path,
    // and the history read from its file.
    void Init();
    // False, history empty, for a missing file or one that is not a history;
    // an unreadable file is left on disk and kept aside at the next save.
    bool OpenHistoryModificationFile(const std::string& path);
    bool SearchFileContent(const std::string& version) const;
    // Appends an {"version", "tool_list"} object to the history.
    void MergeModificationToJson(const Json::Value& entry);
    // False when there is nothing to save or the file could not be replaced.
    bool SaveHistoryModification() const;
    bool GetToolModifiedState(std::uint8_t classify, std::uint8_t type) const;

    // The version of the project being read; it counts as changed when it
    // is not the program's own.
    void SetProjectVersion(const std::string& version);
    bool IsVersionChanged() const { return version_changed_; }
    const std::string& GetProgramVersion() const { return program_version_; }
    const std::string& GetProjectVersion() const { return project_version_; }
    const std::string& GetHistoryPath() const { return history_path_; }

    // Versions compare part by part at the dots, digit runs by their value
    // ("2.10" is newer than "2.6"), other parts as text; a version that is
    // the start of another is the older one. -1, 0 or 1.
    static int CompareVersions(const std::string& first, const std::string& second);

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    std::string program_version_;
    std::string project_version_;
    bool version_changed_ = false;
    Json::Value history_{Json::objectValue};
    std::string history_path_;
    bool history_loaded_ = false;
    // The file on disk exists but is no history: it must not be written over.
    mutable bool history_unreadable_ = false;
};

// The tool kinds whose stored data this program changed, by the version
// that changed them; merged into the history when a project of another
// version is read.
class VersionModification : public utility::Module<VersionModification> {
public:
    using ToolKind = std::pair<std::uint8_t, std::uint8_t>;  // classification, tool type
    using Modifications = std::vector<std::pair<std::string, std::vector<ToolKind>>>;

    VersionModification();

    // Needs the modification manager; writes the history file when the
    // project's version is not the program's.
    void MoveModificationToJson();
    const Modifications& GetModifications() const { return modifications_; }

private:
    Modifications modifications_;
};

}  // namespace Quorvane::project
