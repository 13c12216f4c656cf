/*
 * Declares the records that describe a publisher: a base with the identity, address and scope, and
 * one derived type each for messages and services. A record is filled by constructor, setters or
 * SetFromDiscovery, and FillDiscovery writes it into a DiscoveryMsg for others to read.
 * FillDiscovery, SetFromDiscovery and Options are virtual, so they work through a Publisher
 * reference, whereas assignment, comparison and the setters follow the static type. There is no
 * locking here, so records shared between threads need it from their owner.
 */
#pragma once

#include "Quorvane/transport/AdvertiseOptions.h"

#include <ostream>
#include <string>

namespace Transport::v1 {

// A forward declaration is enough because the message is only passed by reference here; code that
// builds or reads one includes TransportMsgs.h itself.
class DiscoveryMsg;

// Who publishes a topic or a service, where it is reached and with which options.
class Publisher {
public:
    Publisher();
    Publisher(const std::string& topic, const std::string& addr, const std::string& pUuid, const std::string& nUuid,
              const AdvertiseOptions& opts);
    Publisher(const Publisher& other);
    // Not virtual: assigning through a Publisher reference replaces only the base fields of a
    // derived record.
    Publisher& operator=(const Publisher& other);
    virtual ~Publisher();

    // Overrides return their own options type, so the same call gives the rate on a
    // MessagePublisher and only the common options on a Publisher.
    virtual const AdvertiseOptions& Options() const;
    // Writes the pub record; the rest of the message is the caller's.
    virtual void FillDiscovery(DiscoveryMsg& msg) const;
    // A message without a pub record leaves the record unchanged.
    virtual void SetFromDiscovery(const DiscoveryMsg& msg);

    // Returns a reference into the record, valid while the record lives and changed by a later
    // SetTopic; the getters below return copies.
    const std::string& Topic() const { return topic_; }
    std::string Addr() const { return addr_; }
    std::string PUuid() const { return pUuid_; }
    std::string NUuid() const { return nUuid_; }
    void SetTopic(const std::string& topic) { topic_ = topic; }
    void SetAddr(const std::string& addr) { addr_ = addr; }
    void SetPUuid(const std::string& pUuid) { pUuid_ = pUuid; }
    void SetNUuid(const std::string& nUuid) { nUuid_ = nUuid; }
    void SetOptions(const AdvertiseOptions& opts) { options_ = opts; }

    bool operator==(const Publisher& other) const;
    // Negates the operator== of this class. Derived types declare their own pair, since this one
    // would leave out their extra fields.
    bool operator!=(const Publisher& other) const { return !(*this == other); }

protected:
    // Scope as written on the wire.
    const AdvertiseOptions& BaseOptions() const { return options_; }

private:
    std::string topic_;
    std::string addr_;
    std::string pUuid_;
    std::string nUuid_;
    // FillDiscovery takes the scope it sends from here, also for derived records, and
    // SetFromDiscovery stores the received scope here first.
    AdvertiseOptions options_;
};

// A record for a topic: adds a control address, a message type name and a rate limit to the base
// fields. In a DiscoveryMsg these travel in msg_pub inside pub.
class MessagePublisher : public Publisher {
public:
    MessagePublisher();
    MessagePublisher(const std::string& topic, const std::string& addr, const std::string& ctrl,
                     const std::string& pUuid, const std::string& nUuid, const std::string& msgTypeName,
                     const AdvertiseMessageOptions& opts);
    MessagePublisher(const MessagePublisher& other);
    MessagePublisher& operator=(const MessagePublisher& other);
    ~MessagePublisher() override;

    // The narrower return type lets callers read Throttled() and MsgsPerSec() without a cast.
    const AdvertiseMessageOptions& Options() const override;
    void FillDiscovery(DiscoveryMsg& msg) const override;
    void SetFromDiscovery(const DiscoveryMsg& msg) override;

    std::string Ctrl() const { return ctrl_; }
    const std::string& MsgTypeName() const { return msgTypeName_; }
    void SetCtrl(const std::string& ctrl) { ctrl_ = ctrl; }
    void SetMsgTypeName(const std::string& name) { msgTypeName_ = name; }
    void SetOptions(const AdvertiseMessageOptions& opts) { msgOpts_ = opts; }

    // The rate is not compared.
    bool operator==(const MessagePublisher& other) const;
    bool operator!=(const MessagePublisher& other) const { return !(*this == other); }

private:
    std::string ctrl_;
    std::string msgTypeName_;
    // Holds the rate beside the scope. The constructor hands the same options to the base, which
    // keeps just their AdvertiseOptions part.
    AdvertiseMessageOptions msgOpts_;
};

// A record for a service: adds a socket ID and the request and response type names, which travel
// in srv_pub inside pub. Of its options, only the scope is sent.
class ServicePublisher : public Publisher {
public:
    ServicePublisher();
    ServicePublisher(const std::string& topic, const std::string& addr, const std::string& socketId,
                     const std::string& pUuid, const std::string& nUuid, const std::string& reqTypeName,
                     const std::string& repTypeName, const AdvertiseServiceOptions& opts);
    ServicePublisher(const ServicePublisher& other);
    ServicePublisher& operator=(const ServicePublisher& other);
    ~ServicePublisher() override;

    const AdvertiseServiceOptions& Options() const override;
    void FillDiscovery(DiscoveryMsg& msg) const override;
    void SetFromDiscovery(const DiscoveryMsg& msg) override;

    std::string SocketId() const { return socketId_; }
    std::string ReqTypeName() const { return reqTypeName_; }
    std::string RepTypeName() const { return repTypeName_; }
    void SetSocketId(const std::string& socketId) { socketId_ = socketId; }
    void SetReqTypeName(const std::string& name) { reqTypeName_ = name; }
    void SetRepTypeName(const std::string& name) { repTypeName_ = name; }
    void SetOptions(const AdvertiseServiceOptions& opts) { srvOpts_ = opts; }

    bool operator==(const ServicePublisher& other) const;
    bool operator!=(const ServicePublisher& other) const { return !(*this == other); }

private:
    std::string socketId_;
    std::string reqTypeName_;
    std::string repTypeName_;
    AdvertiseServiceOptions srvOpts_;
};

// Whether a discovery message carries everything SetFromDiscovery of the record type reads.
bool CarriesRecord(const DiscoveryMsg& msg, const MessagePublisher*);
// The pointer is a tag for overload resolution, so a caller without a record can pass a typed null
// pointer.
bool CarriesRecord(const DiscoveryMsg& msg, const ServicePublisher*);

// Takes the derived type, as the output includes fields that Publisher does not have; a plain
// Publisher has no printed form here.
std::ostream& operator<<(std::ostream& out, const MessagePublisher& record);
std::ostream& operator<<(std::ostream& out, const ServicePublisher& record);

}  // namespace Transport::v1
