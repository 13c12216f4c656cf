// A sensor head's reply to "GetSensorSystemInfo", as the accelerator's
// collector reads it: the bytes as a reply body and as a bare record. A
// record that decodes must pack and decode again to the same figures. Bad
// bytes are reported only as the readers say (a mismatch for a reply body,
// msgpack's decoding error for a bare record): any other exception leaves
// the target and is a finding.

#include "Quorvane/accelerator/RpcArgs.h"
#include "Quorvane/system/SensorSystemInfoPack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace Quorvane;

bool SameRecord(const SensorSystemInfo& a, const SensorSystemInfo& b) {
    return a.cpuUsage == b.cpuUsage && a.memoryUtilization == b.memoryUtilization && a.upTime == b.upTime &&
           a.storageUsed == b.storageUsed && a.storageTotal == b.storageTotal &&
           a.dataOutPerSecond == b.dataOutPerSecond && a.dataOutAverage == b.dataOutAverage &&
           a.dataOutMax == b.dataOutMax && a.dataOutTotal == b.dataOutTotal &&
           a.errorsOutTotal == b.errorsOutTotal && a.dropsOutTotal == b.dropsOutTotal &&
           a.dataInPerSecond == b.dataInPerSecond && a.dataInAverage == b.dataInAverage &&
           a.dataInMax == b.dataInMax && a.dataInTotal == b.dataInTotal &&
           a.errorsInTotal == b.errorsInTotal && a.dropsInTotal == b.dropsInTotal;
}

void CheckRecord(const msgpack::object& object) {
    SensorSystemInfo info;
    try {
        rpc::ArgConverter<SensorSystemInfo>::Convert(object, info);
    } catch (const rpc::ArgsMismatch&) {
        return;
    }
    // Our own packing must read back: a mismatch here is a finding, not bad
    // input.
    SensorSystemInfo read;
    try {
        const rpc::DecodedReply reply = rpc::DecodeReply(rpc::PackSuccess(info));
        if (!reply.value) {
            std::abort();
        }
        rpc::ArgConverter<SensorSystemInfo>::Convert(*reply.value, read);
    } catch (const rpc::ArgsMismatch&) {
        std::abort();
    }
    if (!SameRecord(info, read)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    try {
        const rpc::DecodedReply reply = rpc::DecodeReply(body);
        if (reply.code == 0 && reply.value) {
            CheckRecord(*reply.value);
        }
    } catch (const rpc::ArgsMismatch&) {
    }
    try {
        const msgpack::object_handle handle = rpc::UnpackBounded(body.data(), body.size());
        CheckRecord(handle.get());
    } catch (const msgpack::unpack_error&) {
    }
    return 0;
}
