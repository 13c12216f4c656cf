// Bytes as a sensor head's remote-call connection reads them: frames of a
// 20-byte header and a MessagePack body, one after another. Each header is
// judged as the server judges it (a bad magic or an oversized length ends
// the connection, a zero length is a keep-alive) and each body is routed to
// the head's logic and camera procedures (a camera without hardware), whose
// arguments decode with their bounds. The procedure is picked by the
// function id when it names one, else by the id modulo the table, so
// mutations reach every argument list. The same bytes are then read as a
// reply body, as the client decodes it.

#include "Quorvane/accelerator/CameraRpcHandle.h"
#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcArgs.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/camera/NonCameraSDK.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;

// Procedures that would write, reboot or wait are refused like a foreign
// peer's calls; their decoding is still reached through the others' types.
const std::vector<std::string>& Refused() {
    static const std::vector<std::string> names{"UploadFile", "RemovePath", "Reboot",
                                                "ModifyAcceleratorJoined", "TryHandShake"};
    return names;
}

struct Head {
    Head() {
        rpc::RpcServerOptions options;
        options.bind_address = "127.0.0.1";
        options.port = 0;
        server = std::make_shared<rpc::RpcServer>(options);
        logic = std::make_shared<LogicRpcHandle>(true, "/nonexistent-quorvane-fuzz-data");
        logic->SetHeartbeatSink([] {});
        logic->RegisterRpcServerHandle(server);
        camera = std::make_shared<CameraRpcHandle>(std::make_shared<NonCameraSDK>());
        camera->RegisterRpcServerHandle(server);
        server->SetCallFilter([](const std::string&, const std::string& name) {
            for (const auto& refused : Refused()) {
                if (name == refused) {
                    return false;
                }
            }
            return true;
        });
        for (const char* name :
             {"ModifyAcceleratorJoined", "DownloadDataDir", "Ping", "UploadFile", "RemovePath",
              "AcceleratorHeartbeat", "TryHandShake", "Reboot", "SensorWorkMode"}) {
            ids.push_back(rpc::FunctionId(name));
        }
        for (const auto& name : CameraRpcHandle::ProcedureNames()) {
            ids.push_back(rpc::FunctionId(name));
        }
    }
    std::shared_ptr<rpc::RpcServer> server;
    std::shared_ptr<LogicRpcHandle> logic;
    std::shared_ptr<CameraRpcHandle> camera;
    std::vector<std::uint32_t> ids;
};

Head& TheHead() {
    static Head head;
    return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Head& head = TheHead();
    std::size_t offset = 0;
    while (size - offset >= rpc::kHeaderSize) {
        const rpc::FrameHeader header = rpc::DecodeHeader(data + offset);
        offset += rpc::kHeaderSize;
        const rpc::HeaderVerdict verdict = rpc::CheckCallHeader(header);
        if (verdict == rpc::HeaderVerdict::BadMagic || verdict == rpc::HeaderVerdict::BadLength) {
            break;
        }
        if (verdict == rpc::HeaderVerdict::KeepAlive) {
            continue;
        }
        if (header.body_length > size - offset) {
            break;  // the connection would wait for the rest
        }
        const std::string body(reinterpret_cast<const char*>(data + offset), header.body_length);
        offset += header.body_length;
        std::uint32_t id = header.function_id;
        bool known = false;
        for (std::uint32_t candidate : head.ids) {
            known = known || candidate == id;
        }
        if (!known) {
            id = head.ids[id % head.ids.size()];
        }
        const auto reply = head.server->Route(rpc::ConnectionRef(), "127.0.0.2", id, body);
        if (reply) {
            rpc::DecodeReply(*reply);  // every reply the server makes is a reply array
        }
    }
    try {
        rpc::DecodeReply(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const rpc::ArgsMismatch&) {
    }
    return 0;
}
