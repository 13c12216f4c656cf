#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include "Quorvane/parameter/HString.h"

#include <json/value.h>

#include <algorithm>

namespace Quorvane::parameter {
namespace {

Json::Value KeyToJson(int key) {
    return Json::Int(key);
}
Json::Value KeyToJson(const std::string& key) {
    return key;
}

void KeyFromJson(const Json::Value& json, int& key) {
    key = json.asInt();
}
void KeyFromJson(const Json::Value& json, std::string& key) {
    if (!json.isString()) {
        Json::throwLogicError("a string list key must be a string");
    }
    key = json.asString();
}

}  // namespace

template <class Key, Parameter::ParameterValueType Code>
ListOneActiveValueParameter<Key, Code>::ListOneActiveValueParameter(const std::string& runTimeGuid)
    : Base(runTimeGuid, Code, {NoActiveKey(), {}}) {}

template <class Key, Parameter::ParameterValueType Code>
Key ListOneActiveValueParameter<Key, Code>::NoActiveKey() {
    if constexpr (std::is_same_v<Key, int>) {
        return -1;
    } else {
        return Key();
    }
}

template <class Key, Parameter::ParameterValueType Code>
bool ListOneActiveValueParameter<Key, Code>::AddListValue(const Key& key, const std::string& name,
                                                          const std::string& description) {
    if (IsIndexExisted(key)) {
        return false;
    }
    this->Value().second.emplace_back(key, name, name, description);
    return true;
}

template <class Key, Parameter::ParameterValueType Code>
bool ListOneActiveValueParameter<Key, Code>::ActiveListItemByKey(const Key& key) {
    if (!IsIndexExisted(key)) {
        return false;
    }
    this->Value().first = key;
    return true;
}

template <class Key, Parameter::ParameterValueType Code>
std::pair<bool, Key> ListOneActiveValueParameter<Key, Code>::GetActiveItemKey() const {
    if (this->Value().second.empty()) {
        return {false, NoActiveKey()};
    }
    return {true, this->Value().first};
}

template <class Key, Parameter::ParameterValueType Code>
void ListOneActiveValueParameter<Key, Code>::RemoveAllItems() {
    this->Value().second.clear();
    this->Value().first = NoActiveKey();
}

template <class Key, Parameter::ParameterValueType Code>
bool ListOneActiveValueParameter<Key, Code>::IsIndexExisted(const Key& key) const {
    const auto& items = this->Value().second;
    return std::any_of(items.begin(), items.end(),
                       [&](const Item& item) { return std::get<0>(item) == key; });
}

template <class Key, Parameter::ParameterValueType Code>
bool ListOneActiveValueParameter<Key, Code>::ConvertToJsonValue(Json::Value& value) const {
    Parameter::ConvertToJsonValue(value);
    const auto& [active, items] = this->Value();
    if (items.empty()) {
        return true;
    }
    value["active_index"] = KeyToJson(active);
    Json::Value& list = value["list"];
    for (const auto& [key, name, identifier, description] : items) {
        Json::Value item;
        item["index"] = KeyToJson(key);
        item["name"] = name;
        item["show_name_identify"] = identifier;
        item["show_name"] = localization::HString(identifier).GetValue();
        item["description"] = description;
        list.append(item);
    }
    return true;
}

template <class Key, Parameter::ParameterValueType Code>
bool ListOneActiveValueParameter<Key, Code>::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    if (value["active_index"].isNull()) {
        return true;
    }
    auto& [active, items] = this->Value();
    KeyFromJson(value["active_index"], active);
    items.clear();
    read_show_names_.clear();
    const Json::Value& list = value["list"];
    if (list.isArray()) {
        items.reserve(list.size());
    }
    for (const Json::Value& element : list) {
        Item item;
        KeyFromJson(element["index"], std::get<0>(item));
        const Json::Value& shown = element["show_name"];
        if (shown.isString()) {
            read_show_names_[static_cast<ShowNameKey>(std::get<0>(item))] = shown.asString();
        }
        std::get<1>(item) = element["name"].asString();
        std::get<2>(item) = element["show_name_identify"].asString();
        std::get<3>(item) = element["description"].asString();
        items.push_back(std::move(item));
    }
    return true;
}

template <class Key, Parameter::ParameterValueType Code>
void ListOneActiveValueParameter<Key, Code>::CopyTo(const std::shared_ptr<Parameter>& target) const {
    if (auto typed = this->template BeginCopyTo<ListOneActiveValueParameter>(target)) {
        typed->Value() = this->Value();
        typed->read_show_names_ = read_show_names_;
    }
}

template class ListOneActiveValueParameter<int, Parameter::Int32ListOneActive>;
template class ListOneActiveValueParameter<std::string, Parameter::StringListOneActive>;

bool Int32ListOneActiveValueParameter::RemoveCurrentActiveItem() {
    // Named references, not a structured binding: C++17 lambdas cannot capture one.
    int& active = Value().first;
    auto& items = Value().second;
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const Item& item) { return std::get<0>(item) == active; });
    if (found == items.end()) {
        return false;
    }
    items.erase(found);
    active = items.empty() ? NoActiveKey() : std::get<0>(items.front());
    return true;
}

}  // namespace Quorvane::parameter
