/*
 * Declares the messages exchanged by the transport and the functions that map four of them to
 * JSON. Each message derives from IMsgInterface, so code can name, copy and serialise it without
 * knowing its class, and NewMessageOfType creates one from its name. Optional members distinguish
 * a part that was not sent from one with default values. The data members are public, and none of
 * the setters or checks one might expect stand between them and the caller.
 */
#pragma once

#include "Quorvane/transport/IMsgInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Json {
// Declared only, since the functions below take it by reference; users of the messages need not
// include the JSON header.
class Value;
}

namespace Transport::v1 {

// A time stamp that can also stand alone as a message, for instance as a member of ClockMsg.
class TimeMsg : public IMsgInterface {
public:
    std::string GetTypeName() const override { return "TimeMsg"; }
    void CopyFrom(const IMsgInterface* other) override;
    bool SerializeToString(std::string& out) const override;
    bool ParseFromString(const std::string& text) override;
    // Empty by design of this class even though SerializeToString yields text; callers that need
    // the JSON have to use that method.
    std::string ToString() const override { return ""; }

    // Signed, and negative values survive a round trip. Neither field is checked for its range on
    // reading.
    std::int64_t sec = 0;
    std::int32_t nsec = 0;
};

// Optional stamp and free key and value pairs that other messages carry along.
class HeaderMsg : public IMsgInterface {
public:
    std::string GetTypeName() const override { return "HeaderMsg"; }
    void CopyFrom(const IMsgInterface* other) override;
    bool SerializeToString(std::string& out) const override;
    bool ParseFromString(const std::string& text) override;
    std::string ToString() const override;

    std::optional<TimeMsg> stamp;
    // Holds each key once and in sorted order, which makes the serialised text independent of the
    // order of insertion.
    std::map<std::string, std::string> key_value;
};

// The parts of a discovery message. They stand outside DiscoveryMsg, which
// names them, because an optional member needs its type complete, default
// member initialisers included, before the enclosing class is.
struct DiscoveryFlag {
    // The two flags are independent members; the converters do not compare them.
    bool relay = false;
    bool no_relay = false;
};
struct DiscoverySub {
    std::string topic;
};
struct DiscoveryMsgPub {
    std::string ctrl;
    std::string msg_type;
    bool throttled = false;
    // Uses the full unsigned 64-bit range, so readers must not pass it through a double or a
    // signed type.
    std::uint64_t msgs_per_sec = 0;
};
struct DiscoverySrvPub {
    std::string socket_id;
    std::string request_type;
    std::string response_type;
};
// Describes one publisher; msg_pub and srv_pub are separate options and nothing here enforces that
// exactly one is set.
struct DiscoveryPub {
    std::string topic;
    std::string address;
    // Stored separately from the process_uuid of the enclosing message; reading does not require
    // the two to agree.
    std::string process_uuid;
    std::string node_uuid;
    std::int32_t scope = 0;
    std::optional<DiscoveryMsgPub> msg_pub;
    std::optional<DiscoverySrvPub> srv_pub;
};

class DiscoveryMsg : public IMsgInterface {
public:
    // The numbers are sent as they are, so renumbering would change what other processes
    // understand. Parsing can also produce a value that has no name here.
    enum class Type : std::uint8_t {
        Uninitialized = 0,
        Advertise = 1,
        Subscribe = 2,
        Unadvertise = 3,
        Heartbeat = 4,
        Bye = 5,
        NewConnection = 6,
        EndConnection = 7,
    };
    using Flag = DiscoveryFlag;
    using Sub = DiscoverySub;
    using MsgPub = DiscoveryMsgPub;
    using SrvPub = DiscoverySrvPub;
    using Pub = DiscoveryPub;

    std::string GetTypeName() const override { return "DiscoveryMsg"; }
    void CopyFrom(const IMsgInterface* other) override;
    bool SerializeToString(std::string& out) const override;
    bool ParseFromString(const std::string& text) override;
    std::string ToString() const override;

    std::optional<HeaderMsg> header;
    // Written even when 0, and read as 0 when the member is missing; the converters do not reject
    // any particular version.
    std::uint32_t version = 0;
    std::string process_uuid;
    Type type = Type::Uninitialized;
    std::optional<Flag> flag;
    std::optional<Sub> sub;
    std::optional<Pub> pub;
};

// Carries plain text with an optional header. Its JSON has no type name, so the receiver must
// already know which class to parse into.
class StringMsg : public IMsgInterface {
public:
    std::string GetTypeName() const override { return "StringMsg"; }
    void CopyFrom(const IMsgInterface* other) override;
    bool SerializeToString(std::string& out) const override;
    bool ParseFromString(const std::string& text) override;
    std::string ToString() const override;

    std::optional<HeaderMsg> header;
    std::string data;
};

// The following messages have no text form: serialising and parsing fail.
class PublishMsg : public IMsgInterface {
public:
    std::string GetTypeName() const override { return "PublishMsg"; }
    void CopyFrom(const IMsgInterface* other) override;
    bool SerializeToString(std::string&) const override { return false; }
    bool ParseFromString(const std::string&) override { return false; }
    std::string ToString() const override { return ""; }

    std::optional<HeaderMsg> header;
    std::string topic;
    std::string msg_type;
    std::string address;
    std::int32_t scope = 0;
};

class PublishersMsg : public IMsgInterface {
public:
    std::string GetTypeName() const override { return "PublishersMsg"; }
    void CopyFrom(const IMsgInterface* other) override;
    bool SerializeToString(std::string&) const override { return false; }
    bool ParseFromString(const std::string&) override { return false; }
    std::string ToString() const override { return ""; }

    std::optional<HeaderMsg> header;
    // Full messages, each able to hold a header of its own.
    std::vector<PublishMsg> publisher;
};

// Owns up to three messages of whatever class. The copy operations are written out because
// unique_ptr members rule out the implicit ones; as no move operations are declared, moving a
// ClockMsg clones too.
class ClockMsg : public IMsgInterface {
public:
    ClockMsg() = default;
    // The members start out null and are then filled by CopyFrom, which inside this constructor is
    // the version of this class.
    ClockMsg(const ClockMsg& other) { CopyFrom(&other); }
    ClockMsg& operator=(const ClockMsg& other) {
        CopyFrom(&other);
        return *this;
    }

    std::string GetTypeName() const override { return "ClockMsg"; }
    void CopyFrom(const IMsgInterface* other) override;
    bool SerializeToString(std::string&) const override { return false; }
    bool ParseFromString(const std::string&) override { return false; }
    std::string ToString() const override { return ""; }

    std::optional<HeaderMsg> header;
    // Null means not set. A message stored here survives copying only if NewMessageOfType knows
    // its type name; the same holds for the next two.
    std::unique_ptr<IMsgInterface> system;
    std::unique_ptr<IMsgInterface> real;
    std::unique_ptr<IMsgInterface> sim;
};

class EmptyMsg : public IMsgInterface {
public:
    std::string GetTypeName() const override { return "EmptyMsg"; }
    // There are no members to transfer, whatever the class of the argument.
    void CopyFrom(const IMsgInterface*) override {}
    bool SerializeToString(std::string&) const override { return false; }
    bool ParseFromString(const std::string&) override { return false; }
    std::string ToString() const override { return ""; }
};

// A new, empty message of any class above, or none for an unknown name.
std::unique_ptr<IMsgInterface> NewMessageOfType(const std::string& typeName);

// The ToJson functions add members to value, so pass a null value or an object. The JsonTo
// functions return false for wrong JSON types and may by then have changed msg.
bool TimeMsgToJson(const TimeMsg& msg, Json::Value& value);
bool JsonToTimeMsg(const Json::Value& value, TimeMsg& msg);
bool HeaderMsgToJson(const HeaderMsg& msg, Json::Value& value);
bool JsonToHeaderMsg(const Json::Value& value, HeaderMsg& msg);
bool DiscoveryMsgToJson(const DiscoveryMsg& msg, Json::Value& value);
bool JsonToDisoverMsg(const Json::Value& value, DiscoveryMsg& msg);
bool StringMsgToJson(const StringMsg& msg, Json::Value& value);
bool JsonToStringMsg(const Json::Value& value, StringMsg& msg);

}  // namespace Transport::v1
