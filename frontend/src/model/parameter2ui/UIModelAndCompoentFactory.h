#pragma once

// Makes the (model, component) pair that shows a parameter, chosen by its
// value type; a type without a creator gets no UI.

#include "common/utility/Module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace Quorvane::parameter {
class Parameter;
}

namespace Quorvane::parameter2ui {

class ParameterUIModel;
class ParameterUICompoent;

class UIModelAndCompoentFactory : public utility::Module<UIModelAndCompoentFactory> {
public:
    using Pair = std::pair<std::shared_ptr<ParameterUIModel>, std::shared_ptr<ParameterUICompoent>>;
    using Creator = std::function<Pair(std::shared_ptr<parameter::Parameter>)>;

    Pair CreateModelAndCompoent(std::int32_t valueType,
                                const std::shared_ptr<parameter::Parameter>& parameter);

protected:
    void OnStartUp() override;
    void OnShutDown() override { creators_.clear(); }

private:
    friend class utility::Module<UIModelAndCompoentFactory>;
    UIModelAndCompoentFactory() = default;

    std::unordered_map<std::int32_t, Creator> creators_;
};

}  // namespace Quorvane::parameter2ui
