#pragma once

#include "Quorvane/parameter/ValueTypeParameter.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quorvane::parameter {

// A choice among named items, one of which is active. Items are (key, name,
// show-name identifier, description) in insertion order; the active key is a
// plain value and may name no item.
template <class Key, Parameter::ParameterValueType Code>
class ListOneActiveValueParameter
    : public ValueTypeParameter<
          std::pair<Key, std::vector<std::tuple<Key, std::string, std::string, std::string>>>> {
public:
    using Item = std::tuple<Key, std::string, std::string, std::string>;
    using Base = ValueTypeParameter<std::pair<Key, std::vector<Item>>>;
    static constexpr Parameter::ParameterValueType kValueType = Code;
    // An integer entry's index widened with its sign, a text entry's as it is.
    using ShowNameKey = std::conditional_t<std::is_same_v<Key, int>, std::uint64_t, std::string>;

    explicit ListOneActiveValueParameter(const std::string& runTimeGuid);

    bool AddListValue(const Key& key, const std::string& name, const std::string& description);
    bool ActiveListItemByKey(const Key& key);
    std::pair<bool, Key> GetActiveItemKey() const;
    void RemoveAllItems();
    std::size_t GetListCount() const { return this->Value().second.size(); }
    bool IsIndexExisted(const Key& key) const;

    // "active_index" and "list" are written only when there are items; a
    // JSON without "active_index" leaves the list as it is.
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;

    // Each entry's "show_name" as the last JSON read carried it, by index;
    // never written back.
    const std::map<ShowNameKey, std::string>& GetReadShowNames() const { return read_show_names_; }

protected:
    static Key NoActiveKey();

private:
    std::map<ShowNameKey, std::string> read_show_names_;
};

class Int32ListOneActiveValueParameter
    : public ListOneActiveValueParameter<int, Parameter::Int32ListOneActive> {
public:
    using ListOneActiveValueParameter::ListOneActiveValueParameter;

    // Removes the first item with the active key; the first remaining item
    // becomes active (-1 when none remains).
    bool RemoveCurrentActiveItem();
};

class StringListOneActiveValueParameter
    : public ListOneActiveValueParameter<std::string, Parameter::StringListOneActive> {
public:
    using ListOneActiveValueParameter::ListOneActiveValueParameter;
};

}  // namespace Quorvane::parameter
