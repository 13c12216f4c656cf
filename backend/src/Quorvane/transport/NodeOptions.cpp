#include "Quorvane/transport/NodeOptions.h"

#include "Quorvane/transport/Helpers.h"
#include "Quorvane/transport/NetUtils.h"
#include "Quorvane/transport/TopicUtils.h"

#include <arpa/inet.h>

#include <iostream>
#include <map>

namespace Transport::v1 {

class NodeOptionsPrivate {
public:
    virtual ~NodeOptionsPrivate() = default;

    std::string ns;
    std::string partition = HostName() + ":" + UserName();
    std::map<std::string, std::string> topicsRemap;
    std::string bindAddress;
};

NodeOptions::NodeOptions(DefaultsOnly) : dataPtr(std::make_unique<NodeOptionsPrivate>()) {}

NodeOptions::NodeOptions() : NodeOptions(DefaultsOnly{}) {
    std::string partition;
    if (Env("TRANSPORT_PARTITION", partition)) {
        SetPartition(partition);
    }
}

NodeOptions::NodeOptions(const NodeOptions& other) : NodeOptions(DefaultsOnly{}) { *this = other; }

NodeOptions& NodeOptions::operator=(const NodeOptions& other) {
    if (TopicUtils::IsValidNamespace(other.NameSpace())) {
        dataPtr->ns = other.NameSpace();
    } else {
        std::cerr << "Invalid namespace [" << other.NameSpace() << "]" << std::endl;
    }
    if (TopicUtils::IsValidPartition(other.Partition())) {
        dataPtr->partition = other.Partition();
    } else {
        std::cerr << "Invalid partition name [" << other.Partition() << "]" << std::endl;
    }
    if (this != &other) {
        dataPtr->topicsRemap = other.dataPtr->topicsRemap;
        dataPtr->bindAddress = other.dataPtr->bindAddress;
    }
    return *this;
}

NodeOptions::~NodeOptions() = default;

const std::string& NodeOptions::NameSpace() const { return dataPtr->ns; }

bool NodeOptions::SetNameSpace(const std::string& ns) {
    if (!TopicUtils::IsValidNamespace(ns)) {
        std::cerr << "Invalid namespace [" << ns << "]" << std::endl;
        return false;
    }
    dataPtr->ns = ns;
    return true;
}

const std::string& NodeOptions::Partition() const { return dataPtr->partition; }

bool NodeOptions::SetPartition(const std::string& partition) {
    if (!TopicUtils::IsValidPartition(partition)) {
        std::cerr << "Invalid partition name [" << partition << "]" << std::endl;
        return false;
    }
    dataPtr->partition = partition;
    return true;
}

bool NodeOptions::TopicRemap(const std::string& fromTopic, std::string& toTopic) const {
    const auto found = dataPtr->topicsRemap.find(fromTopic);
    if (found == dataPtr->topicsRemap.end()) {
        return false;
    }
    toTopic = found->second;
    return true;
}

bool NodeOptions::AddTopicRemap(const std::string& fromTopic, const std::string& toTopic) {
    for (const std::string* topic : {&fromTopic, &toTopic}) {
        if (!TopicUtils::IsValidTopic(*topic)) {
            std::cerr << "Invalid topic name [" << *topic << "]" << std::endl;
            return false;
        }
    }
    const auto found = dataPtr->topicsRemap.find(fromTopic);
    if (found != dataPtr->topicsRemap.end()) {
        std::cerr << "Topic name [" << fromTopic << "] has already been remapped"
                  << "to [" << found->second << "]" << std::endl;
        return false;
    }
    dataPtr->topicsRemap.emplace(fromTopic, toTopic);
    return true;
}

const std::string& NodeOptions::BindAddress() const {
    return dataPtr->bindAddress;
}

bool NodeOptions::SetBindAddress(const std::string& address) {
    in_addr parsed{};
    if (!address.empty() && ::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        std::cerr << "Invalid bind address [" << address << "]" << std::endl;
        return false;
    }
    dataPtr->bindAddress = address;
    return true;
}

}  // namespace Transport::v1
