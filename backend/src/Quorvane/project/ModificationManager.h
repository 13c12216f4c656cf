#pragma once

#include "common/utility/Module.h"

#include <cstdint>
#include <set>
#include <utility>

namespace Quorvane::project {

// Which tool kinds changed their stored data between the version that wrote
// the project and this one; a changed kind keeps its built-in settings when
// a project is read. Used on the core actor's thread only. While started,
// the tools ask it through tools::ToolJobAccess.
class ModificationManager : public utility::Module<ModificationManager> {
public:
    bool GetToolModifiedState(std::uint8_t classify, std::uint8_t type) const;
    void SetToolModified(std::uint8_t classify, std::uint8_t type);

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    std::set<std::pair<std::uint8_t, std::uint8_t>> modified_tools_;
};

}  // namespace Quorvane::project
