#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::localization {

// One text of one language, parsed once: the placeholders "{n}" are taken out
// of the text and kept as (slot, location) pairs; "^" escapes the next
// character.
class LocalizedStringData : public utility::IJsonConvertible {
public:
    struct ParamOffset {
        std::uint32_t param_id = 0;
        std::uint32_t location = 0;
    };

    void UpdateString(const std::string& text);
    void ConcatenateString(std::string& output, const std::vector<std::string>& parameters,
                           std::uint32_t count) const;

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Refuses (false, nothing changed) offsets that do not fit the text: a
    // list whose length is not "num_parameters", a slot at or beyond that
    // count, locations that fall or lie beyond the text.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    const std::string& GetString() const { return string_; }
    std::uint32_t GetParameterCount() const { return num_parameters_; }
    const std::vector<std::shared_ptr<ParamOffset>>& GetParamOffsets() const { return param_offsets_; }

private:
    std::string string_;
    std::uint32_t num_parameters_ = 0;
    std::vector<std::shared_ptr<ParamOffset>> param_offsets_;
};

}  // namespace Quorvane::localization
