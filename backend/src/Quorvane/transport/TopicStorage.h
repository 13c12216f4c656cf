/*
 * Keeps publisher records in a two-level map, topic to process to list, and answers lookups by
 * topic, type, node, process or address. AddPublisher creates the levels as needed, and the two
 * delete methods remove a process or topic as soon as it is empty. HasTopic and HasAnyPublishers
 * rely on that: they look for the key alone and do not check for records behind it. The lookups
 * copy records out, except All, which returns a reference to the map itself.
 */
#pragma once

#include "Quorvane/transport/IMsgInterface.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Transport::v1 {

// Publisher records by fully qualified name, then process UUID, in insertion
// order. No lock of its own: its owner guards it.
template <class T>
class TopicStorage {
public:
    using RecordsByProcess = std::map<std::string, std::vector<T>>;

    virtual ~TopicStorage() = default;

    // False when the process already has a record with the same address and node.
    bool AddPublisher(const T& record) {
        // Creates missing levels on the way. A list made here is empty, so nothing in it can match
        // and the record is always added: a refused record leaves no empty entry behind.
        std::vector<T>& records = data_[record.Topic()][record.PUuid()];
        // The type is not compared: a record with a known address and node but another type is
        // refused, and the first one stays.
        const bool known = std::any_of(records.begin(), records.end(), [&](const T& existing) {
            return existing.Addr() == record.Addr() && existing.NUuid() == record.NUuid();
        });
        if (known) {
            return false;
        }
        records.push_back(record);
        return true;
    }

    bool HasTopic(const std::string& topic) const { return data_.count(topic) > 0; }

    // Any record of the topic, of any process, that carries the type or the generic type.
    bool HasTopic(const std::string& topic, const std::string& type) const {
        const auto found = data_.find(topic);
        if (found == data_.end()) {
            return false;
        }
        for (const auto& [pUuid, records] : found->second) {
            for (const T& record : records) {
                if (record.MsgTypeName() == type || record.MsgTypeName() == kGenericMessageType) {
                    return true;
                }
            }
        }
        return false;
    }

    bool HasAnyPublishers(const std::string& topic, const std::string& pUuid) const {
        const auto found = data_.find(topic);
        return found != data_.end() && found->second.count(pUuid) > 0;
    }

    // Copies the first match in insertion order, as a node may have several records with different
    // addresses. When false is returned, out is unchanged.
    bool Publisher(const std::string& topic, const std::string& pUuid, const std::string& nUuid, T& out) const {
        const auto topicIt = data_.find(topic);
        if (topicIt == data_.end()) return false;
        const auto processIt = topicIt->second.find(pUuid);
        if (processIt == topicIt->second.end()) return false;
        for (const T& record : processIt->second) {
            if (record.NUuid() == nUuid) {
                out = record;
                return true;
            }
        }
        return false;
    }

    bool Publishers(const std::string& topic, RecordsByProcess& out) const {
        const auto found = data_.find(topic);
        if (found == data_.end()) {
            return false;
        }
        // Replaces whatever out held with a copy, which later changes to the storage do not
        // affect.
        out = found->second;
        return true;
    }

    bool DelPublisherByNode(const std::string& topic, const std::string& pUuid, const std::string& nUuid) {
        const auto topicIt = data_.find(topic);
        if (topicIt == data_.end()) return false;
        const auto processIt = topicIt->second.find(pUuid);
        if (processIt == topicIt->second.end()) return false;
        std::vector<T>& records = processIt->second;
        const auto before = records.size();
        // Removes all the node's records in this process, whatever their address; the rest keep
        // their order.
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [&](const T& record) { return record.NUuid() == nUuid; }),
                      records.end());
        // Worked out before the erase below, which destroys the list that records refers to.
        const bool removed = records.size() != before;
        // Prunes from the inside out: the process goes first, as its removal may be what leaves
        // the topic empty.
        if (records.empty()) {
            topicIt->second.erase(processIt);
        }
        if (topicIt->second.empty()) {
            data_.erase(topicIt);
        }
        return removed;
    }

    bool DelPublishersByProc(const std::string& pUuid) {
        bool removed = false;
        for (auto topicIt = data_.begin(); topicIt != data_.end();) {
            // The erase stands left of the || so that it runs for each topic. With removed first,
            // a process listed under /t and /u would lose its records under /t and keep those
            // under /u.
            removed = topicIt->second.erase(pUuid) > 0 || removed;
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            topicIt = topicIt->second.empty() ? data_.erase(topicIt) : std::next(topicIt);
        }
        return removed;
    }

    // Every record of one process, from all topics.
    std::vector<T> PublishersByProc(const std::string& pUuid) const {
        // Ordered by topic name, then by insertion within a topic; empty for an unknown process.
        std::vector<T> result;
        for (const auto& [topic, byProcess] : data_) {
            const auto found = byProcess.find(pUuid);
            if (found != byProcess.end()) {
                result.insert(result.end(), found->second.begin(), found->second.end());
            }
        }
        return result;
    }

    // There is no index by address, so this scans the records of all topics until one matches.
    bool HasAddress(const std::string& addr) const {
        for (const auto& [topic, byProcess] : data_) {
            for (const auto& [pUuid, records] : byProcess) {
                for (const T& record : records) {
                    if (record.Addr() == addr) return true;
                }
            }
        }
        return false;
    }

    std::vector<std::string> TopicNames() const {
        std::vector<std::string> names;
        for (const auto& entry : data_) {
            names.push_back(entry.first);
        }
        return names;
    }

    // A reference to the live map, so the owner's guard must be held for as long as the caller
    // reads it.
    const std::map<std::string, RecordsByProcess>& All() const { return data_; }

private:
    // Holds no empty process list and no topic without a process between calls; a new method that
    // removes records must prune in the same way.
    std::map<std::string, RecordsByProcess> data_;
};

}  // namespace Transport::v1
