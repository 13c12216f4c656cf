/*
 * Keeps the fields of a message's metadata in a separately allocated private part, which each
 * record owns alone. Copies allocate a new part, and moves hand the existing one over. Every
 * accessor therefore has to cope with a record that holds no part at all.
 */
#include "Quorvane/transport/MessageInfo.h"

#include "Quorvane/transport/TopicUtils.h"

namespace Transport::v1 {

// Defined only in this file, which is why the constructors, the move operations and the destructor
// are too: unique_ptr needs the complete type to delete it.
class MessageInfoPrivate {
public:
    virtual ~MessageInfoPrivate() = default;

    std::string topic;
    std::string type;
    std::string partition;
    bool intraProcess = false;
};

namespace {
// The text getters return references, so their fallback must outlive the call.
const std::string kNoText;
}

MessageInfo::MessageInfo() : dataPtr(std::make_unique<MessageInfoPrivate>()) {}

// Copying from a moved-from record gives a fresh, empty part, not a null one.
MessageInfo::MessageInfo(const MessageInfo& other)
    : dataPtr(std::make_unique<MessageInfoPrivate>(other.dataPtr ? *other.dataPtr : MessageInfoPrivate{})) {}

MessageInfo::MessageInfo(MessageInfo&& other) noexcept = default;

MessageInfo& MessageInfo::operator=(const MessageInfo& other) {
    if (this != &other) {
        // The new part is complete before the old one is released, so a failed allocation leaves
        // this record unchanged.
        dataPtr = std::make_unique<MessageInfoPrivate>(other.dataPtr ? *other.dataPtr : MessageInfoPrivate{});
    }
    return *this;
}

MessageInfo& MessageInfo::operator=(MessageInfo&& other) noexcept = default;

MessageInfo::~MessageInfo() = default;

// A moved-from record has no private part; its getters read as empty and its
// setters give it a new one.
const std::string& MessageInfo::Topic() const { return dataPtr ? dataPtr->topic : kNoText; }

void MessageInfo::SetTopic(const std::string& topic) {
    if (!dataPtr) dataPtr = std::make_unique<MessageInfoPrivate>();
    dataPtr->topic = topic;
}

const std::string& MessageInfo::Type() const { return dataPtr ? dataPtr->type : kNoText; }

void MessageInfo::SetType(const std::string& type) {
    if (!dataPtr) dataPtr = std::make_unique<MessageInfoPrivate>();
    dataPtr->type = type;
}

const std::string& MessageInfo::Partition() const { return dataPtr ? dataPtr->partition : kNoText; }

void MessageInfo::SetPartition(const std::string& partition) {
    if (!dataPtr) dataPtr = std::make_unique<MessageInfoPrivate>();
    dataPtr->partition = partition;
}

bool MessageInfo::IntraProcess() const { return dataPtr && dataPtr->intraProcess; }

void MessageInfo::SetIntraProcess(bool value) {
    if (!dataPtr) dataPtr = std::make_unique<MessageInfoPrivate>();
    dataPtr->intraProcess = value;
}

bool MessageInfo::SetTopicAndPartition(const std::string& fullyQualifiedTopic) {
    std::string partition;
    std::string topic;
    // Splitting into locals first means a rejected name leaves the stored topic and partition as
    // they were.
    if (!TopicUtils::DecomposeFullyQualifiedTopic(fullyQualifiedTopic, partition, topic)) {
        return false;
    }
    SetPartition(partition);
    SetTopic(topic);
    return true;
}

}  // namespace Transport::v1
