// The command readers: JSON that reaches the command factory from the
// desktop program, from other sensors and from the master. The first byte
// picks a registered class whose GUID replaces the request's, so every
// reader sees every input; the rest is the JSON text. A request becomes a
// command only when read whole, a refusal says why, and a command that was
// read must write itself again.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

// Lives until the process ends, like the backend's own modules.
const std::vector<std::string>& Guids() {
    static const std::vector<std::string>* const guids = [] {
        APPSettingManager::StartUp();
        {
            auto& settings = utility::Module<APPSettingManager>::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = "A1";
        }
        utility::Module<CommandFactory>::StartUp();
        CmdUtility::RegisterAllCmd();
        return std::make_unique<std::vector<std::string>>(
                   utility::Module<CommandFactory>::Instance().GetRegisteredGuids())
            .release();
    }();
    return *guids;
}

void ReadAndWriteBack(const CommandFactory& factory, const Json::Value& request) {
    const CommandReading reading = factory.ReadCommandFromJson(request);
    if (!reading.command) {
        if (reading.refusal == ECommandRefusal::None || reading.reason.empty()) {
            std::abort();  // a refusal always says why
        }
        return;
    }
    Json::Value written;
    // The pipeline counters are written only once a run took them.
    if (!reading.command->ConvertToJsonValue(written) &&
        !std::dynamic_pointer_cast<TrackStatisCmd>(reading.command)) {
        std::abort();
    }
    factory.CreateCommandFromJson(written);
    if (auto answer = std::dynamic_pointer_cast<MasterSettingNotifyCmd>(reading.command)) {
        answer->MasterTimeStamp();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Guids();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::vector<std::string>& guids = Guids();
    const auto& factory = utility::Module<CommandFactory>::Instance();
    // The handshake reads differently on a main sensor and on an assist.
    HandShakeIdentity identity;
    identity.main_sensor = (data[0] & 0x80u) != 0;
    identity.device_id = "A1";
    HandShakeIdentity::Set(identity);

    Json::Value request;
    if (!utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), request)) {
        return 0;
    }
    ReadAndWriteBack(factory, request);
    if (request.isObject() && !guids.empty()) {
        request["guid"] = guids[(data[0] & 0x7Fu) % guids.size()];
        ReadAndWriteBack(factory, request);
    }
    return 0;
}
