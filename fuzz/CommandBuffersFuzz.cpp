// The command buffers that come back from outside: the raw-image reply's
// msgpack stream. A buffer is read whole or refused; what was read must
// write itself again and read back to the same fields.

#include "Quorvane/command/ScanDataCmds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using Quorvane::command::CaptureOriginImageCmdReply;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto buffer = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
    CaptureOriginImageCmdReply reply("3FA67F29-E5D5-45B0-AE78-69DC37854BAA");
    if (!reply.ConvertFromBuffer(buffer)) {
        return 0;
    }
    const auto written = reply.ConvertToBuffer();
    CaptureOriginImageCmdReply again("x");
    if (!written || !again.ConvertFromBuffer(written) || again.bytes != reply.bytes ||
        again.light_points.size() != reply.light_points.size() || again.device_id != reply.device_id) {
        std::abort();
    }
    return 0;
}
