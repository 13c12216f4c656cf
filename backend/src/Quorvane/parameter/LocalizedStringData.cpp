#include "Quorvane/parameter/LocalizedStringData.h"

#include <json/value.h>

#include <algorithm>
#include <limits>

namespace Quorvane::localization {
namespace {

struct Occurrence {
    std::uint32_t number = 0;
    std::uint32_t location = 0;
};

std::uint32_t DigitsToNumber(const std::string& digits) {
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::uint64_t number = 0;
    for (const char digit : digits) {
        number = number * 10 + static_cast<std::uint64_t>(digit - '0');
        if (number > kLimit) {
            return static_cast<std::uint32_t>(kLimit);
        }
    }
    return static_cast<std::uint32_t>(number);
}

// Each number becomes its rank among the distinct numbers ("{2} of {0}" uses
// slots 1 and 0); then the entries are ordered by location, equal locations
// keeping ascending slots.
void AssignSlots(std::vector<Occurrence>& occurrences) {
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.number < b.number; });
    std::uint32_t rank = 0;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < occurrences.size(); ++i) {
        const std::uint32_t number = occurrences[i].number;
        if (i > 0 && number != previous) {
            ++rank;
        }
        previous = number;
        occurrences[i].number = rank;
    }
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.location < b.location; });
}

}  // namespace

void LocalizedStringData::UpdateString(const std::string& text) {
    std::string output;
    std::string digits;
    std::vector<Occurrence> occurrences;
    bool placeholderOpen = false;
    std::size_t placeholderStart = 0;
    bool escaped = false;
    std::size_t removed = 0;

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!escaped && c == '^') {
            ++removed;
            escaped = true;
        } else if (!placeholderOpen) {
            if (c == '{' && !escaped) {
                placeholderOpen = true;
                placeholderStart = i;
            } else {
                output.push_back(c);
                escaped = false;
            }
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
            escaped = false;
        } else {
            if (c == '}' && !digits.empty() && !escaped) {
                removed += digits.size() + 2;
                occurrences.push_back({DigitsToNumber(digits), static_cast<std::uint32_t>(i + 1 - removed)});
            } else {
                output.append(text, placeholderStart, i - placeholderStart + 1);
            }
            digits.clear();
            placeholderOpen = false;
            escaped = false;
        }
    }
    if (placeholderOpen) {
        output.append(text, placeholderStart, std::string::npos);
    }

    AssignSlots(occurrences);
    string_ = std::move(output);
    num_parameters_ = static_cast<std::uint32_t>(occurrences.size());
    param_offsets_.clear();
    for (const auto& occurrence : occurrences) {
        param_offsets_.push_back(
            std::make_shared<ParamOffset>(ParamOffset{occurrence.number, occurrence.location}));
    }
}

void LocalizedStringData::ConcatenateString(std::string& output, const std::vector<std::string>& parameters,
                                            std::uint32_t count) const {
    const std::uint32_t n = std::min(count, num_parameters_);
    if (parameters.empty() || n == 0) {
        output = string_;
        return;
    }
    std::size_t size = string_.size();
    for (std::uint32_t k = 0; k < n; ++k) {
        size += parameters.at(param_offsets_[k]->param_id).size();
    }
    output.clear();
    output.reserve(size);
    std::size_t from = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const ParamOffset& offset = *param_offsets_[k];
        output.append(string_, from, offset.location - from);
        output.append(parameters.at(offset.param_id));
        from = offset.location;
    }
    output.append(string_, from, std::string::npos);
}

bool LocalizedStringData::ConvertToJsonValue(Json::Value& value) const {
    value["string"] = string_;
    value["num_parameters"] = num_parameters_;
    Json::Value offsets(Json::arrayValue);
    for (const auto& offset : param_offsets_) {
        Json::Value entry;
        entry["param_id"] = offset->param_id;
        entry["location"] = offset->location;
        offsets.append(entry);
    }
    value["parameter_offsets"] = offsets;
    return true;
}

bool LocalizedStringData::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isMember("string") || !value.isMember("num_parameters")) {
        return false;
    }
    std::string text = value["string"].asString();
    const std::uint32_t count = value["num_parameters"].asUInt();
    const Json::Value& offsets = value["parameter_offsets"];
    if (count != 0 && (!offsets.isArray() || offsets.size() != count)) {
        return false;
    }
    std::vector<std::shared_ptr<ParamOffset>> parsed;
    parsed.reserve(count);
    std::uint32_t previousLocation = 0;
    for (Json::ArrayIndex k = 0; k < count; ++k) {
        const std::uint32_t slot = offsets[k]["param_id"].asUInt();
        const std::uint32_t location = offsets[k]["location"].asUInt();
        // Assembling inserts slot texts at ascending locations inside the text.
        if (slot >= count || location < previousLocation || location > text.size()) {
            return false;
        }
        previousLocation = location;
        parsed.push_back(std::make_shared<ParamOffset>(ParamOffset{slot, location}));
    }
    string_ = std::move(text);
    num_parameters_ = count;
    param_offsets_ = std::move(parsed);
    return true;
}

}  // namespace Quorvane::localization
