#pragma once

#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/transport/Node.h"

#include <memory>

namespace Quorvane {

// The logic module's transport endpoint: the node and its publishers. A
// publisher not advertised on this sensor's role stays invalid.
struct LogicModule::TransportEndpoint {
    std::shared_ptr<Transport::v1::Node> node;
    Transport::v1::Node::Publisher frontend_json;
    Transport::v1::Node::Publisher frontend_pack;
    Transport::v1::Node::Publisher frame;
    Transport::v1::Node::Publisher backend_json;
    Transport::v1::Node::Publisher heartbeat;
};

}  // namespace Quorvane
