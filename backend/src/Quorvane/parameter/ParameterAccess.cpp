#include "Quorvane/parameter/ParameterAccess.h"

namespace Quorvane::parameter::access {

std::shared_ptr<Int32ListOneActiveValueParameter> MakeList(
    std::initializer_list<std::pair<int, const char*>> items, int activeKey) {
    auto list = Make<Int32ListOneActiveValueParameter>();
    for (const auto& [key, name] : items) {
        list->AddListValue(key, name, "");
    }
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
