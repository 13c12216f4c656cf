#pragma once

#include <string>

namespace Transport::v1 {

// Name rules and the fully qualified form "@" + partition + "@" + namespace-and-topic.
class TopicUtils {
public:
    static constexpr std::size_t kMaxNameLength = 65535;

    static bool IsValidNamespace(const std::string& name);
    static bool IsValidPartition(const std::string& name);
    static bool IsValidTopic(const std::string& name);

    static bool FullyQualifiedName(const std::string& partition, const std::string& ns, const std::string& topic,
                                   std::string& name);
    static bool DecomposeFullyQualifiedTopic(const std::string& fullyQualifiedName, std::string& partition,
                                             std::string& namespaceAndTopic);

    // A valid topic made from any text, or "" when none can be made.
    static std::string AsValidTopic(const std::string& text);
};

}  // namespace Transport::v1
