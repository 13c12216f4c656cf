#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Transport::v1 {

// Handlers by fully qualified name, then node UUID, then handler UUID. Every
// walk visits nodes and handlers in ascending UUID text. No lock of its own:
// the shared node guards every store with its node lock.
template <class T>
class HandlerStorage {
public:
    using HandlersByHandler = std::map<std::string, std::shared_ptr<T>>;
    using HandlersByNode = std::map<std::string, HandlersByHandler>;
    // A topic's handlers in walk order; never changed once made.
    using HandlerList = std::vector<std::shared_ptr<T>>;

    virtual ~HandlerStorage() = default;

    // An existing entry with the same handler UUID stays.
    void AddHandler(const std::string& topic, const std::string& nUuid, const std::shared_ptr<T>& handler) {
        handlers_[topic][nUuid].emplace(handler->HandlerUuid(), handler);
        Refresh(topic);
    }

    // The topic's handlers as one shared list, null when the topic is
    // absent: what a message on the topic needs, without copying the maps.
    // A holder keeps its list while the store changes.
    std::shared_ptr<const HandlerList> List(const std::string& topic) const {
        const auto found = lists_.find(topic);
        return found == lists_.end() ? nullptr : found->second;
    }

    bool HasHandlersForTopic(const std::string& topic) const { return handlers_.count(topic) > 0; }

    // Copy of the topic's node map; false when the topic is absent.
    bool Handlers(const std::string& topic, HandlersByNode& out) const {
        const auto found = handlers_.find(topic);
        if (found == handlers_.end()) {
            return false;
        }
        out = found->second;
        return true;
    }

    bool Handler(const std::string& topic, const std::string& nUuid, const std::string& hUuid,
                 std::shared_ptr<T>& out) const {
        const auto topicIt = handlers_.find(topic);
        if (topicIt == handlers_.end()) return false;
        const auto nodeIt = topicIt->second.find(nUuid);
        if (nodeIt == topicIt->second.end()) return false;
        const auto handlerIt = nodeIt->second.find(hUuid);
        if (handlerIt == nodeIt->second.end()) return false;
        out = handlerIt->second;
        return true;
    }

    // First handler whose request and response type names both match.
    bool FirstHandler(const std::string& topic, const std::string& reqType, const std::string& repType,
                      std::shared_ptr<T>& out) const {
        const auto topicIt = handlers_.find(topic);
        if (topicIt == handlers_.end()) {
            return false;
        }
        for (const auto& [nUuid, byHandler] : topicIt->second) {
            for (const auto& [hUuid, handler] : byHandler) {
                if (handler && handler->ReqTypeName() == reqType && handler->RepTypeName() == repType) {
                    out = handler;
                    return true;
                }
            }
        }
        return false;
    }

    bool RemoveHandler(const std::string& topic, const std::string& nUuid, const std::string& hUuid) {
        const auto topicIt = handlers_.find(topic);
        if (topicIt == handlers_.end()) return false;
        const auto nodeIt = topicIt->second.find(nUuid);
        if (nodeIt == topicIt->second.end()) return false;
        const bool removed = nodeIt->second.erase(hUuid) > 0;
        Prune(topicIt, nodeIt);
        Refresh(topic);
        return removed;
    }

    bool RemoveHandlersForNode(const std::string& topic, const std::string& nUuid) {
        const auto topicIt = handlers_.find(topic);
        if (topicIt == handlers_.end()) return false;
        const bool removed = topicIt->second.erase(nUuid) > 0;
        if (topicIt->second.empty()) {
            handlers_.erase(topicIt);
        }
        Refresh(topic);
        return removed;
    }

    // Removes every handler that the predicate selects; returns the removed ones.
    template <class Predicate>
    std::map<std::string, HandlersByNode> Extract(Predicate select) {
        std::map<std::string, HandlersByNode> removed;
        for (auto topicIt = handlers_.begin(); topicIt != handlers_.end();) {
            for (auto nodeIt = topicIt->second.begin(); nodeIt != topicIt->second.end();) {
                for (auto it = nodeIt->second.begin(); it != nodeIt->second.end();) {
                    if (select(topicIt->first, nodeIt->first, it->second)) {
                        removed[topicIt->first][nodeIt->first].emplace(it->first, it->second);
                        it = nodeIt->second.erase(it);
                    } else {
                        ++it;
                    }
                }
                nodeIt = nodeIt->second.empty() ? topicIt->second.erase(nodeIt) : std::next(nodeIt);
            }
            topicIt = topicIt->second.empty() ? handlers_.erase(topicIt) : std::next(topicIt);
        }
        for (const auto& entry : removed) {
            Refresh(entry.first);
        }
        return removed;
    }

    const std::map<std::string, HandlersByNode>& All() const { return handlers_; }

private:
    using TopicIterator = typename std::map<std::string, HandlersByNode>::iterator;
    using NodeIterator = typename HandlersByNode::iterator;

    // Remakes the topic's list after a change of its handlers.
    void Refresh(const std::string& topic) {
        const auto topicIt = handlers_.find(topic);
        if (topicIt == handlers_.end()) {
            lists_.erase(topic);
            return;
        }
        auto list = std::make_shared<HandlerList>();
        for (const auto& [nUuid, byHandler] : topicIt->second) {
            for (const auto& [hUuid, handler] : byHandler) {
                list->push_back(handler);
            }
        }
        lists_[topic] = std::move(list);
    }

    void Prune(TopicIterator topicIt, NodeIterator nodeIt) {
        if (nodeIt->second.empty()) {
            topicIt->second.erase(nodeIt);
        }
        if (topicIt->second.empty()) {
            handlers_.erase(topicIt);
        }
    }

    std::map<std::string, HandlersByNode> handlers_;
    // Per topic of handlers_, its handlers in walk order.
    std::map<std::string, std::shared_ptr<const HandlerList>> lists_;
};

}  // namespace Transport::v1
