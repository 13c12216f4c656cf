#pragma once

#include "Quorvane/parameter/Language.h"
#include "Quorvane/parameter/LocalizedStringData.h"
#include "common/utility/IJsonConvertible.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quorvane::localization {

// The texts of one language by identifier.
struct LanguageData {
    std::unordered_map<std::string, std::shared_ptr<LocalizedStringData>> strings;
};

// One text per language for every identifier. An identifier that no language
// knows becomes its own default-language text on first use.
class StringTable : public utility::IJsonConvertible {
public:
    static constexpr Language DEFAULT_LANGUAGE = Language{183};

    static std::shared_ptr<StringTable> Create();

    // Language numbers outside the list are ignored everywhere.
    void SetActiveLanguage(Language language);
    Language GetActiveLanguage() const;

    void SetString(const std::string& identifier, Language language, const std::string& text);
    std::shared_ptr<LocalizedStringData> GetStringData(const std::string& identifier, bool create);
    std::shared_ptr<LocalizedStringData> GetStringData(const std::string& identifier, Language language,
                                                       bool create);
    // The stored text of that language, or the identifier itself.
    std::string GetString(const std::string& identifier, Language language) const;
    void RemoveString(const std::string& identifier);
    // A copy, so that the caller never reads the set while another thread
    // changes it.
    std::unordered_set<std::string> GetIdentifiers() const;
    bool Contains(const std::string& identifier) const;

    // Writes nothing (the value stays null) when no language has a text.
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

private:
    StringTable();

    void SetStringLocked(const std::string& identifier, Language language, const std::string& text);
    std::shared_ptr<LocalizedStringData> GetStringDataLocked(const std::string& identifier, Language language,
                                                             bool create);

    // Handles are built from several actors' threads; mutex_ guards every
    // field below. The texts themselves are shared with the handles.
    mutable std::mutex mutex_;
    Language active_language_ = DEFAULT_LANGUAGE;
    std::vector<std::shared_ptr<LanguageData>> languages_;
    std::unordered_set<std::string> identifiers_;
};

}  // namespace Quorvane::localization
