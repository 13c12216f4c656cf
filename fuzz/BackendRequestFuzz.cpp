// What the backend answers at once: a desktop request to the command service,
// a heartbeat to the heartbeat service or on its topic, and a statistics
// message on the sensor-to-sensor channel. The command service must answer
// every request with a JSON object carrying "err_code".

#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/transport/MessageInfo.h"
#include "common/utility/JsonText.h"

#include <caf/actor_system.hpp>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Quorvane;

// The modules the responders reach; the hub has no route manager, so a
// routed request goes nowhere.
class Backend {
public:
    Backend() {
        utility::Module<ActorManagerModule>::StartUp(system_, config_);
        utility::Module<LogicModule>::StartUp();
        utility::Module<command::CommandFactory>::StartUp();
        command::CmdUtility::RegisterAllCmd();
        utility::Module<MultiSensorStatisticsSyncModule>::StartUp(SensorLayoutInfoType{});
    }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    LogicModule& Logic() { return utility::Module<LogicModule>::Instance(); }

private:
    ActorSystemConfig config_;
    caf::actor_system system_{config_};
};

// Lives until the process ends and is never torn down: the actor system
// cannot end once CAF's own static state is gone, as it is by the time
// static objects are destroyed.
Backend& TheBackend() {
    static Backend* const backend = std::make_unique<Backend>().release();
    return *backend;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheBackend();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LogicModule& logic = TheBackend().Logic();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string reply;
    logic.FrontendResponseFunc(text, reply);
    Json::Value answer;
    if (!utility::ParseJsonText(reply, answer) || !answer.isObject() || !answer["err_code"].isInt()) {
        std::abort();
    }
    reply.clear();
    logic.BackendHeartbeatResponseFunc(text, reply);
    if (reply.empty()) {
        std::abort();
    }
    logic.BackendSubsrciptHeartbeatCallback(text.data(), static_cast<std::uint32_t>(size),
                                            Transport::v1::MessageInfo());
    logic.BackendStatisticsMsgCallback(text.data(), static_cast<std::uint32_t>(size));

    Json::Value request;
    if (utility::ParseJsonText(text, request)) {
        utility::Module<command::CommandFactory>::Instance().CreateCommandFromJson(request);
    }
    return 0;
}
