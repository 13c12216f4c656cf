#include "model/parameter2ui/MappingUtilities.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "model/parameter2ui/ParameterUICompoent.h"
#include "model/parameter2ui/ParameterUIModel.h"
#include "model/parameter2ui/UIModelAndCompoentFactory.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"

namespace Quorvane::parameter2ui {

namespace {

// Pair, role, values, editor; then, unless walk is false, the group's
// children with the group as their parent.
template <class Utility>
void MapOne(const Utility& utility, std::uint8_t registryGroup, bool walk) {
    if (!utility.parameter) {
        return;
    }
    auto [model, component] = UIModelAndCompoentFactory::Instance().CreateModelAndCompoent(
        utility.parameter->GetType(), utility.parameter);
    if (model) {
        UIModelAndCompoentManager::Instance().RegisterModelAndCompoent(utility.parameter->GetRunTimeGuid(),
                                                                       model, component, registryGroup);
        model->role = *utility.role;
        model->UpdateParameterToUI();
        model->parent_run_time_guid = utility.parent_run_time_guid;
    }
    if (component) {
        component->BuildUI();
        if (*utility.refresh_flag) {
            component->RefreshOutputItem();
        }
    }
    const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(utility.parameter);
    if (!group || !walk) {
        return;
    }
    for (const auto& child : group->GetParameters()) {
        Utility{utility.refresh_flag, child.second, utility.role, group->GetRunTimeGuid()}.MapParameter();
    }
}

}  // namespace

// Output groups are not walked here: their component maps the details on demand.
void RecursionParameterUtility::MapParameter() const {
    MapOne(*this, 0, *role != kRoleOutput);
}

void OutputParamRecursionParameterUtility::MapParameter() const {
    MapOne(*this, 1, true);
}

}  // namespace Quorvane::parameter2ui
