#include "Quorvane/route/states/RunTimeControls.h"

#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/route/sdk/ProtocolPlayStateControl.h"
#include "Quorvane/route/sdk/ProtocolPnetSetNameControl.h"
#include "Quorvane/route/sdk/ProtocolSwitchJobControl.h"
#include "Quorvane/route/states/ProtocolSupportState.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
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

// The requests of the output protocols' workers carry the GUIDs the SDK's
// requests and the wire use, and each reaches the control that carries it out.
TEST(RunTimeControlsRegistration, EveryProtocolRequestReachesItsControlUnderTheSdkGuid) {
    const RegisteredControls registered;
    using Made = std::shared_ptr<IStateControlForProtocol>;
    struct Case {
        std::shared_ptr<IProtocolControlInfo> request;
        const std::string& sdk_id;
        const char* wire_id;
        std::function<bool(const Made&)> is_its_control;
    };
    const Case cases[] = {
        {std::make_shared<ProtocolPlayStateControlInfo>(), CommonSDKControlID::play_state_control_,
         "8D28F952-B56D-41D1-8940-EAFB8973E2A4",
         [](const Made& made) { return std::dynamic_pointer_cast<ProtocolPlayStateControl>(made) != nullptr; }},
        {std::make_shared<ProtocolSwitchJobControlInfo>(), CommonSDKControlID::switch_job_control_,
         "C3B80598-D401-43CD-8623-E94D8FD324DF",
         [](const Made& made) { return std::dynamic_pointer_cast<ProtocolSwitchJobControl>(made) != nullptr; }},
        {std::make_shared<ProtocolPnetSetNameControlInfo>(), CommonSDKControlID::pnet_set_name_control_,
         "5D37B788-2E48-4B82-906F-1CD34384F8DA",
         [](const Made& made) { return std::dynamic_pointer_cast<ProtocolPnetSetNameControl>(made) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire_id);
        EXPECT_EQ(c.request->control_id, c.sdk_id);
        EXPECT_EQ(c.request->control_id, c.wire_id);
        const ProtocolControlRegistry::Maker maker = ProtocolControlRegistry::Find(c.request->control_id);
        ASSERT_TRUE(maker);
        EXPECT_TRUE(c.is_its_control(maker(SensorLayoutInfoType{})));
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
