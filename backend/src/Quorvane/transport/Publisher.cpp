/*
 * Moves publisher records into and out of discovery messages, and copies, compares and prints
 * them. The derived records build on the base versions: their FillDiscovery lets Publisher create
 * and fill msg.pub before adding a sub-record, and their SetFromDiscovery checks the whole message
 * with CarriesRecord before changing a field. A derived record holds options twice, as options_ in
 * the base and as the typed member its Options() returns, so a scope read from a message is
 * written to both.
 */
#include "Quorvane/transport/Publisher.h"

#include "Quorvane/transport/TransportMsgs.h"

namespace Transport::v1 {

Publisher::Publisher() = default;

Publisher::Publisher(const std::string& topic, const std::string& addr, const std::string& pUuid,
                     const std::string& nUuid, const AdvertiseOptions& opts)
    : topic_(topic), addr_(addr), pUuid_(pUuid), nUuid_(nUuid), options_(opts) {}

// The members are default-constructed first and then filled by the assignment operator, so a new
// field has to be added there to be copied at all.
Publisher::Publisher(const Publisher& other) { *this = other; }

Publisher& Publisher::operator=(const Publisher& other) {
    topic_ = other.topic_;
    addr_ = other.addr_;
    pUuid_ = other.pUuid_;
    nUuid_ = other.nUuid_;
    // Options() is virtual, so copying from a MessagePublisher or ServicePublisher takes the
    // AdvertiseOptions part of its typed options.
    options_ = other.Options();
    return *this;
}

Publisher::~Publisher() = default;

const AdvertiseOptions& Publisher::Options() const { return options_; }

void Publisher::FillDiscovery(DiscoveryMsg& msg) const {
    // Calling emplace() on a pub that already exists would discard its sub-records, so it runs
    // only when pub is missing.
    if (!msg.pub) {
        msg.pub.emplace();
    }
    msg.pub->topic = topic_;
    msg.pub->address = addr_;
    msg.pub->process_uuid = pUuid_;
    msg.pub->node_uuid = nUuid_;
    // The scope passes through ScopeFromWire on the way out as well, so a number outside the known
    // range is sent as All: 7 would be written as 2.
    msg.pub->scope = static_cast<std::int32_t>(ScopeFromWire(static_cast<std::int32_t>(options_.Scope())));
}

void Publisher::SetFromDiscovery(const DiscoveryMsg& msg) {
    if (!msg.pub) {
        return;
    }
    topic_ = msg.pub->topic;
    addr_ = msg.pub->address;
    pUuid_ = msg.pub->process_uuid;
    nUuid_ = msg.pub->node_uuid;
    options_.SetScope(ScopeFromWire(msg.pub->scope));
}

// The virtual Options() yields the typed options of a derived record, but they are compared as
// AdvertiseOptions, so the scope counts and a message rate does not. The operator itself is not
// virtual: through Publisher references, fields such as ctrl_ or socketId_ are not compared.
bool Publisher::operator==(const Publisher& other) const {
    return topic_ == other.topic_ && addr_ == other.addr_ && pUuid_ == other.pUuid_ && nUuid_ == other.nUuid_ &&
           Options() == other.Options();
}

MessagePublisher::MessagePublisher() = default;

MessagePublisher::MessagePublisher(const std::string& topic, const std::string& addr, const std::string& ctrl,
                                   const std::string& pUuid, const std::string& nUuid,
                                   const std::string& msgTypeName, const AdvertiseMessageOptions& opts)
    : Publisher(topic, addr, pUuid, nUuid, opts), ctrl_(ctrl), msgTypeName_(msgTypeName), msgOpts_(opts) {}

// Publisher() leaves the base empty for a moment; the assignment then copies the base fields
// together with the message fields.
MessagePublisher::MessagePublisher(const MessagePublisher& other) : Publisher() { *this = other; }

MessagePublisher& MessagePublisher::operator=(const MessagePublisher& other) {
    Publisher::operator=(other);
    ctrl_ = other.ctrl_;
    msgTypeName_ = other.msgTypeName_;
    msgOpts_ = other.Options();
    return *this;
}

MessagePublisher::~MessagePublisher() = default;

const AdvertiseMessageOptions& MessagePublisher::Options() const { return msgOpts_; }

void MessagePublisher::FillDiscovery(DiscoveryMsg& msg) const {
    // Has to come first, because it guarantees that msg.pub exists and the code below dereferences
    // it without a check.
    Publisher::FillDiscovery(msg);
    if (!msg.pub->msg_pub) {
        msg.pub->msg_pub.emplace();
    }
    msg.pub->msg_pub->ctrl = ctrl_;
    msg.pub->msg_pub->msg_type = msgTypeName_;
    // The flag travels beside the rate because the receiver uses the rate only when the flag is
    // set.
    msg.pub->msg_pub->throttled = msgOpts_.Throttled();
    msg.pub->msg_pub->msgs_per_sec = msgOpts_.MsgsPerSec();
}

void MessagePublisher::SetFromDiscovery(const DiscoveryMsg& msg) {
    // The base version needs only pub. Without this check, a message with pub but no msg_pub would
    // overwrite the topic and addresses and then reach an empty msg_pub, so a record is updated
    // completely or not at all.
    if (!CarriesRecord(msg, this)) {
        return;
    }
    Publisher::SetFromDiscovery(msg);
    ctrl_ = msg.pub->msg_pub->ctrl;
    msgTypeName_ = msg.pub->msg_pub->msg_type;
    // Depends on the base call above, which has already turned the wire number into a scope: a 7
    // on the wire arrives here as All.
    msgOpts_.SetScope(BaseOptions().Scope());
    // Without the flag the sent rate is ignored: throttled = false with a rate of 10 gives
    // kNoRateLimit, while throttled = true gives 10.
    msgOpts_.SetMsgsPerSec(msg.pub->msg_pub->throttled ? msg.pub->msg_pub->msgs_per_sec : kNoRateLimit);
}

bool MessagePublisher::operator==(const MessagePublisher& other) const {
    return Publisher::operator==(other) && ctrl_ == other.ctrl_ && msgTypeName_ == other.msgTypeName_;
}

ServicePublisher::ServicePublisher() = default;

ServicePublisher::ServicePublisher(const std::string& topic, const std::string& addr, const std::string& socketId,
                                   const std::string& pUuid, const std::string& nUuid,
                                   const std::string& reqTypeName, const std::string& repTypeName,
                                   const AdvertiseServiceOptions& opts)
    : Publisher(topic, addr, pUuid, nUuid, opts),
      socketId_(socketId),
      reqTypeName_(reqTypeName),
      repTypeName_(repTypeName),
      srvOpts_(opts) {}

ServicePublisher::ServicePublisher(const ServicePublisher& other) : Publisher() { *this = other; }

ServicePublisher& ServicePublisher::operator=(const ServicePublisher& other) {
    Publisher::operator=(other);
    socketId_ = other.socketId_;
    reqTypeName_ = other.reqTypeName_;
    repTypeName_ = other.repTypeName_;
    srvOpts_ = other.Options();
    return *this;
}

ServicePublisher::~ServicePublisher() = default;

const AdvertiseServiceOptions& ServicePublisher::Options() const { return srvOpts_; }

void ServicePublisher::FillDiscovery(DiscoveryMsg& msg) const {
    Publisher::FillDiscovery(msg);
    if (!msg.pub->srv_pub) {
        msg.pub->srv_pub.emplace();
    }
    msg.pub->srv_pub->socket_id = socketId_;
    msg.pub->srv_pub->request_type = reqTypeName_;
    msg.pub->srv_pub->response_type = repTypeName_;
}

void ServicePublisher::SetFromDiscovery(const DiscoveryMsg& msg) {
    // Tests for srv_pub, so a message that describes a message publisher leaves a service record
    // as it was.
    if (!CarriesRecord(msg, this)) {
        return;
    }
    Publisher::SetFromDiscovery(msg);
    // Copies the scope just decoded by the base into the typed options, which are what Options()
    // returns and equality compares.
    srvOpts_.SetScope(BaseOptions().Scope());
    socketId_ = msg.pub->srv_pub->socket_id;
    reqTypeName_ = msg.pub->srv_pub->request_type;
    repTypeName_ = msg.pub->srv_pub->response_type;
}

bool ServicePublisher::operator==(const ServicePublisher& other) const {
    return Publisher::operator==(other) && socketId_ == other.socketId_ && reqTypeName_ == other.reqTypeName_ &&
           repTypeName_ == other.repTypeName_;
}

// The unnamed pointer only selects the overload by record type and is never read. Testing pub
// first keeps the second test from dereferencing an empty optional.
bool CarriesRecord(const DiscoveryMsg& msg, const MessagePublisher*) {
    return msg.pub.has_value() && msg.pub->msg_pub.has_value();
}

bool CarriesRecord(const DiscoveryMsg& msg, const ServicePublisher*) {
    return msg.pub.has_value() && msg.pub->srv_pub.has_value();
}

namespace {

// Prints through the public getters the fields both record types share; the scope is left to the
// callers, which print it after their own fields.
void PrintCommon(std::ostream& out, const Publisher& record) {
    out << "Publisher:" << std::endl
        << "\tTopic: [" << record.Topic() << "]" << std::endl
        << "\tAddress: " << record.Addr() << std::endl
        << "\tProcess UUID: " << record.PUuid() << std::endl
        << "\tNode UUID: " << record.NUuid() << std::endl;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const MessagePublisher& record) {
    PrintCommon(out, record);
    out << "\tControl address: " << record.Ctrl() << std::endl
        << "\tMessage type: " << record.MsgTypeName() << std::endl
        << "Advertise options:\n"
        << "\tScope: " << ScopeName(record.Options().Scope()) << std::endl;
    // The rate line appears only for a throttled record, so the number that stands for no limit is
    // never printed as a rate.
    if (record.Options().Throttled()) {
        out << "\tThrottled? Yes" << std::endl << "\tRate: " << record.Options().MsgsPerSec() << " msgs/sec" << std::endl;
    } else {
        out << "\tThrottled? No" << std::endl;
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const ServicePublisher& record) {
    PrintCommon(out, record);
    out << "\tSocket ID: " << record.SocketId() << std::endl
        << "\tRequest type: " << record.ReqTypeName() << std::endl
        << "\tResponse type: " << record.RepTypeName() << std::endl
        << "Advertise options:\n"
        << "\tScope: " << ScopeName(record.Options().Scope()) << std::endl;
    return out;
}

}  // namespace Transport::v1
