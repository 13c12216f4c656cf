#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::outpro {

// One numeric output of the current job that a protocol can send.
struct MeasureOutput {
    std::uint64_t id = 0;  // the output parameter's "id"
    std::shared_ptr<const parameter::DoubleValueParameter> value;
    std::string name;  // "<tool>/<output>", display names
};

// Every active numeric output of the current job: tools by their index in
// the job, each tool's outputs by output index.
std::vector<MeasureOutput> CurrentMeasureOutputs();

// The localised text of a key.
std::string LocalText(const char* key);

// The group of that type, made with the localised name of nameKey and no
// entries when the groups lack it; an existing group keeps its name.
template <class Type, class Entries>
std::pair<std::string, Entries>& FindOrAddGroup(std::map<Type, std::pair<std::string, Entries>>& groups,
                                                Type type, const char* nameKey) {
    auto found = groups.find(type);
    if (found == groups.end()) {
        found = groups.emplace(type, std::make_pair(LocalText(nameKey), Entries())).first;
    }
    return found->second;
}

}  // namespace Quorvane::outpro
