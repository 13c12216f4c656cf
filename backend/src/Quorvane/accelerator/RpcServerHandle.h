#pragma once

#include <memory>

namespace Quorvane {

namespace rpc {
class RpcServer;
}

// A set of remote procedures a sensor head serves; it registers its names
// on the server before the server runs.
class RpcServerHandle {
public:
    virtual ~RpcServerHandle() = default;
    virtual void RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer> server) = 0;
};

}  // namespace Quorvane
