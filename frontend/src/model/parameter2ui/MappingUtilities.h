#pragma once

// The walks that give a tool's parameters their UI pairs: the page walk of
// a tool's build (groups before their children, output groups not walked)
// and the output-group details (every child walked, registry group 1).

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class Parameter;
}

namespace Quorvane::parameter2ui {

struct RecursionParameterUtility {
    bool* refresh_flag = nullptr;
    std::shared_ptr<parameter::Parameter> parameter;
    std::uint8_t* role = nullptr;
    std::string parent_run_time_guid;

    void MapParameter() const;
};

struct OutputParamRecursionParameterUtility {
    bool* refresh_flag = nullptr;
    std::shared_ptr<parameter::Parameter> parameter;
    std::uint8_t* role = nullptr;
    std::string parent_run_time_guid;

    void MapParameter() const;
};

}  // namespace Quorvane::parameter2ui
