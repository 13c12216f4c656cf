#pragma once

// The parameter binding's registry: the tool panel's containers under fixed
// GUIDs, the (model, component) pairs of the parameters on show by run-time
// GUID, and each tool's companion parameters. Containers are plain pointers
// the registry never deletes. GUI thread only.

#include "common/utility/Module.h"

#include <QHash>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane::parameter2ui {

class ParameterUIModel;
class ParameterUICompoent;

// The run-time GUID of the tool whose parameter UI is shown.
std::string& ActiveToolRuntimeGuid();

// Parameter roles of the binding.
enum ParameterRole : std::uint8_t {
    kRoleInput = 0,
    kRoleReference = 1,
    kRoleScript = 2,
    kRoleOutput = 3,
    kRoleOutputDetail = 4,
};

struct RealOutputPair {
    bool found = false;
    std::shared_ptr<ParameterUIModel> model;
    std::shared_ptr<ParameterUICompoent> component;
};

class UIModelAndCompoentManager : public utility::Module<UIModelAndCompoentManager> {
public:
    using Pair = std::pair<std::shared_ptr<ParameterUIModel>, std::shared_ptr<ParameterUICompoent>>;

    bool HasContainer(const std::string& guid, std::uint8_t group) const;
    bool RegisterContainer(const std::string& guid, void* object, std::uint8_t group);
    // Also stores the output groups' row numbers.
    bool RegisterContainerValue(const std::string& guid, const QVariant& value, std::uint8_t group);
    void* GetContainer(const std::string& guid, void* fallback, std::uint8_t group) const;
    // The raw variant (invalid when absent).
    QVariant GetContainerValue(const std::string& guid, std::uint8_t group) const;
    // Group 3 empties every group.
    void ClearContainers(std::uint8_t group);
    static std::string GetContainerGuid(std::uint32_t index);

    bool RegisterModelAndCompoent(const std::string& runTimeGuid, std::shared_ptr<ParameterUIModel> model,
                                  std::shared_ptr<ParameterUICompoent> component, std::uint8_t group);
    RealOutputPair UpdateRealOutputParameters(const std::string& runTimeGuid, std::uint8_t group) const;
    // Group 2 empties every group.
    void RemoveCategory(std::uint8_t group);
    std::size_t PairCount(std::uint8_t group) const;
    // The registered run-time GUIDs of a group in the order they came.
    std::vector<std::string> PairOrder(std::uint8_t group) const;

    bool AddCompanionParameter(const std::string& toolRunTimeGuid, const std::string& parameterRunTimeGuid);
    void ClearCompanionParameters();
    std::unordered_map<std::string, std::vector<std::string>> GetCompanionParameters() const {
        return companion_parameters_;
    }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<UIModelAndCompoentManager>;
    UIModelAndCompoentManager() = default;

    struct PairGroup {
        std::unordered_map<std::string, Pair> pairs;
        std::vector<std::string> order;
    };

    std::unordered_map<std::uint8_t, QHash<QString, QVariant>> containers_;
    std::unordered_map<std::uint8_t, PairGroup> model_and_compoents_;
    std::unordered_map<std::string, std::vector<std::string>> companion_parameters_;
};

// Container GUID of a table index, object of that index in group 0.
template <class T>
T* ContainerAt(std::uint32_t index) {
    auto& registry = UIModelAndCompoentManager::Instance();
    return static_cast<T*>(
        registry.GetContainer(UIModelAndCompoentManager::GetContainerGuid(index), nullptr, 0));
}

}  // namespace Quorvane::parameter2ui
