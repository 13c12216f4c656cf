#pragma once

#include "Quorvane/Tools/framework/Tool.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::tools {

// The one place where tools come into being, holding the catalogue of tool
// kinds by type GUID. The classes of the kinds live in the tool folders
// above this one, which hand their constructors in (AddToolKind) before the
// factory starts; a catalogue kind without one is left out with a log line.
// The registry is written only at start-up and shut-down.
class ToolFactory : public utility::Module<ToolFactory> {
public:
    using Creator = std::function<std::shared_ptr<Tool>()>;
    struct CatalogueEntry {
        std::uint32_t order = 0;
        Tool::ToolType type = 0;
        Tool::EToolClassify classify = Tool::ClassifyScript;
        Creator creator;
    };
    using Registry = std::unordered_map<std::string, CatalogueEntry>;
    // Builds a tool of one kind from its type GUID and a run-time GUID.
    using KindConstructor =
        std::function<std::shared_ptr<Tool>(const std::string& typeGuid, const std::string& runTimeGuid)>;

    // Process-wide, kept across start-ups; a later call for the same type
    // replaces the earlier one.
    static void AddToolKindConstructor(Tool::ToolType type, KindConstructor constructor);
    template <class T>
    static void AddToolKind() {
        AddToolKindConstructor(T::kToolType, [](const std::string& typeGuid, const std::string& runTimeGuid) {
            return std::make_shared<T>(typeGuid, runTimeGuid);
        });
    }

    // Exact, case-sensitive key; empty for an unknown GUID.
    std::shared_ptr<Tool> CreateToolFromGuid(const std::string& typeGuid) const;
    // The group does not take part in the choice.
    std::shared_ptr<Tool> CreateToolFromType(Tool::ToolType type, Tool::EToolClassify classify) const;
    // Refused (empty, with a log line) unless the low 8 bits of the object's
    // integer "type" are a catalogue code, its "guid" is that kind's type GUID and its
    // "run_time_guid" is a well-formed GUID; the new tool then reads the
    // object.
    std::shared_ptr<Tool> CreateToolFromJson(const Json::Value& value) const;

    const Registry& GetRegistry() const { return registry_; }

protected:
    void OnStartUp() override;
    void OnShutDown() override { registry_.clear(); }

private:
    const CatalogueEntry* FindByType(Tool::ToolType type, std::string* typeGuid) const;

    Registry registry_;
};

}  // namespace Quorvane::tools
