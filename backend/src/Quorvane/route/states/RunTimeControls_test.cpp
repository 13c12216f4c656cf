#include "Quorvane/route/states/RunTimeControls.h"

#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/states/ProtocolSupportState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Quorvane::route {
namespace {

// The controls the request tables route to that this backend does not build
// yet: a request for one gets an error reply naming it. The README lists the
// same; an entry goes when its control is registered.
const std::set<std::string> kDesktopControlsNotBuilt = {};
const std::set<std::string> kAssistControlsNotBuilt = {};
const std::set<std::string> kProtocolControlsNotBuilt = {};

struct RoutingTable {
    const char* name;
    std::function<std::vector<std::string>()> routed;
    std::function<bool(const std::string&)> has_maker;
    const std::set<std::string>* not_built;
};

class RegisteredControls {
public:
    RegisteredControls() { RegisterRunTimeControls(); }
    ~RegisteredControls() { UnregisterRunTimeControls(); }
};

std::vector<RoutingTable> Tables() {
    return {
        {"desktop", &FrontendControlRegistry::RoutedClasses,
         [](const std::string& name) { return static_cast<bool>(FrontendControlRegistry::Find(name)); },
         &kDesktopControlsNotBuilt},
        {"assist", &AssistControlRegistry::RoutedClasses,
         [](const std::string& name) { return static_cast<bool>(AssistControlRegistry::Find(name)); },
         &kAssistControlsNotBuilt},
        {"output-protocol", &ProtocolControlRegistry::RoutedGuids,
         [](const std::string& guid) { return static_cast<bool>(ProtocolControlRegistry::Find(guid)); },
         &kProtocolControlsNotBuilt},
    };
}

// A routed control that was never registered would otherwise show only at
// run time, as an error reply to the request that needs it.
TEST(RunTimeControlsRegistration, EveryRoutedControlHasAMakerOrStandsOnTheNotBuiltList) {
    const RegisteredControls registered;
    for (const RoutingTable& table : Tables()) {
        SCOPED_TRACE(table.name);
        const std::vector<std::string> routed = table.routed();
        ASSERT_FALSE(routed.empty());
        for (const std::string& control : routed) {
            const bool listed = table.not_built->count(control) != 0;
            const bool made = table.has_maker(control);
            EXPECT_TRUE(made || listed) << control << " is routed but has no maker and is not listed as not built";
            EXPECT_FALSE(made && listed) << control << " has a maker: take it off the not-built list";
        }
        for (const std::string& control : *table.not_built) {
            EXPECT_NE(std::find(routed.begin(), routed.end(), control), routed.end())
                << control << " is listed as not built but no request is routed to it";
        }
    }
}

TEST(RunTimeControlsRegistration, UnregisteringLeavesNoMakerBehind) {
    { const RegisteredControls registered; }
    for (const RoutingTable& table : Tables()) {
        SCOPED_TRACE(table.name);
        for (const std::string& control : table.routed()) {
            EXPECT_FALSE(table.has_maker(control)) << control;
        }
    }
}

}  // namespace
}  // namespace Quorvane::route
