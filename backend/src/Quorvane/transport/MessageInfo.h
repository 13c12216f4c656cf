#pragma once

#include <memory>
#include <string>

namespace Transport::v1 {

class MessageInfoPrivate;

// Metadata handed to subscribers together with each message.
class MessageInfo {
public:
    MessageInfo();
    MessageInfo(const MessageInfo& other);
    MessageInfo(MessageInfo&& other) noexcept;
    MessageInfo& operator=(const MessageInfo& other);
    MessageInfo& operator=(MessageInfo&& other) noexcept;
    virtual ~MessageInfo();

    const std::string& Topic() const;
    void SetTopic(const std::string& topic);
    const std::string& Type() const;
    void SetType(const std::string& type);
    const std::string& Partition() const;
    void SetPartition(const std::string& partition);
    bool IntraProcess() const;
    void SetIntraProcess(bool value);

    // Splits "@partition@topic"; false when the name is not fully qualified.
    bool SetTopicAndPartition(const std::string& fullyQualifiedTopic);

private:
    std::unique_ptr<MessageInfoPrivate> dataPtr;
};

}  // namespace Transport::v1
