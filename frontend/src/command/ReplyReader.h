#pragma once

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace Quorvane::command {

// Reads members of a backend reply with their JSON types checked: a read
// fills its target only when the member has the expected type, so a reply
// is read into temporaries and applied only when Ok() holds. The first
// member that failed is kept for the log line.
class ReplyReader {
public:
    // A value that is not an object fails every required read.
    ReplyReader(const Json::Value& value, std::string commandName);

    bool Has(const char* key) const;

    // Required members: absent or of another type fails.
    bool Bool(const char* key, bool& out);
    bool Int32(const char* key, std::int32_t& out);
    bool UInt32(const char* key, std::uint32_t& out);
    bool Int64(const char* key, std::int64_t& out);
    bool UInt64(const char* key, std::uint64_t& out);
    bool Double(const char* key, double& out);
    bool Float(const char* key, float& out);
    bool String(const char* key, std::string& out);

    // Optional members: absent leaves the target alone and succeeds.
    bool OptBool(const char* key, bool& out);
    bool OptInt32(const char* key, std::int32_t& out);
    bool OptUInt32(const char* key, std::uint32_t& out);
    bool OptUInt64(const char* key, std::uint64_t& out);
    bool OptFloat(const char* key, float& out);
    bool OptString(const char* key, std::string& out);

    // Marks a member as unreadable for a check made by the caller.
    void Fail(const std::string& key);

    bool Ok() const { return failed_key_.empty(); }
    const std::string& FailedKey() const { return failed_key_; }
    // Logs the failed member (nothing when Ok).
    void LogProblem() const;

private:
    const Json::Value* Member(const char* key) const;

    const Json::Value& value_;
    std::string command_name_;
    std::string failed_key_;
};

// A log line of a command's step on the hub's log (nothing while the hub is down).
void LogCommandProblem(const std::string& commandName, const std::string& text);

}  // namespace Quorvane::command
