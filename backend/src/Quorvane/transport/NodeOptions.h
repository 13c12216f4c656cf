#pragma once

#include <memory>
#include <string>

namespace Transport::v1 {

class NodeOptionsPrivate;

// Namespace, partition and topic remapping of one node.
class NodeOptions {
public:
    NodeOptions();
    NodeOptions(const NodeOptions& other);
    NodeOptions& operator=(const NodeOptions& other);
    virtual ~NodeOptions();

    const std::string& NameSpace() const;
    bool SetNameSpace(const std::string& ns);

    const std::string& Partition() const;
    bool SetPartition(const std::string& partition);

    // One step only: a replacement is not looked up again.
    bool TopicRemap(const std::string& fromTopic, std::string& toTopic) const;
    bool AddTopicRemap(const std::string& fromTopic, const std::string& toTopic);

    // Local IPv4 address the node's shared sockets and discovery bind to.
    // Empty (the default) keeps the host address the transport chooses;
    // nodes of a process with the same address share one set of sockets.
    // Anything but empty or a dotted IPv4 address is refused.
    const std::string& BindAddress() const;
    bool SetBindAddress(const std::string& address);

private:
    struct DefaultsOnly {};
    explicit NodeOptions(DefaultsOnly);

    std::unique_ptr<NodeOptionsPrivate> dataPtr;
};

}  // namespace Transport::v1
