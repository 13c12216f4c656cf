/*
 * Builds list and group parameters in one call, adding the entries in the order given.
 */
#include "Quorvane/parameter/ParameterAccess.h"

#include <tuple>

namespace Quorvane::parameter::access {

bool AddItem(Int32ListOneActiveValueParameter& list, int key, const char* name) {
    if (!list.AddListValue(key, name, "")) {
        return false;
    }
    // The new item is the last one, so back() reaches it; the early return for a refused key keeps
    // another item's text from being cleared.
    std::get<2>(list.Value().second.back()).clear();
    return true;
}

std::shared_ptr<Int32ListOneActiveValueParameter> MakeList(
    std::initializer_list<std::pair<int, const char*>> items, int activeKey) {
    auto list = Make<Int32ListOneActiveValueParameter>();
    for (const auto& [key, name] : items) {
        AddItem(*list, key, name);
    }
    // The items go in first, so that the key to activate can be found among them.
    list->ActiveListItemByKey(activeKey);
    return list;
}

std::shared_ptr<GroupParameter> MakeGroup(
    std::initializer_list<std::shared_ptr<parameter::Parameter>> children) {
    auto group = Make<GroupParameter>();
    std::uint32_t index = 0;
    for (const auto& child : children) {
        group->AddParameter(child, index++);
    }
    return group;
}

}  // namespace Quorvane::parameter::access
