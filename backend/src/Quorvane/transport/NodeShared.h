#pragma once

#include "Quorvane/transport/HandlerStorage.h"
#include "Quorvane/transport/IMsgInterface.h"
#include "Quorvane/transport/MessageInfo.h"
#include "Quorvane/transport/Publisher.h"
#include "Quorvane/transport/RepHandler.h"
#include "Quorvane/transport/ReqHandler.h"
#include "Quorvane/transport/SubscriptionHandler.h"
#include "Quorvane/transport/TopicStorage.h"
#include "Quorvane/transport/Uuid.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Transport::v1 {

template <class T>
class Discovery;
class NodeSharedPrivate;

// The one per process: owns the ZeroMQ sockets, the handler stores, the two
// discovery instances and the reception, publish and access-control threads.
class NodeShared {
public:
    // One topic's local handlers, shared with the stores (not copied).
    struct HandlerInfo {
        std::shared_ptr<const HandlerStorage<ISubscriptionHandler>::HandlerList> typed;
        std::shared_ptr<const HandlerStorage<RawSubscriptionHandler>::HandlerList> raw;
        bool has_typed = false;
        bool has_raw = false;
        bool has_remote = false;
    };

    // Local subscription handlers, typed and raw.
    class HandlerWrapper {
    public:
        bool HasSubscriber(const std::string& topic) const;
        bool HasSubscriber(const std::string& topic, const std::string& type) const;
        std::vector<std::string> NodeUuids(const std::string& topic, const std::string& type) const;
        bool RemoveHandlersForNode(const std::string& topic, const std::string& nUuid);

        HandlerStorage<ISubscriptionHandler> typed_store;
        HandlerStorage<RawSubscriptionHandler> raw_store;
    };

    // One typed publication waiting for local delivery on the publish thread.
    struct PublishMsgDetails {
        std::vector<std::shared_ptr<ISubscriptionHandler>> typed_subscribers;
        std::vector<std::shared_ptr<RawSubscriptionHandler>> raw_subscribers;
        // Shared with the remote half of the publication, not copied.
        std::shared_ptr<const std::string> payload;
        std::shared_ptr<IMsgInterface> message_copy;
        MessageInfo message_info;
    };

    // The shared node of the calling process, created on first use.
    static NodeShared* Instance();
    // Shared ownership for nodes and publishers, so none outlives it at exit.
    // One instance per bind address; the empty address is the default one.
    static std::shared_ptr<NodeShared> SharedInstance(const std::string& bindAddress = "");

    virtual ~NodeShared();
    NodeShared(const NodeShared&) = delete;
    NodeShared& operator=(const NodeShared&) = delete;

    int RcvHwm();
    int SndHwm();

    // Remote half of a publication; the data is copied once, straight into
    // the message ZeroMQ sends.
    bool Publish(const std::string& topic, const char* data, std::uint32_t size, const std::string& msgType);
    // The same for a payload that local delivery shares: ZeroMQ holds a
    // reference until it has sent it.
    bool Publish(const std::string& topic, const std::shared_ptr<const std::string>& payload,
                 const std::string& msgType);
    HandlerInfo CheckSubscriberInfo(const std::string& topic, const std::string& msgType);
    HandlerInfo CheckHandlerInfo(const std::string& topic);
    // Runs the handlers without node_lock; a throwing callback is reported and skipped.
    void TriggerCallbacks(const MessageInfo& info, const std::string& payload, const HandlerInfo& handlers);
    void TriggerCallbacks(const MessageInfo& info, const char* payload, std::uint32_t size,
                          const HandlerInfo& handlers);
    void EnqueueLocalDelivery(std::unique_ptr<PublishMsgDetails> details);

    // What the reception thread does with one received message once it has
    // all its frames; public so that the fuzz target reaches them without
    // sockets. A message of the wrong frame count is dropped and counted.
    void DeliverTopicMessage(const std::string& topic, const char* payload, std::size_t size,
                             const std::string& msgType);
    // The frames to send back to the requester's endpoint, or false when the
    // request gets no response (no responder, one-way, unusable endpoint).
    bool AnswerSrvRequest(const std::vector<std::string>& frames, std::vector<std::string>& response);
    void DeliverSrvResponse(const std::vector<std::string>& frames);
    // How many requesters' endpoints the node is linked to for responses.
    std::size_t ResponseLinkCount();
    // How many service replies wait for their requester's link to connect.
    std::size_t QueuedResponseCount();

    void SendPendingRemoteReqs(const std::string& topic, const std::string& reqType, const std::string& repType);
    bool TopicPublishers(const std::string& topic, std::map<std::string, std::vector<ServicePublisher>>& publishers);
    bool DiscoverService(const std::string& topic);
    bool AdvertisePublisher(const ServicePublisher& publisher);
    // Drops the requests of a node that goes away; their callbacks do not run.
    void DropPendingRequests(const std::string& nUuid);
    // Asks the reception thread to drop the topic's subscription filter.
    void RemoveSubscriptionFilter(const std::string& topic);

    void OnNewConnection(const MessagePublisher& pub);
    void OnNewDisconnection(const MessagePublisher& pub);
    void OnNewRegistration(const MessagePublisher& pub);
    void OnEndRegistration(const MessagePublisher& pub);
    void OnNewSrvConnection(const ServicePublisher& pub);
    void OnNewSrvDisconnection(const ServicePublisher& pub);

    Discovery<MessagePublisher>& MessageDiscovery();
    Discovery<ServicePublisher>& ServiceDiscovery();

    // A request that gets no response within this time ends with result false.
    void SetRequestTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds RequestTimeout() const;
    // Messages dropped because their frame count was wrong.
    std::uint64_t DroppedMessages() const;
    // False when socket set-up failed and nothing runs.
    bool Running() const;
    // Ends every thread and says Bye on both discoveries; used at process exit.
    void Stop();

    Uuid response_identity;
    Uuid request_identity;
    std::string process_uuid;
    std::thread reception_thread;
    std::recursive_mutex node_lock;
    // Guarded by node_lock.
    TopicStorage<MessagePublisher> data_links;
    // Responders' endpoints request_out_socket is connected to.
    std::vector<std::string> service_links;
    TopicStorage<MessagePublisher> subscriber_registry;
    HandlerWrapper subscription_store;
    HandlerStorage<IRepHandler> responder_store;
    HandlerStorage<IReqHandler> pending_request_store;
    bool verbose_output = false;
    std::string data_endpoint;
    std::string response_endpoint;
    std::string request_endpoint;
    std::string host_address;
    std::unique_ptr<NodeSharedPrivate> impl;

private:
    explicit NodeShared(const std::string& bindAddress);

    bool InitializeSockets();
    void RunReceptionTask();
    // Each receives one message; false when none was waiting.
    bool RecvMsgUpdate();
    bool RecvSrvRequest();
    bool RecvSrvResponse();
    void SendSrvResponse(const std::string& endpoint, std::vector<std::string> response);
    void QueueSrvResponse(const std::string& endpoint, std::vector<std::string> response);
    void SendQueuedResponses();
    void ExpireIdleResponseLinks();
    void DisconnectResponseLink(const std::string& endpoint);
    void ExpirePendingRequests();
    void RetryUnsentRequests();
    void ForgetDataAddressIfUnused(const std::string& address);
};

int RcvHwm();
int SndHwm();

}  // namespace Transport::v1
