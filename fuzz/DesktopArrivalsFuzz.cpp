// What reaches the desktop program's logic thread from the transport: each
// input is a sequence of arrivals, [kind byte][length, 2 bytes][bytes], fed
// as status answers, results, JSON and message-pack publications through the
// logic module's arrival handling and the logic steps of the commands they
// reach or create; then every publication again through both steps of each
// publication class of the command families, against recording models.

#include "command/BatchCommands.h"
#include "command/CommandTestSupport.h"
#include "command/JobCommands.h"
#include "command/PointCloudPublicationCommands.h"
#include "command/RecordingCommandModels.h"
#include "command/ScanPublicationCommands.h"
#include "command/StatusCommands.h"
#include "command/ToolResultCommands.h"
#include "shell/LogicModule.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;

// The logic module started as the program starts it (its own thread, node,
// command factory and manager), in a partition of this process alone.
struct Modules {
    Modules() {
        command::CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
        ui::UISignalsAndSlots::StartUp();
        auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
        desc->partition_id = "desktop-arrivals" + std::to_string(::getpid());
        desc->device_id = desc->partition_id;
        desc->is_master = true;
        logic::LogicModule::StartUp(std::shared_ptr<logic::StartUpDesc>(desc));
    }
    // The logic thread ends before the process's statics go.
    ~Modules() { logic::LogicModule::ShutDown(); }
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;
};

// Runs on the logic thread once every command queued before it has been taken.
class FrameMarker : public command::VekCommand {
public:
    FrameMarker() : VekCommand("FRAME-MARKER", 0, "FrameMarker", "") { SetNeedRunLogic(true); }
    void RunLogic() override { ran = true; }
    std::atomic<bool> ran{false};
};

bool Drained(const logic::LogicModule& module) {
    return module.GetQueuedAnswers() == 0 && module.GetQueuedPublications() == 0 &&
           module.GetQueuedCommands() == 0;
}

// Until the logic thread has handled every arrival and run every command they
// queued. A marker can run in the same frame as a command queued just before
// it, so a second one follows the first.
void WaitForTheLogicThread(logic::LogicModule& module) {
    for (int round = 0; round < 2; ++round) {
        while (!Drained(module)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto marker = std::make_shared<FrameMarker>();
        if (!module.PushCommand(marker)) {
            std::abort();
        }
        while (!marker->ran) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

using Make = std::function<std::shared_ptr<command::VekCommand>()>;

template <class T>
Make Maker() {
    return [] { return std::make_shared<T>(); };
}

// Every class made for publications in the command families.
const std::vector<Make>& PublicationClasses() {
    static const std::vector<Make> classes{
        Maker<command::GetScanProfileCmd>(),
        Maker<command::CaptureOriginCmdRequest>(),
        Maker<command::PlayStateParameterRealTimeCmd>(),
        Maker<command::ToolRealOutputFeatureCmd>(),
        Maker<command::ToolRealOutputParameterCmd>(),
        Maker<command::ToolRealTimePrimitive>(),
        Maker<command::ToolsRealtimeVekResultState>(),
        Maker<command::BatchJsonCmd>(),
        Maker<command::BatchPackCmd>(),
        Maker<command::ScanSystemStatusCmd>(),
        Maker<command::TrackStatisCmd>(),
        Maker<command::SdkServerStatisCmd>(),
        Maker<command::ParameterStatusStaticsCmd>(),
        Maker<command::ScanPointCloudTransmissionCmd>(),
        Maker<command::ScanReGenPointCloundTransmissionCmd>(),
        Maker<command::ScanPointCloudProgressCmd>(),
        Maker<command::PointCloudModelMatchingCmd>(),
        Maker<command::PointCloudModelMatchingResultCmd>(),
        Maker<command::DebugExternalSignalCmd>(),
    };
    return classes;
}

void RunPublicationClasses(command::CommandObjectType::CommandState kind, const std::string& bytes) {
    for (const Make& make : PublicationClasses()) {
        const auto command = make();
        command->AppendStep(kind);
        command->SetReplyText(std::make_shared<std::string>(bytes));
        command->RunLogic();
        if (command->IsNeedUpdateUI()) {
            command->UpdateUI();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    auto& module = logic::LogicModule::Instance();
    auto& manager = command::CommandManager::Instance();
    // Two pending commands the answers can name.
    for (const char* runTimeGuid : {"r1", "r2"}) {
        auto pending = std::make_shared<testing::TestRequestCommand>(
            testing::kProjectGetGuid, runTimeGuid[1] == '1' ? command::CommandObjectType::NET_WRITE
                                                            : command::CommandObjectType::NET_READ);
        pending->SetRunTimeGuid(runTimeGuid);
        pending->AppendStep(command::CommandObjectType::LOGIC_FINISH);
        manager.SendCommand(pending, 9);
    }
    std::vector<std::pair<std::uint8_t, std::string>> publications;
    std::size_t offset = 0;
    while (offset + 3 <= size) {
        const std::uint8_t kind = data[offset] % 4;
        const std::size_t length =
            std::min<std::size_t>(data[offset + 1] | (data[offset + 2] << 8), size - offset - 3);
        std::string bytes(reinterpret_cast<const char*>(data) + offset + 3, length);
        offset += 3 + length;
        if (kind <= logic::kResultRequest) {
            module.EnqueueAnswer(static_cast<logic::MsgFromSocketType>(kind), std::move(bytes));
        } else {
            publications.emplace_back(kind, bytes);
            module.EnqueuePublication(static_cast<logic::MsgFromSocketType>(kind), std::move(bytes));
        }
    }
    WaitForTheLogicThread(module);
    manager.OnShutDown();
    testing::PublicationLog::Instance().Clear();

    testing::CommandFamilyScope scope;
    scope.models.create_unknown = true;
    scope.models.scan_active_device_id = "00000000";
    command::CommandModels::SetCurrentJobLoaded(true);
    for (const auto& [kind, bytes] : publications) {
        RunPublicationClasses(kind == logic::kJsonPublication ? command::CommandObjectType::NET_SUB
                                                              : command::CommandObjectType::NET_SUB_PACK,
                              bytes);
    }
    command::CommandModels::SetCurrentJobLoaded(false);
    return 0;
}
