/*
 * Checks partition, namespace and topic names, joins them into one string marked by two '@' signs,
 * and splits such a string again. Both directions rest on IsValidNamespace refusing '@' inside a
 * name, which keeps the two separators unambiguous. The functions share no mutable state and
 * report a refusal by false or an empty string.
 */
#include "Quorvane/transport/TopicUtils.h"

#include <regex>

namespace Transport::v1 {

bool TopicUtils::IsValidNamespace(const std::string& name) {
    if (name.empty()) {
        return true;
    }
    if (name.size() > kMaxNameLength || name == "/") {
        return false;
    }
    for (const char* forbidden : {"~", " ", "//", "@", ":="}) {
        if (name.find(forbidden) != std::string::npos) {
            return false;
        }
    }
    return true;
}

bool TopicUtils::IsValidPartition(const std::string& name) { return IsValidNamespace(name); }

bool TopicUtils::IsValidTopic(const std::string& name) { return IsValidNamespace(name) && !name.empty(); }

bool TopicUtils::FullyQualifiedName(const std::string& partition, const std::string& ns, const std::string& topic,
                                    std::string& name) {
    if (!IsValidPartition(partition) || !IsValidNamespace(ns) || !IsValidTopic(topic)) {
        return false;
    }
    std::string part = partition;
    if (!part.empty() && part.front() != '/') {
        part.insert(0, "/");
    }
    // IsValidPartition has refused a lone "/", so removing the slash leaves a name: "/p/" becomes
    // "/p".
    if (!part.empty() && part.back() == '/') {
        part.pop_back();
    }
    std::string space = ns;
    if (space.empty() || space.back() != '/') {
        space.push_back('/');
    }
    if (space.front() != '/') {
        space.insert(0, "/");
    }
    std::string rest = topic;
    if (rest.back() == '/') {
        rest.pop_back();
    }
    // A topic with a leading slash is absolute and drops the namespace: "ns" with "/abs" gives
    // "/abs", with "t" it gives "/ns/t".
    if (rest.empty() || rest.front() != '/') {
        rest = space + rest;
    }
    name = "@" + part + "@" + rest;
    return name.size() <= kMaxNameLength;
}

bool TopicUtils::DecomposeFullyQualifiedTopic(const std::string& fullyQualifiedName, std::string& partition,
                                              std::string& namespaceAndTopic) {
    const std::size_t first = fullyQualifiedName.find('@');
    const std::size_t last = fullyQualifiedName.rfind('@');
    if (first != 0 || last == first) {
        return false;
    }
    if (last + 1 == fullyQualifiedName.size()) {
        return false;
    }
    std::string part = fullyQualifiedName.substr(first + 1, last - first - 1);
    std::string rest = fullyQualifiedName.substr(last + 1);
    // A third '@' ends up inside part and is refused here: "@a@b@/t" gives the partition "a@b".
    if (!IsValidPartition(part) || !IsValidTopic(rest)) {
        return false;
    }
    partition = std::move(part);
    namespaceAndTopic = std::move(rest);
    return true;
}

std::string TopicUtils::AsValidTopic(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c == ' ') {
            c = '_';
        }
    }
    static const std::regex forbidden("@|~|//|:=");
    result = std::regex_replace(result, forbidden, "");
    // Removal is a single pass and can join characters into a new forbidden pair: "/@/" becomes
    // "//", so the result is checked again.
    if (!IsValidNamespace(result) || result.empty()) {
        return "";
    }
    return result;
}

}  // namespace Transport::v1
