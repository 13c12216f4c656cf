// What reaches the desktop program's logic thread from the transport: each
// input is a sequence of arrivals, [kind byte][length, 2 bytes][bytes], fed
// as status answers, results, JSON and message-pack publications through the
// logic module's arrival handling and the logic steps of the commands they
// reach or create.

#include "command/CommandTestSupport.h"
#include "shell/LogicModule.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace Quorvane;

struct Modules {
    Modules() {
        command::CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
        command::CommandFactory::StartUp();
        command::CommandManager::StartUp();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    static logic::LogicModule module(std::make_shared<logic::LogicSatrtUpDesc>());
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
            module.EnqueuePublication(static_cast<logic::MsgFromSocketType>(kind), std::move(bytes));
        }
    }
    // Enough frames for every arrival and the logic steps it queues.
    for (int frame = 0; frame < 8; ++frame) {
        module.RunOneFrame();
    }
    manager.OnShutDown();
    testing::PublicationLog::Instance().Clear();
    return 0;
}
