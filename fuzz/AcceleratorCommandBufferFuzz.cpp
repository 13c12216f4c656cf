// A reply as the accelerator manager's command channel reads it: the command
// factory rebuilds a command from the bytes (a reply's payload one level
// deep). Decoding errors are the expected outcome of malformed bytes; a
// command that comes back must pack again without fault.

#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/service/CommandFactory.h"

#include <msgpack.hpp>

#include <cstddef>
#include <cstdint>

namespace {

Accelerator::CommandFactory& Factory() {
    static const bool started = [] {
        Accelerator::utility::Module<Accelerator::CommandFactory>::StartUp();
        return true;
    }();
    (void)started;
    return Accelerator::utility::Module<Accelerator::CommandFactory>::Instance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto command = Factory().CreateCommandFromBuffer(reinterpret_cast<const char*>(data), size);
        if (command) {
            if (command->Pack()->empty()) {
                __builtin_trap();
            }
            if (auto reply = std::dynamic_pointer_cast<Accelerator::RepCommand>(command)) {
                if (auto nested = std::dynamic_pointer_cast<Accelerator::RepCommand>(reply->payload)) {
                    if (nested->payload) {
                        __builtin_trap();  // decoded deeper than one level
                    }
                }
            }
        }
    } catch (const msgpack::unpack_error&) {
    } catch (const msgpack::type_error&) {
    }
    return 0;
}
