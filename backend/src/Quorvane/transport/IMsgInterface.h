#pragma once

#include <string>

namespace Transport::v1 {

// The type name that stands for any message type.
inline const std::string kGenericMessageType = "Transport.Message";

// A message that the transport can carry.
class IMsgInterface {
public:
    virtual ~IMsgInterface() = default;
    virtual std::string GetTypeName() const = 0;
    // Copies the members of a message of the same class; anything else is ignored.
    virtual void CopyFrom(const IMsgInterface* other) = 0;
    virtual bool SerializeToString(std::string& out) const = 0;
    virtual bool ParseFromString(const std::string& text) = 0;
    virtual std::string DebugString() const { return ""; }
    virtual std::string ToString() const = 0;
};

}  // namespace Transport::v1
