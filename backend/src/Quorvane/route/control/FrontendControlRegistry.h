#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {
class IStateControl;
namespace command {
class Command;
}

namespace route {

// What a control of a desktop request is built from: the layout alone (it
// then takes the command through InitCmd), the command alone, or both.
enum class ControlBuild { Layout, Command, CommandAndLayout };

struct FrontendControlChoice {
    std::string control_class;
    ControlBuild build;
};

using FrontendControlMaker = std::function<std::shared_ptr<IStateControl>(
    const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>& command)>;

// Which control serves which desktop request, by the command's "group" and,
// for some groups, its GUID; and the makers of the control classes, which
// each control registers under its class name when it is built into the
// backend. Registration happens before run time; lookups run in the hub.
class FrontendControlRegistry {
public:
    static std::optional<FrontendControlChoice> Select(std::int32_t group, const std::string& guid);
    // False when the class is not one the dispatch knows, or already has a maker.
    static bool Register(const std::string& controlClass, FrontendControlMaker maker);
    static void Unregister(const std::string& controlClass);
    static FrontendControlMaker Find(const std::string& controlClass);
    // Every control class the dispatch routes a request to, once each.
    static std::vector<std::string> RoutedClasses();
};

using AssistControlMaker = std::function<std::shared_ptr<IStateControl>(const std::string& deviceId)>;

// Which assist control carries out which command a main sensor forwarded, by
// the command's GUID, and the makers of those control classes.
class AssistControlRegistry {
public:
    static std::optional<std::string> Select(const std::string& guid);
    static bool Register(const std::string& controlClass, AssistControlMaker maker);
    static void Unregister(const std::string& controlClass);
    static AssistControlMaker Find(const std::string& controlClass);
    // Every control class a forwarded command is routed to, once each.
    static std::vector<std::string> RoutedClasses();
};

}  // namespace route
}  // namespace Quorvane
