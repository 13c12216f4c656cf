/*
 * Turns transport messages into JSON text and back, and copies them between objects.
 * SerializeToString fills a JSON tree through the matching ToJson function and prints it;
 * ParseFromString parses the text and hands the tree to the matching JsonTo function, which runs
 * under ReadGuarded. Nested records use the same pairs, so a header is read and written alike in
 * each message that carries one. Copying checks the class first, and ClockMsg also needs
 * NewMessageOfType to clone the messages it owns.
 */
#include "Quorvane/transport/TransportMsgs.h"

#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Transport::v1 {

using Quorvane::utility::JsonToStdString;
using Quorvane::utility::StdStringToJson;

namespace {

// Members arrive from other processes: a member of the wrong JSON type makes
// the library throw, which ends the read with false instead of leaving the parser.
template <class Reader>
bool ReadGuarded(Reader reader) {
    // Guards nest: a bad stamp inside a header is caught by the innermost reader, whose false then
    // travels outward through ReadMember. Exceptions other than the JSON library's pass through.
    try {
        return reader();
    } catch (const Json::Exception&) {
        return false;
    }
}

// Null is accepted like an object without members: the library then yields null for each key,
// which converts to 0, false or "". Arrays, numbers and strings have no members to look up and are
// refused.
bool IsObjectOrNull(const Json::Value& value) { return value.isObject() || value.isNull(); }

// Reads an optional object member into a fresh record; false when it is not an object.
template <class Record, class Reader>
bool ReadMember(const Json::Value& parent, const char* key, std::optional<Record>& out, Reader read) {
    // An absent key counts as success and leaves out as it was, so a record from an earlier parse
    // stays.
    if (!parent.isMember(key)) {
        return true;
    }
    const Json::Value& member = parent[key];
    if (!IsObjectOrNull(member)) {
        return false;
    }
    // A member that is present but null still creates the record, with its default values. If read
    // then fails, the partly filled record remains in out.
    out.emplace();
    return read(member, *out);
}

// Shared path of the SerializeToString methods; out is assigned only after the writer has
// succeeded.
template <class Message, class Writer>
bool WriteText(const Message& msg, Writer writer, std::string& out) {
    Json::Value root;
    if (!writer(msg, root)) {
        return false;
    }
    out = JsonToStdString(root);
    return true;
}

template <class Message, class Reader>
bool ReadText(const std::string& text, Reader reader, Message& msg) {
    // The tree is passed on only when parsing worked, so reader is not called for malformed text.
    const auto [ok, root] = StdStringToJson(text);
    if (!ok) {
        return false;
    }
    return reader(*root, msg);
}

// Gives null both for a null pointer and for a message of another class, so callers need a single
// test before copying.
template <class Message>
const Message* SameClass(const IMsgInterface* other) {
    return dynamic_cast<const Message*>(other);
}

// Makes a separate object of the source's dynamic type, known only by its type name. The result is
// null for a null source and also for a type name that NewMessageOfType does not know.
std::unique_ptr<IMsgInterface> CloneMessage(const std::unique_ptr<IMsgInterface>& source) {
    if (!source) {
        return nullptr;
    }
    std::unique_ptr<IMsgInterface> copy = NewMessageOfType(source->GetTypeName());
    if (copy) {
        copy->CopyFrom(source.get());
    }
    return copy;
}

}  // namespace

bool TimeMsgToJson(const TimeMsg& msg, Json::Value& value) {
    value["sec"] = Json::Int64(msg.sec);
    value["nsec"] = Json::Int(msg.nsec);
    // Written for the receiver's information; JsonToTimeMsg does not check it.
    value["type_name"] = msg.GetTypeName();
    return true;
}

bool JsonToTimeMsg(const Json::Value& value, TimeMsg& msg) {
    return ReadGuarded([&] {
        if (!IsObjectOrNull(value)) {
            return false;
        }
        // A missing member reads as 0, so "{}" and "null" both reset the time to zero.
        msg.sec = value["sec"].asInt64();
        msg.nsec = value["nsec"].asInt();
        return true;
    });
}

// With neither a stamp nor entries, value is left untouched; a fresh one stays null and prints as
// "null", which JsonToHeaderMsg accepts again.
bool HeaderMsgToJson(const HeaderMsg& msg, Json::Value& value) {
    if (msg.stamp) {
        Json::Value stamp;
        if (!TimeMsgToJson(*msg.stamp, stamp)) {
            return false;
        }
        value["stamp"] = stamp;
    }
    // The map becomes an array of objects with "key" and "value" members, in key order because the
    // map is sorted.
    if (!msg.key_value.empty()) {
        Json::Value entries(Json::arrayValue);
        for (const auto& [key, text] : msg.key_value) {
            Json::Value entry;
            entry["key"] = key;
            entry["value"] = text;
            entries.append(entry);
        }
        value["key_value"] = entries;
    }
    return true;
}

// Adds to msg instead of replacing it: entries already in key_value stay unless the text names the
// same key.
bool JsonToHeaderMsg(const Json::Value& value, HeaderMsg& msg) {
    return ReadGuarded([&] {
        if (!IsObjectOrNull(value)) {
            return false;
        }
        if (!ReadMember(value, "stamp", msg.stamp, JsonToTimeMsg)) {
            return false;
        }
        if (value.isMember("key_value")) {
            const Json::Value& entries = value["key_value"];
            // A null list is taken as empty; the loop below then runs zero times.
            if (!entries.isArray() && !entries.isNull()) {
                return false;
            }
            for (const Json::Value& entry : entries) {
                if (!IsObjectOrNull(entry)) {
                    return false;
                }
                // Assignment by key lets the later of two equal keys win: "k" with "1" and then
                // "2" ends as "2". Entries stored before a malformed one remain when the read
                // returns false.
                msg.key_value[entry["key"].asString()] = entry["value"].asString();
            }
        }
        return true;
    });
}

// The version, the process id, the type name and the type are written even at their defaults; the
// optional parts appear only when set, so a reader can tell an absent part from a default one.
bool DiscoveryMsgToJson(const DiscoveryMsg& msg, Json::Value& value) {
    if (msg.header) {
        Json::Value header;
        if (!HeaderMsgToJson(*msg.header, header)) {
            return false;
        }
        value["header"] = header;
    }
    value["version"] = Json::UInt(msg.version);
    value["process_uuid"] = msg.process_uuid;
    value["type_name"] = msg.GetTypeName();
    // The type travels as its number, for example 1 for Advertise, so the enum values are part of
    // the exchanged form.
    value["type"] = Json::Int(static_cast<std::uint8_t>(msg.type));
    if (msg.flag) {
        value["flag"]["relay"] = msg.flag->relay;
        value["flag"]["no_relay"] = msg.flag->no_relay;
    }
    if (msg.sub) {
        value["sub"]["topic"] = msg.sub->topic;
    }
    if (msg.pub) {
        // A reference into the tree, so the assignments below fill the member in place without a
        // copy.
        Json::Value& pub = value["pub"];
        pub["topic"] = msg.pub->topic;
        pub["address"] = msg.pub->address;
        pub["process_uuid"] = msg.pub->process_uuid;
        pub["node_uuid"] = msg.pub->node_uuid;
        pub["scope"] = Json::Int(msg.pub->scope);
        if (msg.pub->msg_pub) {
            Json::Value& msgPub = pub["msg_pub"];
            msgPub["ctrl"] = msg.pub->msg_pub->ctrl;
            msgPub["msg_type"] = msg.pub->msg_pub->msg_type;
            msgPub["throttled"] = msg.pub->msg_pub->throttled;
            // The 64-bit type keeps the whole unsigned range; 18446744073709551615 is written in
            // full.
            msgPub["msgs_per_sec"] = Json::UInt64(msg.pub->msg_pub->msgs_per_sec);
        }
        if (msg.pub->srv_pub) {
            Json::Value& srvPub = pub["srv_pub"];
            srvPub["socket_id"] = msg.pub->srv_pub->socket_id;
            srvPub["request_type"] = msg.pub->srv_pub->request_type;
            srvPub["response_type"] = msg.pub->srv_pub->response_type;
        }
    }
    return true;
}

// Fills msg directly and stops at the first failure, so a false return can leave the members read
// so far changed. The plain members are overwritten even when absent from value, while absent
// optional parts keep their earlier content.
bool JsonToDisoverMsg(const Json::Value& value, DiscoveryMsg& msg) {
    using Msg = DiscoveryMsg;
    return ReadGuarded([&] {
        if (!IsObjectOrNull(value)) {
            return false;
        }
        if (!ReadMember(value, "header", msg.header, JsonToHeaderMsg)) {
            return false;
        }
        // Throws for a negative number or for text, which ReadGuarded turns into false.
        msg.version = value["version"].asUInt();
        msg.process_uuid = value["process_uuid"].asString();
        // Only the low 8 bits are kept: 257 becomes 1, Advertise. A number without an enumerator,
        // such as 9, is stored as it is, so code that switches on the type has to expect it.
        msg.type = static_cast<Msg::Type>(static_cast<std::uint8_t>(value["type"].asInt()));
        // The small readers below return true throughout; a member of the wrong type leaves them
        // by exception, caught by the guard around the whole read.
        const auto readFlag = [](const Json::Value& in, Msg::Flag& out) {
            out.relay = in["relay"].asBool();
            out.no_relay = in["no_relay"].asBool();
            return true;
        };
        const auto readSub = [](const Json::Value& in, Msg::Sub& out) {
            out.topic = in["topic"].asString();
            return true;
        };
        const auto readMsgPub = [](const Json::Value& in, Msg::MsgPub& out) {
            out.ctrl = in["ctrl"].asString();
            out.msg_type = in["msg_type"].asString();
            out.throttled = in["throttled"].asBool();
            out.msgs_per_sec = in["msgs_per_sec"].asUInt64();
            return true;
        };
        const auto readSrvPub = [](const Json::Value& in, Msg::SrvPub& out) {
            out.socket_id = in["socket_id"].asString();
            out.request_type = in["request_type"].asString();
            out.response_type = in["response_type"].asString();
            return true;
        };
        const auto readPub = [&](const Json::Value& in, Msg::Pub& out) {
            out.topic = in["topic"].asString();
            out.address = in["address"].asString();
            out.process_uuid = in["process_uuid"].asString();
            out.node_uuid = in["node_uuid"].asString();
            out.scope = in["scope"].asInt();
            // A publisher may carry either part, both or neither; srv_pub is not looked at once
            // msg_pub has failed.
            return ReadMember(in, "msg_pub", out.msg_pub, readMsgPub) &&
                   ReadMember(in, "srv_pub", out.srv_pub, readSrvPub);
        };
        return ReadMember(value, "flag", msg.flag, readFlag) && ReadMember(value, "sub", msg.sub, readSub) &&
               ReadMember(value, "pub", msg.pub, readPub);
    });
}

bool StringMsgToJson(const StringMsg& msg, Json::Value& value) {
    if (msg.header) {
        Json::Value header;
        if (!HeaderMsgToJson(*msg.header, header)) {
            return false;
        }
        value["header"] = header;
    }
    // Empty data is left out, so a message without header and data stays null and prints as
    // "null".
    if (!msg.data.empty()) {
        value["data"] = msg.data;
    }
    return true;
}

bool JsonToStringMsg(const Json::Value& value, StringMsg& msg) {
    return ReadGuarded([&] {
        if (!IsObjectOrNull(value)) {
            return false;
        }
        if (!ReadMember(value, "header", msg.header, JsonToHeaderMsg)) {
            return false;
        }
        // Unlike the plain members of a discovery message, absent data keeps the old text, which
        // matters when one message object is parsed into repeatedly.
        if (value.isMember("data")) {
            msg.data = value["data"].asString();
        }
        return true;
    });
}

void TimeMsg::CopyFrom(const IMsgInterface* other) {
    if (const auto* source = SameClass<TimeMsg>(other)) {
        sec = source->sec;
        nsec = source->nsec;
    }
}

bool TimeMsg::SerializeToString(std::string& out) const { return WriteText(*this, TimeMsgToJson, out); }

bool TimeMsg::ParseFromString(const std::string& text) {
    // Parsed into a copy so that a failure leaves the message unchanged.
    TimeMsg parsed = *this;
    // "{"sec":"x"}" fails here after a good parse of 12, and sec is still 12.
    if (!ReadText(text, JsonToTimeMsg, parsed)) {
        return false;
    }
    *this = parsed;
    return true;
}

void HeaderMsg::CopyFrom(const IMsgInterface* other) {
    if (const auto* source = SameClass<HeaderMsg>(other)) {
        *this = *source;
    }
}

bool HeaderMsg::SerializeToString(std::string& out) const { return WriteText(*this, HeaderMsgToJson, out); }

// Reads straight into this message, without the intermediate copy that TimeMsg uses; a failed
// parse can therefore leave it partly updated.
bool HeaderMsg::ParseFromString(const std::string& text) { return ReadText(text, JsonToHeaderMsg, *this); }

std::string HeaderMsg::ToString() const {
    std::string text;
    // The empty string stands for a failed conversion; a header without content gives "null"
    // instead.
    return SerializeToString(text) ? text : "";
}

void DiscoveryMsg::CopyFrom(const IMsgInterface* other) {
    if (const auto* source = SameClass<DiscoveryMsg>(other)) {
        *this = *source;
    }
}

bool DiscoveryMsg::SerializeToString(std::string& out) const {
    return WriteText(*this, DiscoveryMsgToJson, out);
}

// Use a fresh message when no earlier optional part may survive, since the reader leaves those
// that the text does not mention.
bool DiscoveryMsg::ParseFromString(const std::string& text) { return ReadText(text, JsonToDisoverMsg, *this); }

std::string DiscoveryMsg::ToString() const {
    std::string text;
    return SerializeToString(text) ? text : "";
}

void StringMsg::CopyFrom(const IMsgInterface* other) {
    if (const auto* source = SameClass<StringMsg>(other)) {
        *this = *source;
    }
}

bool StringMsg::SerializeToString(std::string& out) const {
    Json::Value root;
    if (!StringMsgToJson(*this, root)) {
        return false;
    }
    out = JsonToStdString(root);
    // Adds a test that the printed text is not empty; "null" for an empty message passes it.
    return !out.empty();
}

bool StringMsg::ParseFromString(const std::string& text) { return ReadText(text, JsonToStringMsg, *this); }

std::string StringMsg::ToString() const {
    std::string text;
    return SerializeToString(text) ? text : "";
}

void PublishMsg::CopyFrom(const IMsgInterface* other) {
    if (const auto* source = SameClass<PublishMsg>(other)) {
        *this = *source;
    }
}

void PublishersMsg::CopyFrom(const IMsgInterface* other) {
    // The list is copied element by element, so later changes to one message do not show in the
    // other.
    if (const auto* source = SameClass<PublishersMsg>(other)) {
        *this = *source;
    }
}

void ClockMsg::CopyFrom(const IMsgInterface* other) {
    const auto* source = SameClass<ClockMsg>(other);
    // A message of another class or a null pointer leaves this clock unchanged, and copying onto
    // itself makes no new objects.
    if (source == nullptr || source == this) {
        return;
    }
    header = source->header;
    // The members are owned through unique_ptr and cannot be shared, so each is cloned; one that
    // is null in the source becomes null here as well.
    system = CloneMessage(source->system);
    real = CloneMessage(source->real);
    sim = CloneMessage(source->sim);
}

// The names must equal the GetTypeName results exactly, case included. A class left out here would
// be lost from a copied ClockMsg, because CloneMessage would get null for it.
std::unique_ptr<IMsgInterface> NewMessageOfType(const std::string& typeName) {
    if (typeName == "TimeMsg") return std::make_unique<TimeMsg>();
    if (typeName == "HeaderMsg") return std::make_unique<HeaderMsg>();
    if (typeName == "DiscoveryMsg") return std::make_unique<DiscoveryMsg>();
    if (typeName == "StringMsg") return std::make_unique<StringMsg>();
    if (typeName == "PublishMsg") return std::make_unique<PublishMsg>();
    if (typeName == "PublishersMsg") return std::make_unique<PublishersMsg>();
    if (typeName == "ClockMsg") return std::make_unique<ClockMsg>();
    if (typeName == "EmptyMsg") return std::make_unique<EmptyMsg>();
    return nullptr;
}

}  // namespace Transport::v1
