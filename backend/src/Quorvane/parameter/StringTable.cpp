/*
 * Stores texts per language and identifier and hands them out as shared LocalizedStringData
 * objects. Public methods take the mutex and leave the work to the Locked helpers, which expect it
 * to be held already. Lookups by handle go from the wanted language to the default one and can
 * create an entry there, while GetString reads one language only. SetStringLocked also records the
 * identifier in the set from which GetIdentifiers and Contains answer. The JSON methods carry the
 * texts but not the active language.
 */
#include "Quorvane/parameter/StringTable.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::localization {

// Every language gets its slot at once, so a known language number can be used as an index without
// a further check.
StringTable::StringTable() {
    languages_.reserve(kLanguageCount);
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
        languages_.push_back(std::make_shared<LanguageData>());
    }
}

std::shared_ptr<StringTable> StringTable::Create() {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    return std::shared_ptr<StringTable>(new StringTable());
}

void StringTable::SetActiveLanguage(Language language) {
    if (!IsKnownLanguage(LanguageIndex(language))) {
        spdlog::error("StringTable: language {} does not exist", LanguageIndex(language));
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    active_language_ = language;
}

Language StringTable::GetActiveLanguage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_language_;
}

void StringTable::SetString(const std::string& identifier, Language language, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    SetStringLocked(identifier, language, text);
}

// The caller must hold mutex_. It is not recursive, so calling the public SetString from a Locked
// helper would block.
void StringTable::SetStringLocked(const std::string& identifier, Language language, const std::string& text) {
    if (!IsKnownLanguage(LanguageIndex(language))) {
        spdlog::error("StringTable: language {} does not exist", LanguageIndex(language));
        return;
    }
    auto& entry = languages_[LanguageIndex(language)]->strings[identifier];
    if (!entry) {
        entry = std::make_shared<LocalizedStringData>();
    }
    identifiers_.insert(identifier);
    // The existing object is updated in place, so handles given out earlier see the new text;
    // replacing the object would cut them off.
    entry->UpdateString(text);
}

std::shared_ptr<LocalizedStringData> StringTable::GetStringData(const std::string& identifier, bool create) {
    std::lock_guard<std::mutex> lock(mutex_);
    return GetStringDataLocked(identifier, active_language_, create);
}

std::shared_ptr<LocalizedStringData> StringTable::GetStringData(const std::string& identifier,
                                                                Language language, bool create) {
    std::lock_guard<std::mutex> lock(mutex_);
    return GetStringDataLocked(identifier, language, create);
}

// With create set the result is never null. For example, an identifier "ok" missing from both the
// asked and the default language gets the default text "ok", even if a third language knows it.
std::shared_ptr<LocalizedStringData> StringTable::GetStringDataLocked(const std::string& identifier,
                                                                      Language language, bool create) {
    // If the asked language is the default one, the same map is searched twice, which is harmless.
    for (const Language candidate : {language, DEFAULT_LANGUAGE}) {
        if (!IsKnownLanguage(LanguageIndex(candidate))) {
            continue;
        }
        const auto& strings = languages_[LanguageIndex(candidate)]->strings;
        const auto found = strings.find(identifier);
        if (found != strings.end()) {
            return found->second;
        }
    }
    if (!create) {
        return nullptr;
    }
    SetStringLocked(identifier, DEFAULT_LANGUAGE, identifier);
    return languages_[LanguageIndex(DEFAULT_LANGUAGE)]->strings[identifier];
}

// Unlike GetStringData, this neither falls back to the default language nor creates an entry, so
// it can stay const.
std::string StringTable::GetString(const std::string& identifier, Language language) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!IsKnownLanguage(LanguageIndex(language))) {
        return identifier;
    }
    const auto& strings = languages_[LanguageIndex(language)]->strings;
    const auto found = strings.find(identifier);
    return found == strings.end() ? identifier : found->second->GetString();
}

// Handles still held elsewhere keep their object alive through shared ownership, but a later
// SetString makes a new object that they do not follow.
void StringTable::RemoveString(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& language : languages_) {
        language->strings.erase(identifier);
    }
    identifiers_.erase(identifier);
}

std::unordered_set<std::string> StringTable::GetIdentifiers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return identifiers_;
}

bool StringTable::Contains(const std::string& identifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return identifiers_.count(identifier) != 0;
}

bool StringTable::ConvertToJsonValue(Json::Value& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t number = 0; number < languages_.size(); ++number) {
        const auto& strings = languages_[number]->strings;
        // Languages without texts are left out, so each written element carries its own number and
        // does not rely on its position.
        if (strings.empty()) {
            continue;
        }
        Json::Value language;
        language["language"] = static_cast<Json::UInt>(number);
        Json::Value items(Json::arrayValue);
        for (const auto& [identifier, data] : strings) {
            Json::Value item;
            item["identify"] = identifier;
            data->ConvertToJsonValue(item["value"]);
            items.append(item);
        }
        language["localize_data"] = items;
        value.append(language);
    }
    return true;
}

// Replaces the texts of the languages named in the list and leaves the others alone; if a language
// appears twice, the last one wins. On false the earlier elements have already been applied, so a
// caller that needs all or nothing should read into a new table.
bool StringTable::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isArray()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Json::Value& element : value) {
        // The object test comes first because looking up a member on a number or string raises in
        // the JSON library.
        if (!element.isObject() || !element.isMember("language") || !element.isMember("localize_data") ||
            !element["localize_data"].isArray()) {
            return false;
        }
        const Json::Value& number = element["language"];
        // Both checks precede the use as a vector index: the type test keeps asInt64 from raising,
        // the range test keeps the index inside languages_.
        if (!number.isInt64() || !IsKnownLanguage(number.asInt64())) {
            spdlog::error("StringTable: a stored language is not a number from 0 to {}", kLanguageCount - 1);
            return false;
        }
        auto& strings = languages_[static_cast<std::size_t>(number.asInt64())]->strings;
        strings.clear();
        for (const Json::Value& item : element["localize_data"]) {
            // The entry is in the table before its text is read, whatever the read gives.
            auto& data = strings[item["identify"].asString()];
            data = std::make_shared<LocalizedStringData>();
            if (!data->ConvertFromJsonValue(item["value"])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace Quorvane::localization
