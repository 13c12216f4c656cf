#pragma once

#include <string>

namespace Quorvane::logic {

struct MsgPackStringPair {
    bool valid = false;
    std::string first;
    std::string second;
};

// The first two objects of a message-pack publication, the command GUID and a
// run-time GUID, each a string or a binary. Valid when both are non-empty.
// Never throws: a message that does not start with two such objects, or
// whose objects pass the unpacking limits, gives valid false.
MsgPackStringPair UnpackMsgPackStringPair(const std::string& message);

}  // namespace Quorvane::logic
