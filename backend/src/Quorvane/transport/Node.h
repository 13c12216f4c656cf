#pragma once

#include "Quorvane/transport/AdvertiseOptions.h"
#include "Quorvane/transport/IMsgInterface.h"
#include "Quorvane/transport/MessageInfo.h"
#include "Quorvane/transport/NodeOptions.h"
#include "Quorvane/transport/Publisher.h"
#include "Quorvane/transport/RepHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace Transport::v1 {

class NodeShared;
class NodePrivate;

// Advertises, publishes and subscribes topics and offers and calls services.
// All nodes of a process share one NodeShared.
class Node {
public:
    using RawCallback = std::function<void(const char* data, std::uint32_t size, const MessageInfo& info)>;
    using TypedCallback = std::function<void(const IMsgInterface& msg, const MessageInfo& info)>;
    using TextReplyCallback = std::function<void(const std::string& reply, bool result)>;

    class PublisherPrivate;

    // Publishes on one advertised topic; the topic is withdrawn when the last copy goes.
    class Publisher {
    public:
        Publisher();
        explicit Publisher(const MessagePublisher& publisher);
        // A publisher of a node bound to its own shared instance.
        Publisher(const MessagePublisher& publisher, const std::shared_ptr<NodeShared>& shared);
        virtual ~Publisher();

        bool Valid() const;
        operator bool() const { return Valid(); }
        operator bool() { return Valid(); }
        bool HasConnections() const;
        bool Publish(const IMsgInterface& msg);
        bool PublishRaw(const std::string& data, const std::string& msgType);
        // The same without a copy of the bytes: the peers are sent the text
        // where it lies, which the publisher keeps alive until it has gone.
        bool PublishRaw(const std::shared_ptr<const std::string>& data, const std::string& msgType);
        bool ThrottledUpdateReady() const;
        bool UpdateThrottling();

    private:
        // The checks, the local subscribers, then sendRemote for the peers.
        bool DeliverRaw(const std::string& data, const std::string& msgType,
                        const std::function<bool(NodeShared&, const std::string&)>& sendRemote);

        std::shared_ptr<PublisherPrivate> dataPtr;
    };

    explicit Node(const NodeOptions& options = NodeOptions());
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Publisher Advertise(const std::string& topic, const std::string& msgTypeName = kGenericMessageType,
                        const AdvertiseMessageOptions& options = AdvertiseMessageOptions());
    std::vector<std::string> AdvertisedTopics() const;

    bool SubscribeRaw(const std::string& topic, const RawCallback& callback,
                      const std::string& msgType = kGenericMessageType,
                      const SubscribeOptions& options = SubscribeOptions());
    // Typed subscription: the callback receives the parsed message of any type.
    bool Subscribe(const std::string& topic, const TypedCallback& callback,
                   const SubscribeOptions& options = SubscribeOptions());
    bool SubscribeHelper(const std::string& fullyQualifiedTopic);
    std::vector<std::string> SubscribedTopics() const;
    bool Unsubscribe(const std::string& topic);

    // Service form; requests and replies are texts.
    template <class Req, class Rep>
    bool Advertise(const std::string& service, std::function<bool(const Req&, Rep&)> callback,
                   const AdvertiseServiceOptions& options = AdvertiseServiceOptions()) {
        static_assert(std::is_same_v<Req, std::string> && std::is_same_v<Rep, std::string>,
                      "services carry text requests and replies");
        auto handler = std::make_shared<RepHandler<std::string, std::string>>();
        handler->SetCallback(callback);
        return AdvertiseService(service, handler, options);
    }

    // The same, with a callback that is also told who sent each request.
    bool AdvertiseWithRequester(const std::string& service,
                                const RepHandler<std::string, std::string>::RequesterCallback& callback,
                                const AdvertiseServiceOptions& options = AdvertiseServiceOptions()) {
        auto handler = std::make_shared<RepHandler<std::string, std::string>>();
        handler->SetCallback(callback);
        return AdvertiseService(service, handler, options);
    }

    // The reply callback runs once: with the reply and the responder's result,
    // or with result false when no reply arrives within the request time-out.
    template <class Req, class Rep>
    bool Request(const std::string& service, const Req& request,
                 const std::function<void(const Rep& reply, bool result)>& callback) {
        static_assert(std::is_same_v<Req, std::string> && std::is_same_v<Rep, std::string>,
                      "services carry text requests and replies");
        return RequestText(service, request, callback);
    }

    template <class C, class Req, class Rep>
    bool Request(const std::string& service, const Req& request, void (C::*callback)(const Rep& reply, bool result),
                 C* object) {
        std::function<void(const Rep&, bool)> wrapped = [object, callback](const Rep& reply, bool result) {
            (object->*callback)(reply, result);
        };
        return Request<Req, Rep>(service, request, wrapped);
    }

    bool UnadvertiseSrv(const std::string& service);
    std::vector<std::string> AdvertisedServices() const;

    void TopicList(std::vector<std::string>& topics) const;
    void ServiceList(std::vector<std::string>& services) const;
    bool TopicInfo(const std::string& topic, std::vector<MessagePublisher>& publishers) const;
    bool ServiceInfo(const std::string& service, std::vector<ServicePublisher>& publishers) const;

    const NodeOptions& Options() const;
    NodeShared* Shared() const;
    const std::string& NodeUuid() const;
    const std::unordered_set<std::string>& TopicsSubscribed() const;
    const std::unordered_set<std::string>& SrvsAdvertised() const;

private:
    bool AdvertiseService(const std::string& service, const std::shared_ptr<IRepHandler>& handler,
                          const AdvertiseServiceOptions& options);
    bool RequestText(const std::string& service, const std::string& request, const TextReplyCallback& callback);
    // Remapped and fully qualified; an invalid name is reported as "<kind> [name] is not valid.".
    bool QualifiedName(const std::string& name, const char* kind, std::string& remapped,
                       std::string& fullyQualified) const;

    std::unique_ptr<NodePrivate> dataPtr;
};

// High-water marks of the shared node's topic sockets.
int RcvHwm();
int SndHwm();

// Blocks until SIGINT or SIGTERM arrives.
void WaitForShutdown();
// Only async-signal-safe work: sets the flag and writes one byte to a pipe.
void signal_handler(int signal);

}  // namespace Transport::v1
