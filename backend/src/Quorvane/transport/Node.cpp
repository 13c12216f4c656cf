/*
 * Connects user code to the shared node of the process for topics and text services. Names are
 * remapped and fully qualified first; then handlers go into the shared stores and discovery is
 * told, both under the shared node's recursive node_lock. Publishing checks the type and the
 * throttle, asks which local and remote subscribers exist, and serves each side separately.
 * Publisher state and nodes withdraw what they announced when they are destroyed, so their
 * lifetime decides how long a topic, subscription or service stays known.
 */
#include "Quorvane/transport/Node.h"

#include "Quorvane/transport/Discovery.h"
#include "Quorvane/transport/Helpers.h"
#include "Quorvane/transport/MsgFactory.h"
#include "Quorvane/transport/NodeShared.h"
#include "Quorvane/transport/ReqHandler.h"
#include "Quorvane/transport/SubscriptionHandler.h"
#include "Quorvane/transport/TopicUtils.h"
#include "Quorvane/transport/Uuid.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <set>

namespace Transport::v1 {

namespace {

// The part after the last "@" of a fully qualified name.
std::string ShortName(const std::string& fullyQualified) {
    // "@p@t" gives "t"; a name without "@" comes back whole.
    const std::size_t at = fullyQualified.rfind('@');
    return at == std::string::npos ? fullyQualified : fullyQualified.substr(at + 1);
}

// Stands in for a null handler list so that the loops in Publish run zero times. The list is
// static because a reference to it is returned.
template <class T>
const typename HandlerStorage<T>::HandlerList& NoHandlers() {
    static const typename HandlerStorage<T>::HandlerList none;
    return none;
}

}  // namespace

// State of one node. Its id is the key under which handlers, pending requests and announcements
// are filed in the shared node, and by which they are found again for removal.
class NodePrivate {
public:
    virtual ~NodePrivate() = default;

    // Guarded by the shared node's node_lock.
    std::unordered_set<std::string> topicsSubscribed;
    // Like the set above, this holds fully qualified names, while the listing methods hand out
    // short ones.
    std::unordered_set<std::string> srvsAdvertised;
    // The options start from the defaults, the environment's partition
    // included, and then take the caller's.
    explicit NodePrivate(const NodeOptions& nodeOptions)
        : shared(NodeShared::SharedInstance(nodeOptions.BindAddress())) {
        options = nodeOptions;
    }

    std::string nUuid = Uuid().ToString();
    std::shared_ptr<NodeShared> shared;
    NodeOptions options;
};

// State behind a publisher handle: the announced record, the shared node it was announced through
// and the throttle clock. Destroying it withdraws the announcement.
class Node::PublisherPrivate {
public:
    PublisherPrivate(const MessagePublisher& record, std::shared_ptr<NodeShared> owner)
        : shared(owner ? std::move(owner) : NodeShared::SharedInstance()), publisher(record) {
        if (publisher.Options().Throttled()) {
            // Nanoseconds between two messages: 50 messages per second give 1e9 / 50 = 20,000,000
            // ns, or 20 ms. The division happens only for throttled publishers.
            periodNs = 1e9 / static_cast<double>(publisher.Options().MsgsPerSec());
        }
    }

    virtual ~PublisherPrivate() {
        // An empty topic marks a handle that was never advertised, so there is nothing to
        // withdraw.
        if (publisher.Topic().empty()) {
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(shared->node_lock);
        if (!shared->MessageDiscovery().Unadvertise(publisher.Topic(), publisher.NUuid())) {
            std::cerr << "~PublisherPrivate() Error unadvertising topic [" << publisher.Topic() << "]" << std::endl;
        }
    }

    // Only looks: a true result does not use up the slot, so it can be asked any number of times
    // before publishing.
    bool ThrottledUpdateReady() const {
        if (!publisher.Options().Throttled()) {
            return true;
        }
        const std::int64_t now = SteadyNowNs();
        std::lock_guard<std::mutex> lock(throttleMutex);
        // With a period of 20 ms, a call 15 ms after the last accepted message gives false, and
        // one after exactly 20 ms gives true.
        return static_cast<double>(now - lastCbTime) >= periodNs;
    }

    // Claims the slot: success restarts the period. Call it once per message, since a second call
    // right after a success is refused while throttling is on.
    bool UpdateThrottling() {
        if (!publisher.Options().Throttled()) {
            return true;
        }
        if (!ThrottledUpdateReady()) {
            return false;
        }
        std::lock_guard<std::mutex> lock(throttleMutex);
        lastCbTime = SteadyNowNs();
        return true;
    }

    std::shared_ptr<NodeShared> shared;
    MessagePublisher publisher;
    mutable std::mutex throttleMutex;
    // Guarded by throttleMutex.
    std::int64_t lastCbTime = 0;
    double periodNs = 0.0;
};

// ---------------------------------------------------------------- publisher

Node::Publisher::Publisher() : dataPtr(std::make_shared<PublisherPrivate>(MessagePublisher(), nullptr)) {}

Node::Publisher::Publisher(const MessagePublisher& publisher)
    : dataPtr(std::make_shared<PublisherPrivate>(publisher, nullptr)) {}

Node::Publisher::Publisher(const MessagePublisher& publisher, const std::shared_ptr<NodeShared>& shared)
    : dataPtr(std::make_shared<PublisherPrivate>(publisher, shared)) {}

Node::Publisher::~Publisher() = default;

// An empty topic is the sign of a failed or missing advertisement; the failure paths of Advertise
// return such a handle.
bool Node::Publisher::Valid() const { return !dataPtr->publisher.Topic().empty(); }

bool Node::Publisher::ThrottledUpdateReady() const { return dataPtr->ThrottledUpdateReady(); }

bool Node::Publisher::UpdateThrottling() { return dataPtr->UpdateThrottling(); }

bool Node::Publisher::HasConnections() const {
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    const std::string topic = dataPtr->publisher.Topic();
    if (topic.empty()) {
        return false;
    }
    const std::string type = dataPtr->publisher.MsgTypeName();
    // Either source is enough: a matching handler in the subscription store or a matching entry in
    // the subscriber registry. Both are read under one lock, so they belong to the same moment.
    return shared.subscription_store.HasSubscriber(topic, type) || shared.subscriber_registry.HasTopic(topic, type);
}

bool Node::Publisher::PublishRaw(const std::string& data, const std::string& msgType) {
    return DeliverRaw(data, msgType, [&](NodeShared& shared, const std::string& topic) {
        // The narrowing cast loses nothing, because DeliverRaw refuses data above UINT32_MAX
        // before it calls this function. Capturing by reference works since the call happens
        // before DeliverRaw returns.
        return shared.Publish(topic, data.data(), static_cast<std::uint32_t>(data.size()), msgType);
    });
}

bool Node::Publisher::PublishRaw(const std::shared_ptr<const std::string>& data, const std::string& msgType) {
    // Must come first, as the pointer is dereferenced to serve the local handlers.
    if (!data) {
        return false;
    }
    // The shared pointer itself is passed to the remote send, unlike in the overload above, which
    // passes a raw pointer and a size.
    return DeliverRaw(*data, msgType,
                      [&](NodeShared& shared, const std::string& topic) { return shared.Publish(topic, data, msgType); });
}

// Common path of both PublishRaw overloads: validate, throttle, serve local handlers, then let
// sendRemote do the part in which the overloads differ. sendRemote runs at most once, and only if
// there are remote subscribers.
bool Node::Publisher::DeliverRaw(const std::string& data, const std::string& msgType,
                                 const std::function<bool(NodeShared&, const std::string&)>& sendRemote) {
    const MessagePublisher& record = dataPtr->publisher;
    if (record.Topic().empty()) {
        return false;
    }
    // A publisher advertised under the generic type accepts data of any type; otherwise the names
    // must be equal.
    if (record.MsgTypeName() != msgType && record.MsgTypeName() != kGenericMessageType) {
        std::cerr << "Node::Publisher::PublishRaw() type mismatch.\n"
                  << "\t* Type advertised: " << record.MsgTypeName() << "\n\t* Type published: " << msgType
                  << std::endl;
        return false;
    }
    if (record.Options().Throttled() && !dataPtr->UpdateThrottling()) {
        // A message dropped by the throttle counts as success; false is kept for real failures.
        return true;
    }
    NodeShared& shared = *dataPtr->shared;
    const NodeShared::HandlerInfo handlers = shared.CheckSubscriberInfo(record.Topic(), msgType);
    // Local handlers get the caller's bytes directly, with the intra-process flag set.
    if (handlers.has_raw || handlers.has_typed) {
        MessageInfo info;
        info.SetTopicAndPartition(record.Topic());
        info.SetType(msgType);
        info.SetIntraProcess(true);
        shared.TriggerCallbacks(info, data, handlers);
    }
    if (!handlers.has_remote) {
        return true;
    }
    // The size limit concerns the remote path only. Local handlers have been triggered by now, so
    // false here does not mean that nobody got the message.
    if (data.size() > UINT32_MAX) {
        std::cerr << "Node::Publisher::PublishRaw() message too large for topic [" << record.Topic() << "]"
                  << std::endl;
        return false;
    }
    return sendRemote(shared, record.Topic());
}

bool Node::Publisher::Publish(const IMsgInterface& msg) {
    const MessagePublisher& record = dataPtr->publisher;
    if (record.Topic().empty()) {
        return false;
    }
    const std::string msgType = msg.GetTypeName();
    // Stricter than the raw path: a publisher advertised under the generic type does not accept a
    // typed message of another name.
    if (record.MsgTypeName() != msgType) {
        std::cerr << "Node::Publisher::Publish() Type mismatch.\n"
                  << "\t* Type advertised: " << record.MsgTypeName() << "\n\t* Type published: " << msgType
                  << std::endl;
        return false;
    }
    // Throttling comes before any copying or serialising, so a dropped message costs little. The
    // slot stays used even if serialising fails later.
    if (!dataPtr->UpdateThrottling()) {
        return true;
    }
    NodeShared& shared = *dataPtr->shared;
    const NodeShared::HandlerInfo handlers = shared.CheckSubscriberInfo(record.Topic(), record.MsgTypeName());
    // One serialised text serves the local raw handlers and the remote peers.
    auto text = std::make_shared<std::string>();
    // Serialising is skipped when only typed handlers listen. When it is needed and fails, the
    // call ends before any subscriber is served, so no side gets a partial delivery.
    if (handlers.has_raw || handlers.has_remote) {
        if (!msg.SerializeToString(*text) || text->size() > UINT32_MAX) {
            return false;
        }
    }
    if (handlers.has_typed || handlers.has_raw) {
        auto details = std::make_unique<NodeShared::PublishMsgDetails>();
        details->message_info.SetTopicAndPartition(record.Topic());
        details->message_info.SetType(record.MsgTypeName());
        details->message_info.SetIntraProcess(true);
        // The delivery works on its own copy and so does not depend on the caller's message after
        // this call. A type unknown to the factory gives no copy; then no typed handler is listed,
        // while raw and remote subscribers are still served.
        details->message_copy = MsgFactory::Instance().CreateMsgByTypeName(msgType);
        if (details->message_copy) {
            details->message_copy->CopyFrom(&msg);
            for (const auto& handler : handlers.typed ? *handlers.typed : NoHandlers<ISubscriptionHandler>()) {
                if (!handler) {
                    std::cerr << "Node::Publisher::Publish(): "
                              << "NULL local subscription handler" << std::endl;
                    continue;
                }
                // The snapshot is chosen by topic and type, but each handler is matched again
                // here; a generic one takes every type.
                if (handler->TypeName() == kGenericMessageType || handler->TypeName() == msgType) {
                    details->typed_subscribers.push_back(handler);
                }
            }
        }
        for (const auto& handler : handlers.raw ? *handlers.raw : NoHandlers<RawSubscriptionHandler>()) {
            if (!handler) {
                std::cerr << "Node::Publisher::Publish(): "
                          << "NULL raw subscription handler" << std::endl;
                continue;
            }
            if (handler->TypeName() != kGenericMessageType && handler->TypeName() != msgType) {
                continue;
            }
            // Set only once a raw handler matches. The handlers share this one text, so it must
            // not be changed from here on.
            details->payload = text;
            details->raw_subscribers.push_back(handler);
        }
        shared.EnqueueLocalDelivery(std::move(details));
    }
    // Moving text is fine at this point: payload holds its own reference, and the local delivery
    // has already been queued.
    if (handlers.has_remote) {
        return shared.Publish(record.Topic(), std::move(text), msgType);
    }
    return true;
}

// ---------------------------------------------------------------- node

Node::Node(const NodeOptions& options) : dataPtr(std::make_unique<NodePrivate>(options)) {}

Node::~Node() {
    // SubscribedTopics returns a copy, which matters because Unsubscribe erases from the
    // underlying set while this loop runs.
    for (const std::string& topic : SubscribedTopics()) {
        Unsubscribe(topic);
    }
    // Again a copy of the names, as UnadvertiseSrv erases from the set.
    for (const std::string& service : AdvertisedServices()) {
        if (!UnadvertiseSrv(service)) {
            std::cerr << "Node::~Node(): Error unadvertising service [" << service << "]" << std::endl;
        }
    }
    // A late reply must not reach a callback of a node that is gone.
    dataPtr->shared->DropPendingRequests(dataPtr->nUuid);
}

// Turns a user's name into the key used by the stores and discovery. Remapping comes first, so
// partition and namespace are applied to the new name. The remapped form is also returned because
// error messages show it; kind is only the word that starts such a message.
bool Node::QualifiedName(const std::string& name, const char* kind, std::string& remapped,
                         std::string& fullyQualified) const {
    // Preset to the plain name, which stays in force if TopicRemap writes nothing.
    remapped = name;
    dataPtr->options.TopicRemap(name, remapped);
    if (!TopicUtils::FullyQualifiedName(dataPtr->options.Partition(), dataPtr->options.NameSpace(), remapped,
                                        fullyQualified)) {
        std::cerr << kind << " [" << remapped << "] is not valid." << std::endl;
        return false;
    }
    return true;
}

Node::Publisher Node::Advertise(const std::string& topic, const std::string& msgTypeName,
                                const AdvertiseMessageOptions& options) {
    std::string remapped;
    std::string fqTopic;
    if (!QualifiedName(topic, "Topic", remapped, fqTopic)) {
        return Publisher();
    }
    const std::vector<std::string> advertised = AdvertisedTopics();
    // Duplicates are judged by the short name within this node; another node of the same process
    // may advertise the same topic.
    if (std::find(advertised.begin(), advertised.end(), ShortName(fqTopic)) != advertised.end()) {
        std::cerr << "Topic [" << remapped << "] already advertised. You cannot"
                  << " advertise the same topic twice on the same node."
                  << " If you want to advertise the same topic with different"
                  << " types, use separate nodes" << std::endl;
        return Publisher();
    }
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    // Carries both the process id and the node id: the first groups records by process, the second
    // tells nodes of one process apart.
    const MessagePublisher record(fqTopic, shared.data_endpoint, "unused", shared.process_uuid, dataPtr->nUuid,
                                  msgTypeName, options);
    if (shared.MessageDiscovery().AnnouncePublisher(record)) {
        // The returned handle now carries the announcement. If the caller discards it, its state
        // is destroyed and the topic is withdrawn at once.
        return Publisher(record, dataPtr->shared);
    }
    std::cerr << "Node::Advertise(): Error advertising topic [" << remapped
              << "]. Did you forget to start the discovery service?" << std::endl;
    // Failure is reported by a handle whose Valid() is false, not by an exception.
    return Publisher();
}

std::vector<std::string> Node::AdvertisedTopics() const {
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    // The set removes repeated names and leaves the result sorted.
    std::set<std::string> topics;
    for (const MessagePublisher& record : shared.MessageDiscovery().PublishersOfProcess(shared.process_uuid)) {
        // Discovery returns the records of the whole process, so those of other nodes are filtered
        // out here.
        if (record.NUuid() == dataPtr->nUuid) {
            topics.insert(ShortName(record.Topic()));
        }
    }
    return {topics.begin(), topics.end()};
}

bool Node::SubscribeRaw(const std::string& topic, const RawCallback& callback, const std::string& msgType,
                        const SubscribeOptions& options) {
    std::string remapped;
    std::string fqTopic;
    if (!QualifiedName(topic, "Topic", remapped, fqTopic)) {
        return false;
    }
    auto handler = std::make_shared<RawSubscriptionHandler>(dataPtr->nUuid, msgType, options);
    handler->SetCallback(callback);
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    // The handler is stored before SubscribeHelper queries discovery, and under the same lock, so
    // a publisher found by that query already has a handler waiting.
    shared.subscription_store.raw_store.AddHandler(fqTopic, dataPtr->nUuid, handler);
    return SubscribeHelper(fqTopic);
}

bool Node::Subscribe(const std::string& topic, const TypedCallback& callback, const SubscribeOptions& options) {
    std::string remapped;
    std::string fqTopic;
    if (!QualifiedName(topic, "Topic", remapped, fqTopic)) {
        return false;
    }
    auto handler = std::make_shared<SubscriptionHandler<IMsgInterface>>(dataPtr->nUuid, options);
    handler->SetCallback(callback);
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    // Same order as in SubscribeRaw, but in the typed store, whose handlers receive message
    // objects and not serialised text.
    shared.subscription_store.typed_store.AddHandler(fqTopic, dataPtr->nUuid, handler);
    return SubscribeHelper(fqTopic);
}

bool Node::SubscribeHelper(const std::string& fullyQualifiedTopic) {
    NodeShared& shared = *dataPtr->shared;
    // Both callers already hold this lock; taking it again works only because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    // Recorded even if the query below fails, so that the destructor also cleans up after a failed
    // subscription.
    dataPtr->topicsSubscribed.insert(fullyQualifiedTopic);
    if (!shared.MessageDiscovery().QueryPublishers(fullyQualifiedTopic)) {
        std::cerr << "Node::Subscribe(): Error discovering topic [" << fullyQualifiedTopic
                  << "]. Did you forget to start the discovery service?" << std::endl;
        return false;
    }
    return true;
}

std::vector<std::string> Node::SubscribedTopics() const {
    std::lock_guard<std::recursive_mutex> lock(dataPtr->shared->node_lock);
    std::vector<std::string> topics;
    for (const std::string& topic : dataPtr->topicsSubscribed) {
        topics.push_back(ShortName(topic));
    }
    return topics;
}

bool Node::Unsubscribe(const std::string& topic) {
    std::string remapped;
    std::string fqTopic;
    if (!QualifiedName(topic, "Topic", remapped, fqTopic)) {
        return false;
    }
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    // Removes all of this node's handlers for the topic, raw and typed, however many times it
    // subscribed.
    shared.subscription_store.RemoveHandlersForNode(fqTopic, dataPtr->nUuid);
    dataPtr->topicsSubscribed.erase(fqTopic);
    // Other nodes of the process may still listen to this topic. The filter is shared with them,
    // so it goes only with the last subscriber.
    if (!shared.subscription_store.HasSubscriber(fqTopic)) {
        shared.RemoveSubscriptionFilter(fqTopic);
    }
    std::map<std::string, std::vector<MessagePublisher>> publishers;
    // The local removal is already done here; false only means that there were no publisher
    // records to notify.
    if (!shared.MessageDiscovery().CopyPublishers(fqTopic, publishers)) {
        return false;
    }
    for (const auto& [pUuid, records] : publishers) {
        // One notice per publishing process. Its id travels in the third field, where Advertise
        // has a placeholder, and the remaining ids name this process and node as the side that is
        // leaving.
        const MessagePublisher ending(fqTopic, shared.data_endpoint, pUuid, shared.process_uuid, dataPtr->nUuid,
                                      kGenericMessageType, AdvertiseMessageOptions());
        shared.MessageDiscovery().AnnounceDisconnection(ending);
    }
    return true;
}

// ---------------------------------------------------------------- services

bool Node::AdvertiseService(const std::string& service, const std::shared_ptr<IRepHandler>& handler,
                            const AdvertiseServiceOptions& options) {
    std::string remapped;
    std::string fqService;
    if (!QualifiedName(service, "Service", remapped, fqService)) {
        return false;
    }
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    dataPtr->srvsAdvertised.insert(fqService);
    // The responder is stored before the service is announced, so a request that follows the
    // announcement at once finds it.
    shared.responder_store.AddHandler(fqService, dataPtr->nUuid, handler);
    // The type names come from the handler itself, so handler must not be null.
    const ServicePublisher record(fqService, shared.request_endpoint, shared.request_identity.ToString(),
                                  shared.process_uuid, dataPtr->nUuid, handler->ReqTypeName(),
                                  handler->RepTypeName(), options);
    if (!shared.AdvertisePublisher(record)) {
        std::cerr << "Node::Advertise(): Error advertising service [" << remapped
                  << "]. Did you forget to start the discovery service?" << std::endl;
        return false;
    }
    return true;
}

// Tries three ways in turn: a responder in this process, known remote responders, and finally a
// discovery query. The result says whether the request could be handled or sent on, not whether
// the service succeeded.
bool Node::RequestText(const std::string& service, const std::string& request, const TextReplyCallback& callback) {
    std::string remapped;
    std::string fqService;
    if (!QualifiedName(service, "Service", remapped, fqService)) {
        return false;
    }
    NodeShared& shared = *dataPtr->shared;
    // Held to the end, also while a responder of this process and the reply
    // callback run; the lock is recursive, so both may use the node again.
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    std::shared_ptr<IRepHandler> responder;
    // Asked with the generic type name on both sides, because a text request carries no concrete
    // message type.
    shared.responder_store.FirstHandler(fqService, kGenericMessageType, kGenericMessageType, responder);
    if (responder) {
        std::string reply;
        // A local responder runs on the caller's thread, and the callback fires before this method
        // returns. Its success flag goes to the callback; the method returns true either way.
        const bool result = responder->RunCallback(
            request, reply, ServiceRequester{dataPtr->nUuid, shared.response_identity.ToString()});
        if (callback) {
            callback(reply, result);
        }
        return true;
    }
    std::map<std::string, std::vector<ServicePublisher>> responders;
    if (shared.TopicPublishers(fqService, responders)) {
        auto pending =
            std::make_shared<ReqHandler<std::string, std::string>>(dataPtr->nUuid, request, callback);
        // Stored before sending, since SendPendingRemoteReqs is given only the names and not the
        // request. Filing it under the node id lets the destructor drop it.
        shared.pending_request_store.AddHandler(fqService, dataPtr->nUuid, pending);
        shared.SendPendingRemoteReqs(fqService, pending->ReqTypeName(), pending->RepTypeName());
        return true;
    }
    // No responder known: the network is asked and nothing is kept; a caller
    // that needs the reply asks again once the service is known.
    if (!shared.DiscoverService(fqService)) {
        std::cerr << "Node::Request(): Error discovering service [" << remapped
                  << "]. Did you forget to start the discovery service?" << std::endl;
        return false;
    }
    // True here means only that the query went out; the callback will not be called for this
    // request.
    return true;
}

bool Node::UnadvertiseSrv(const std::string& service) {
    std::string remapped;
    std::string fqService;
    if (!QualifiedName(service, "Service", remapped, fqService)) {
        return false;
    }
    NodeShared& shared = *dataPtr->shared;
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    // The local entries go first and unconditionally; the result reflects only whether discovery
    // withdrew the service.
    dataPtr->srvsAdvertised.erase(fqService);
    shared.responder_store.RemoveHandlersForNode(fqService, dataPtr->nUuid);
    return shared.ServiceDiscovery().Unadvertise(fqService, dataPtr->nUuid);
}

std::vector<std::string> Node::AdvertisedServices() const {
    std::lock_guard<std::recursive_mutex> lock(dataPtr->shared->node_lock);
    std::vector<std::string> services;
    for (const std::string& service : dataPtr->srvsAdvertised) {
        services.push_back(ShortName(service));
    }
    return services;
}

// ---------------------------------------------------------------- lists

namespace {

template <class T>
void ListOfPartition(Discovery<T>& discovery, const std::string& partition, std::vector<std::string>& out) {
    out.clear();
    // May block until discovery has its first picture of the network; without the wait an early
    // call could return a list that is too short.
    discovery.WaitUntilInitialized();
    std::vector<std::string> names;
    discovery.TopicNames(names);
    for (const std::string& name : names) {
        std::string part;
        std::string rest;
        // Names that do not split into partition and topic are left out without failing the whole
        // list.
        if (!TopicUtils::DecomposeFullyQualifiedTopic(name, part, rest)) {
            continue;
        }
        // The split partition has one leading character that the partition in the options lacks,
        // so it is cut before comparing. The check for empty covers names without a partition.
        if (!part.empty()) {
            part.erase(0, 1);
        }
        if (part == partition) {
            out.push_back(rest);
        }
    }
}

template <class T>
bool InfoOf(NodeShared& shared, Discovery<T>& discovery, const NodeOptions& options, const std::string& name,
            std::vector<T>& out) {
    // Done before node_lock is taken here, so the wait does not hold up other threads that need
    // the lock.
    discovery.WaitUntilInitialized();
    std::string fqName;
    if (!TopicUtils::FullyQualifiedName(options.Partition(), options.NameSpace(), name, fqName)) {
        return false;
    }
    std::map<std::string, std::vector<T>> records;
    {
        // The lock covers just the copy; merging below works on local data.
        std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
        if (!discovery.CopyPublishers(fqName, records)) {
            return false;
        }
    }
    // Cleared only after a successful copy, so out keeps its old content when the call returns
    // false.
    out.clear();
    for (const auto& [pUuid, list] : records) {
        for (const T& record : list) {
            // Equal records are listed once, in order of first appearance. The linear search makes
            // this quadratic in the number of records.
            if (std::find(out.begin(), out.end(), record) == out.end()) {
                out.push_back(record);
            }
        }
    }
    return true;
}

}  // namespace

void Node::TopicList(std::vector<std::string>& topics) const {
    ListOfPartition(dataPtr->shared->MessageDiscovery(), dataPtr->options.Partition(), topics);
}

void Node::ServiceList(std::vector<std::string>& services) const {
    ListOfPartition(dataPtr->shared->ServiceDiscovery(), dataPtr->options.Partition(), services);
}

bool Node::TopicInfo(const std::string& topic, std::vector<MessagePublisher>& publishers) const {
    return InfoOf(*dataPtr->shared, dataPtr->shared->MessageDiscovery(), dataPtr->options, topic, publishers);
}

bool Node::ServiceInfo(const std::string& service, std::vector<ServicePublisher>& publishers) const {
    return InfoOf(*dataPtr->shared, dataPtr->shared->ServiceDiscovery(), dataPtr->options, service, publishers);
}

const NodeOptions& Node::Options() const { return dataPtr->options; }

// The pointer stays owned by the node; it is not to be deleted, nor kept beyond the node's life.
NodeShared* Node::Shared() const { return dataPtr->shared.get(); }

const std::string& Node::NodeUuid() const { return dataPtr->nUuid; }

// Refers to the live set, not to a copy, so callers should hold node_lock while reading it;
// SubscribedTopics gives a copy.
const std::unordered_set<std::string>& Node::TopicsSubscribed() const { return dataPtr->topicsSubscribed; }

// The same rule applies here, with AdvertisedServices as the copying form.
const std::unordered_set<std::string>& Node::SrvsAdvertised() const { return dataPtr->srvsAdvertised; }

}  // namespace Transport::v1
