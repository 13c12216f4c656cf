#include "Quorvane/parameter/HString.h"

#include "Quorvane/parameter/StringTable.h"
#include "Quorvane/parameter/StringTableManager.h"

namespace Quorvane::localization {

HString::HString() {
    Bind("", 0);
}

HString::HString(std::uint32_t table) {
    Bind("", table);
}

HString::HString(const std::string& identifier, std::uint32_t table) {
    Bind(identifier, table);
}

HString::HString(const std::string& identifier, const std::string& text, std::uint32_t table) {
    StringTableManager::Instance().GetTable(table)->SetString(identifier, StringTable::DEFAULT_LANGUAGE,
                                                              text);
    Bind(identifier, table);
}

void HString::Bind(const std::string& identifier, std::uint32_t table) {
    string_data_ = StringTableManager::Instance().GetTable(table)->GetStringData(identifier, true);
    parameters_.assign(string_data_->GetParameterCount(), std::string());
}

HString::HString(const HString& other) {
    *this = other;
}

HString& HString::operator=(const HString& other) {
    if (this == &other) {
        return *this;
    }
    string_data_ = other.string_data_;
    dirty_ = other.dirty_;
    cached_ = other.cached_;
    if (string_data_->GetParameterCount() > 0) {
        parameters_ = other.parameters_;
        parameters_.resize(string_data_->GetParameterCount());
        current_ = &cached_;
    } else {
        parameters_.clear();
        current_ = &string_data_->GetString();
    }
    return *this;
}

void HString::SetParameter(std::uint32_t slot, const std::string& text) {
    if (slot < string_data_->GetParameterCount() && slot < parameters_.size()) {
        parameters_[slot] = text;
        dirty_ = true;
    }
}

const std::string& HString::GetValue() const {
    if (!dirty_ && current_ != nullptr) {
        return *current_;
    }
    if (parameters_.empty()) {
        current_ = &string_data_->GetString();
    } else {
        string_data_->ConcatenateString(cached_, parameters_, static_cast<std::uint32_t>(parameters_.size()));
        current_ = &cached_;
    }
    dirty_ = false;
    return *current_;
}

HString& HString::Dummy() {
    static HString dummy;
    return dummy;
}

}  // namespace Quorvane::localization
