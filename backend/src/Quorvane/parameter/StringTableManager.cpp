/*
 * Owns the numbered string tables and the active language, and loads and saves both as one JSON
 * file. Start-up reads the file; tables that it does not bring are created when first asked for.
 * Tables enter the map through SetTableLocked, which gives them the manager's active language, and
 * SetActiveLanguage passes a later change on to each. The manager's mutex is taken before a
 * table's own, and that order must stay to rule out a deadlock.
 */
#include "Quorvane/parameter/StringTableManager.h"

#include "Quorvane/parameter/SettingsFile.h"
#include "Quorvane/parameter/StringTable.h"
#include "common/runtime/FileSystem.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::localization {

namespace filesystem = utility::filesystem;

const std::string StringTableManager::default_localization_file_path_ =
    "/Data/Localization/Localization.json";

// Built from the working directory at each call, so load and save use the same file only while
// that directory stays the same.
std::string StringTableManager::GetLocalizationFilePath() {
    return filesystem::GetWorkingDirectory() + default_localization_file_path_;
}

void StringTableManager::OnStartUp() {
    ParseFromFile();
}

void StringTableManager::OnShutDown() {}

std::shared_ptr<StringTable> StringTableManager::GetTable(std::uint32_t table) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = tables_.find(table);
    // A number can be present with a null table, since SetTable accepts null; it is treated like a
    // missing one and gets a new table.
    if (found != tables_.end() && found->second) {
        return found->second;
    }
    auto created = StringTable::Create();
    SetTableLocked(table, created);
    return created;
}

void StringTableManager::SetTable(std::uint32_t table, std::shared_ptr<StringTable> stringTable) {
    std::lock_guard<std::mutex> lock(mutex_);
    SetTableLocked(table, std::move(stringTable));
}

// The caller must hold mutex_. A table already stored under the number is replaced, though others
// who share it keep it alive.
void StringTableManager::SetTableLocked(std::uint32_t table, std::shared_ptr<StringTable> stringTable) {
    if (stringTable) {
        stringTable->SetActiveLanguage(active_language_);
    }
    tables_[table] = std::move(stringTable);
}

void StringTableManager::RemoveTable(std::uint32_t table) {
    std::lock_guard<std::mutex> lock(mutex_);
    tables_.erase(table);
}

void StringTableManager::SetActiveLanguage(Language language) {
    if (!IsKnownLanguage(LanguageIndex(language))) {
        spdlog::error("StringTableManager: language {} does not exist", LanguageIndex(language));
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Tables in the map received the current language when they were stored, so there is nothing
    // to pass on when it does not change.
    if (language == active_language_) {
        return;
    }
    active_language_ = language;
    for (auto& [number, table] : tables_) {
        if (table) {
            table->SetActiveLanguage(language);
        }
    }
}

Language StringTableManager::GetActiveLanguage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_language_;
}

bool StringTableManager::SaveToFile() {
    const std::string path = GetLocalizationFilePath();
    Json::Value document;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        document["active_language"] = static_cast<Json::UInt>(LanguageIndex(active_language_));
        for (const auto& [number, table] : tables_) {
            Json::Value entry;
            entry["index"] = number;
            // A reference into entry, so whatever is put in value below is already part of the
            // entry.
            Json::Value& value = entry["value"];
            if (table) {
                table->ConvertToJsonValue(value);
            }
            // An empty table is stored as an empty list, so the file reads back.
            if (value.isNull()) {
                value = Json::Value(Json::arrayValue);
            }
            document["languages"].append(entry);
        }
    }
    std::string error;
    if (!setting::WriteSettingsFile(path, document, "", error)) {
        spdlog::error("StringTableManager: cannot save {}: {}", path, error);
        return false;
    }
    return true;
}

// Must be called without mutex_ held, because the methods used here take it themselves. Tables are
// stored one by one: if the third of three cannot be read, the first two are already in place when
// false comes back.
bool StringTableManager::ParseFromFile() {
    const std::string path = GetLocalizationFilePath();
    Json::Value document;
    std::string error;
    switch (setting::ReadSettingsFile(path, document, error)) {
        case setting::SettingsFileStatus::Missing:
        case setting::SettingsFileStatus::Unreadable:
            spdlog::warn("StringTableManager: cannot read {} ({}); every text is its own identifier", path,
                         error);
            return false;
        case setting::SettingsFileStatus::Malformed:
            spdlog::error("StringTableManager: {} is not valid JSON: {}", path, error);
            return false;
        case setting::SettingsFileStatus::Loaded:
            break;
    }
    if (!document.isObject()) {
        spdlog::error("StringTableManager: {} is not a localisation file", path);
        return false;
    }
    try {
        const Json::Value& active = document["active_language"];
        // An unknown language only costs an error line and the tables are still read; the type
        // test before asInt64 keeps a text value from raising.
        if (!active.isNull() && !(active.isInt64() && IsKnownLanguage(active.asInt64()))) {
            spdlog::error("StringTableManager: {} names no known active language; keeping language {}", path,
                          LanguageIndex(GetActiveLanguage()));
        } else {
            // An absent active_language counts as language 0. It is set before the tables are
            // loaded, so SetTable gives it to each of them.
            SetActiveLanguage(Language(active.isNull() ? 0 : active.asInt64()));
        }
        const Json::Value& languages = document["languages"];
        // A missing list is accepted, because saving without any table writes no "languages"
        // member.
        if (!languages.isNull() && !languages.isArray()) {
            spdlog::error("StringTableManager: \"languages\" in {} is not a list", path);
            return false;
        }
        for (const Json::Value& element : languages) {
            // An absent index reads as 0, while a text or negative one raises and ends in the
            // catch below. A repeated index replaces the earlier table.
            const std::uint32_t number = element["index"].asUInt();
            const Json::Value& value = element["value"];
            // Reading goes into a new table that is stored only on success, so a failed read never
            // leaves a half-filled table in the map.
            auto table = StringTable::Create();
            if (!value.isNull() && !table->ConvertFromJsonValue(value)) {
                spdlog::error("StringTableManager: string table {} in {} cannot be read", number, path);
                return false;
            }
            SetTable(number, table);
        }
    } catch (const Json::Exception& exception) {
        spdlog::error("StringTableManager: {} is malformed: {}", path, exception.what());
        return false;
    }
    return true;
}

}  // namespace Quorvane::localization
