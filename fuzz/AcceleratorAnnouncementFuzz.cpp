// A datagram on the accelerator manager's discovery port, as the listener's
// handler thread takes it: the text up to the first NUL read as an
// announcement and kept under its host name. A datagram longer than an
// announcement may be never adds an entry.

#include "accelerator/logic/ABroadcastHandler.h"

#include <Poco/AutoPtr.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Poco::AutoPtr<Quorvane::ALogic::ABroadcastHandler> handler =
        Poco::makeAuto<Quorvane::ALogic::ABroadcastHandler>();
    const std::size_t before = handler->ReadOut().size();
    handler->ProcessAnnouncement(reinterpret_cast<const char*>(data), size);
    const std::size_t after = handler->ReadOut().size();
    if (after > before + 1 || (size > Quorvane::ALogic::kMaxAnnouncementBytes && after > before)) {
        __builtin_trap();
    }
    return 0;
}
