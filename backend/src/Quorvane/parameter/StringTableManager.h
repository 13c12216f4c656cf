#pragma once

#include "Quorvane/parameter/Language.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Quorvane::localization {

class StringTable;

// Owns the string tables by number and reads and writes them as the
// localisation file below the working folder.
class StringTableManager : public utility::Module<StringTableManager> {
public:
    static const std::string default_localization_file_path_;

    std::shared_ptr<StringTable> GetTable(std::uint32_t table);
    void SetTable(std::uint32_t table, std::shared_ptr<StringTable> stringTable);
    void RemoveTable(std::uint32_t table);
    void SetActiveLanguage(Language language);
    Language GetActiveLanguage() const;

    // Both report failures in the log with the file name; a save never
    // leaves a torn file behind.
    bool SaveToFile();
    bool ParseFromFile();

    static std::string GetLocalizationFilePath();

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<StringTableManager>;
    StringTableManager() = default;

    void SetTableLocked(std::uint32_t table, std::shared_ptr<StringTable> stringTable);

    // Handles reach their table from every actor's thread; mutex_ guards the
    // two fields below.
    mutable std::mutex mutex_;
    Language active_language_ = Language{183};
    std::unordered_map<std::uint32_t, std::shared_ptr<StringTable>> tables_;
};

}  // namespace Quorvane::localization
